#include "game/battle/MatchController.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/camera/Camera.h"
#include "engine/device/Screen.h"
#include "engine/map/MapScene.h"
#include "engine/nav/NavGraph.h"
#include "engine/nav/Navigation.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/battle/JoystickController.h"
#include "game/battle/MatchDataController.h"
#include "game/foundation/CameraPlayerController.h"
#include "platform/rooms/RoomsClient.h"

namespace game {

using engine::GameObject;
using engine::Vec3;

MatchController* MatchController::Instance() { return engine::CurrentWorld().FindObjectOfType<MatchController>(); }

std::vector<Vec3> MatchController::PickSpawnPoints(const std::vector<Vec3>& reachable) {
    return engine::SampleFromLast(reachable, kSpawnNodeStep);
}

void MatchController::SetUpScene(engine::World& world, engine::Scene&, const engine::MapDefinition& map) {
    GameObject* controller = world.CreateObject("MatchController");
    controller->AddComponent<MatchController>();

    // The screen's layer for the fighters' head elements, under every dialog.
    GameObject* canvas = world.CreateObject("UIMatch");
    auto* c = canvas->AddComponent<engine::Canvas>();
    c->renderMode = engine::RenderMode::ScreenSpaceOverlay;
    c->SetSortingOrder(-10);
    engine::RectOf(*canvas);
    GameObject* layer = world.CreateObject("UIGameplayRoot", &canvas->GetTransform());
    engine::RectOf(*layer).Stretch();
    world.CreateObject("JoystickController", &canvas->GetTransform())->AddComponent<JoystickController>();
    controller->GetComponent<MatchController>()->uiGameplayRoot = &engine::RectOf(*layer);

    // The camera rig: it keeps the map's view of the ground and carries it along with the fighter.
    if (GameObject* view = world.Find(map.cameraName)) {
        GameObject* rig = world.CreateObject("CameraRig");
        view->GetTransform().SetParent(&rig->GetTransform(), true);
        auto* follow = rig->AddComponent<CameraPlayerController>();
        auto* cam = view->GetComponent<engine::Camera>();
        if (!cam) cam = view->AddComponent<engine::Camera>();
        follow->camera = cam;
    }
}

void MatchController::Awake() {
    Master::S().currentGameMode = Master::GameMode::Classic;
    SetStatus(Status::Ready);
    Register();
    if (GameObject* over = GetWorld().Find("OverHeadPosition")) overHeadPosition = over->GetTransform().Position();
}

void MatchController::OnDestroy() { Unregister(); }

void MatchController::Start() {
    Vec3 centre = GetTransform().Position();
    if (GameObject* c = GetWorld().Find("CenterPoint")) centre = c->GetTransform().Position();
    engine::Ref<MatchController> self(this);
    GetWorld().Service<engine::Navigation>().QueryReachable(centre, kSpawnSearchCost, [self](const engine::NavQuery& q) {
        if (MatchController* m = self.Get()) m->SpawnPointsFound(q.WorldPositions());
    });
}

void MatchController::SpawnPointsFound(std::vector<Vec3> reachable) {
    listSpawnPoint = PickSpawnPoints(reachable);
    if (listSpawnPoint.empty()) {
        // A map whose centre reaches nothing still gets its fighters: they stand at the centre.
        GetWorld().GetLog().Warning("MatchController: the spawn-point search found no point, fighters start at the centre");
        GameObject* c = GetWorld().Find("CenterPoint");
        listSpawnPoint.push_back(c ? c->GetTransform().Position() : GetTransform().Position());
    }
    CreatePlayer();
}

Vec3 MatchController::RandomSpawnPoint() {
    if (listSpawnPoint.empty()) return GetTransform().Position();
    return listSpawnPoint[size_t(GetWorld().GetRandom().Range(0, int(listSpawnPoint.size())))];
}

void MatchController::CreatePlayer() {
    if (characterController) return;
    auto& rooms = platform::rooms::RoomsClient::Of(GetWorld());
    if (rooms.IsConnected() && !rooms.OfflineMode()) {
        GetWorld().GetLog().Info("MatchController: the networked fighter is not built yet, no own fighter in an online room");
        return;
    }
    // The ready countdown and the opening bots come before this once the full match is in.
    SetStatus(Status::Started);
    GameObject* go = GetWorld().GetResources().Instantiate(kOwnFighterOffline);
    if (!go) return;
    go->GetTransform().SetPosition(RandomSpawnPoint());
    go->GetTransform().SetRotation(engine::Quat(1, 0, 0, 0));
    auto* fighter = go->GetComponent<CharacterControllerInMatch>();
    characterController = fighter;
    if (auto* rig = GetWorld().FindObjectOfType<CameraPlayerController>()) rig->character = go;
    for (auto& other : ListPlayer)
        if (CharacterControllerInMatch* f = other.Get()) f->SetHeadInfo();
    GetListPlayer();
}

void MatchController::GetListPlayer() {
    std::vector<CharacterControllerInMatch*> all = GetWorld().FindObjectsOfType<CharacterControllerInMatch>();
    std::stable_sort(all.begin(), all.end(), [](CharacterControllerInMatch* a, CharacterControllerInMatch* b) {
        const int ka = a->data && a->data->Stats ? a->data->Stats->Kills : 0;
        const int kb = b->data && b->data->Stats ? b->data->Stats->Kills : 0;
        return ka > kb;
    });
    ListPlayer.clear();
    for (CharacterControllerInMatch* f : all) ListPlayer.emplace_back(f);
}

std::vector<CharacterControllerInMatch*> MatchController::Players() {
    std::vector<CharacterControllerInMatch*> out;
    for (auto& p : ListPlayer)
        if (CharacterControllerInMatch* f = p.Get()) out.push_back(f);
    return out;
}

float MatchController::RespawnTime() const { return float(MatchDataController::Instance()->baseData.PlayerRespawnTime); }

GameObject* MatchController::AddUIGameplayElement(const std::string& templateName, GameObject&) {
    engine::RectTransform* layer = uiGameplayRoot.Get();
    if (!layer) return nullptr;
    GameObject* element = GetWorld().GetResources().Instantiate(templateName, &layer->GetTransform());
    if (element) engine::RectOf(*element).SetAnchoredPosition({0, 0});
    return element;
}

engine::Vec2 MatchController::GameplayUiSize() const {
    if (engine::RectTransform* layer = uiGameplayRoot.Get()) {
        const engine::Rect r = layer->GetRect();
        if (r.width > 0 && r.height > 0) return {r.width, r.height};
    }
    return GetWorld().Service<engine::Screen>().Size();
}

void MatchController::ShowTextAlert(const std::string& text) {
    GetWorld().GetLog().Info("MatchController: alert \"" + text + "\" (the match screen is not built yet)");
}

void MatchController::OwnFighterStarted(CharacterControllerInMatch&) {
    // The match screen's player list, minimap and statistics come with the screen.
}

}  // namespace game
