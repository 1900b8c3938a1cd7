#include "app/frontend/MatchView.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/ui/Ui.h"
#include "game/battle/BulletController.h"
#include "game/battle/CharacterControllerInMatch.h"
#include "game/battle/GoldDropController.h"
#include "game/battle/Gun_11.h"
#include "game/battle/ItemInMatchController.h"
#include "game/battle/ItemRocketController.h"
#include "game/battle/ItemShowInMatchController.h"
#include "game/battle/PowerUpButtonController.h"
#include "game/battle/ItemInMatchUI.h"
#include "game/battle/UIMatchController.h"
#include "game/training/UITrainingController.h"
#include "game/zombie/ZombieController.h"
#include "game/zombie/ZombieUIMatchController.h"

namespace frontend {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

bool MatchScene::Covers(const GameObject& go) const {
    if (drawn.empty()) return false;
    for (const engine::Transform* t = &go.GetTransform(); t; t = t->Parent())
        if (std::find(drawn.begin(), drawn.end(), &t->GetGameObject()) != drawn.end()) return true;
    return false;
}

Color TeamColour(int team) {
    static const Color kTeams[] = {
        Color(0.16f, 0.47f, 1.0f), Color(1.0f, 0.5f, 0.08f), Color(0.66f, 0.3f, 0.95f), Color(0.05f, 0.8f, 0.78f),
        Color(1.0f, 0.35f, 0.7f),  Color(0.62f, 0.85f, 0.1f), Color(0.55f, 0.35f, 0.2f), Color(0.95f, 0.95f, 0.95f),
    };
    if (team <= 0) return Color(0.5f, 0.5f, 0.5f);
    return kTeams[size_t(team - 1) % std::size(kTeams)];
}

namespace {

bool Contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

Vec2 Flat(const Vec3& v) {
    const float len = std::sqrt(v.x * v.x + v.z * v.z);
    return len > 1e-4f ? Vec2(v.x / len, v.z / len) : Vec2(0, 1);
}

// A burst by what its template makes: its look, colour and reach (blasts are wide, muzzles small).
void Burst(const GameObject& go, const engine::ParticleSystem& ps, MatchMark& m) {
    m.look = LookOfEffect(go.Name());
    float size = 0.5f;
    switch (m.look) {
    case EffectLook::Explosion: m.colour = Color(1.0f, 0.55f, 0.1f, 0.8f), size = 2.34f; break;  // the exploding bullet's reach
    case EffectLook::Blood: m.colour = Color(0.75f, 0.05f, 0.05f, 0.85f), size = 0.7f; break;
    case EffectLook::Puddle: m.colour = Color(0.45f, 0.02f, 0.03f, 0.8f), size = 0.9f; break;
    case EffectLook::Muzzle: m.colour = Color(1.0f, 0.95f, 0.6f, 0.95f), size = 0.3f; break;
    case EffectLook::Heal: m.colour = Color(0.35f, 1.0f, 0.45f, 0.8f), size = 0.9f; break;
    case EffectLook::Shield: m.colour = Color(0.43f, 0.9f, 1.0f, 0.7f), size = 1.0f; break;
    case EffectLook::PowerUp: m.colour = Color(1.0f, 0.82f, 0.16f, 0.85f), size = 0.9f; break;
    case EffectLook::Sparkle: m.colour = Color(1.0f, 0.97f, 0.75f, 0.9f), size = 0.6f; break;
    case EffectLook::ShowUp: m.colour = Color(0.75f, 0.9f, 1.0f, 0.75f), size = 0.7f; break;
    case EffectLook::Dust: m.colour = Color(0.55f, 0.45f, 0.33f, 0.8f), size = 2.0f; break;
    case EffectLook::Flame: m.colour = Color(1.0f, 0.45f, 0.08f, 0.85f), size = 1.5f; break;
    case EffectLook::Trail: m.colour = Color(1.0f, 0.6f, 0.15f, 0.9f), size = 0.6f; break;
    case EffectLook::Magic: m.colour = Color(0.3f, 0.95f, 0.55f, 0.7f), size = 1.5f; break;
    case EffectLook::Confetti: m.colour = Color(1.0f, 1.0f, 1.0f, 0.95f), size = 1.0f; break;
    case EffectLook::Plain: m.colour = Color(0.9f, 0.9f, 1.0f, 0.6f); break;
    }
    // It grows over its emission; a looping one keeps cycling.
    const float span = std::max(ps.duration, 0.01f);
    m.phase = ps.loop ? std::fmod(ps.Time() / span, 1.0f) : std::min(1.0f, ps.Time() / span);
    m.radius = size * (0.4f + 0.6f * m.phase);
    m.facing = Flat(go.GetTransform().Forward());
}

}  // namespace

EffectLook LookOfEffect(const std::string& name) {
    // Most specific first: "Eff_RockExplosion" is dust, "Eff_UpgradeExplosion" a celebration.
    static const std::pair<const char*, EffectLook> kLooks[] = {
        {"BloodPuddle", EffectLook::Puddle},      {"Blood", EffectLook::Blood},
        {"RockExplosion", EffectLook::Dust},      {"SmashGround", EffectLook::Dust},
        {"Upgrade", EffectLook::Confetti},        {"Congratulation", EffectLook::Confetti},
        {"Bought", EffectLook::Confetti},         {"Explosition", EffectLook::Explosion},
        {"Explosion", EffectLook::Explosion},     {"MuzzleSplash", EffectLook::Muzzle},
        {"HealingMagic", EffectLook::Magic},      {"Heal", EffectLook::Heal},
        {"Shield", EffectLook::Shield},           {"PowerUp", EffectLook::PowerUp},
        {"ItemShowUp", EffectLook::Sparkle},      {"ShowUp", EffectLook::ShowUp},
        {"PickItem", EffectLook::Sparkle},
        {"Flame", EffectLook::Flame},             {"Rocket", EffectLook::Trail},
    };
    for (const auto& [part, look] : kLooks)
        if (Contains(name, part)) return look;
    return EffectLook::Plain;
}

// Zombies are greens and browns, one shade a kind, so kinds tell apart at a glance.
Color ZombieColour(const std::string& kind) {
    static const std::map<std::string, Color> shades{
        {"Zombie_03", Color(0.55f, 0.7f, 0.3f)},  {"Zombie_08", Color(0.75f, 0.35f, 0.2f)},
        {"Zombie_09", Color(0.3f, 0.55f, 0.45f)}, {"Zombie_10", Color(0.85f, 0.5f, 0.15f)},
        {"Zombie_13", Color(0.45f, 0.5f, 0.25f)},
    };
    auto it = shades.find(kind);
    return it == shades.end() ? Color(0.35f, 0.65f, 0.3f) : it->second;
}

void ReadMatch(engine::World& world, MatchScene& out) {
    out.marks.clear();
    out.drawn.clear();
    std::vector<MatchMark> ground, fighters, flying;
    world.ForEachActiveComponent([&](engine::Component& c) {
        GameObject& go = c.GetGameObject();
        MatchMark m;
        m.at = go.GetTransform().Position();
        m.object = &go;
        if (auto* f = dynamic_cast<game::CharacterControllerInMatch*>(&c)) {
            m.kind = MatchMark::Kind::Fighter;
            m.facing = Flat(go.GetTransform().Forward());
            m.colour = TeamColour(f->data ? f->data->Team : 0);
            m.head = f->uiRoot ? &f->uiRoot->GetGameObject() : nullptr;
            m.own = f->isMine;
            m.dead = f->IsDead();
            m.shielded = f->status.UsingShield;
            m.poweredUp = f->status.UsingPowerUp;
            fighters.push_back(m);
            out.drawn.push_back(&go);
        } else if (auto* z = dynamic_cast<game::zombie::ZombieController*>(&c)) {
            m.kind = MatchMark::Kind::Zombie;
            m.facing = Flat(go.GetTransform().Forward());
            m.colour = ZombieColour(z->zombieID);
            m.radius = 0.55f;
            m.dead = z->status.dead;
            fighters.push_back(m);
            out.drawn.push_back(&go);
        } else if (auto* b = dynamic_cast<game::BulletController*>(&c)) {
            if (!b->isSet) return true;  // in the pool, not flying
            m.kind = MatchMark::Kind::Bullet;
            m.radius = 0.18f;
            m.colour = Color(1.0f, 0.93f, 0.35f);
            flying.push_back(m);
            out.drawn.push_back(&go);
        } else if (auto* beam = dynamic_cast<game::Gun_11*>(&c)) {
            out.drawn.push_back(&go);  // its trigger box is no wall
            GameObject* from = beam->muzzleSplashStart.Get();
            GameObject* to = beam->endPoint.Get();
            GameObject* ray = beam->bullet.Get();
            if (!beam->isShooting || !from || !to || (ray && !ray->ActiveInHierarchy())) return true;
            m.kind = MatchMark::Kind::Beam;
            m.at = from->GetTransform().Position();
            m.to = to->GetTransform().Position();
            m.radius = 0.12f;
            m.colour = Color(0.4f, 0.95f, 1.0f, 0.9f);
            flying.push_back(m);
        } else if (auto* item = dynamic_cast<game::ItemInMatchController*>(&c)) {
            m.kind = MatchMark::Kind::Item;
            const bool rocket = dynamic_cast<game::ItemRocketController*>(item) != nullptr;
            // In the hand it is small; thrown it flies at full size.
            m.radius = item->forThrowableItem.isThrow || rocket ? 0.35f : 0.22f;
            m.colour = rocket ? Color(0.85f, 0.2f, 0.15f) : Color(0.12f, 0.12f, 0.14f);
            flying.push_back(m);
            out.drawn.push_back(&go);
        } else if (auto* pickup = dynamic_cast<game::ItemShowInMatchController*>(&c)) {
            m.kind = MatchMark::Kind::Pickup;
            m.radius = 0.6f;
            m.colour = Color(0.95f, 0.95f, 0.85f, 0.85f);
            if (!pickup->itemID.empty()) {
                const engine::Sprite* icon = world.GetResources().LoadSprite(pickup->itemID + "_Icon");
                if (icon) m.picture = icon->file;
            }
            ground.push_back(m);
            out.drawn.push_back(&go);
        } else if (dynamic_cast<game::GoldDropController*>(&c)) {
            m.kind = MatchMark::Kind::Coin;
            m.radius = 0.3f;
            m.colour = Color(1.0f, 0.8f, 0.1f);
            ground.push_back(m);
            out.drawn.push_back(&go);
        } else if (auto* ps = dynamic_cast<engine::ParticleSystem*>(&c)) {
            if (!ps->IsPlaying()) return true;
            m.kind = MatchMark::Kind::Burst;
            Burst(go, *ps, m);
            flying.push_back(m);
        }
        return true;
    });
    // The item bar's aim mark on the ground, a translucent disc of the blast's size.
    if (engine::GameObject* aim = world.Find(game::ItemInMatchUI::kMarkName)) {
        MatchMark m;
        m.kind = MatchMark::Kind::Burst;
        m.at = aim->GetTransform().Position();
        m.radius = 2.0f * aim->GetTransform().LocalScale().x;
        m.colour = Color(1.0f, 0.3f, 0.2f, 0.35f);
        ground.push_back(m);
    }
    // Nothing of a match: the map alone.
    if (fighters.empty() && flying.empty() && ground.empty()) {
        out.drawn.clear();
        return;
    }
    out.marks = std::move(ground);
    out.marks.insert(out.marks.end(), fighters.begin(), fighters.end());
    out.marks.insert(out.marks.end(), flying.begin(), flying.end());
}

}  // namespace frontend

namespace frontend {

namespace {

game::CharacterControllerInMatch* Own(engine::World& world) {
    for (auto* f : world.FindObjectsOfType<game::CharacterControllerInMatch>())
        if (f->isMine && f->data) return f;
    return nullptr;
}

game::CharacterControllerInMatch* NearestEnemy(engine::World& world, const game::CharacterControllerInMatch& own) {
    game::CharacterControllerInMatch* best = nullptr;
    float bestDistance = 0;
    const Vec3 at = own.GetTransform().Position();
    for (auto* f : world.FindObjectsOfType<game::CharacterControllerInMatch>()) {
        if (f == &own || !f->data || f->IsDead() || f->data->Team == own.data->Team) continue;
        const Vec3 d = f->GetTransform().Position() - at;
        const float distance = d.x * d.x + d.z * d.z;
        if (!best || distance < bestDistance) best = f, bestDistance = distance;
    }
    return best;
}

}  // namespace

bool OwnFighter(engine::World& world, Vec3& at, Vec2& facing) {
    game::CharacterControllerInMatch* own = Own(world);
    if (!own) return false;
    at = own->GetTransform().Position();
    facing = Flat(own->GetTransform().Forward());
    return true;
}

bool UseItemSlot(engine::World& world, int slot, const Vec3& target) {
    game::CharacterControllerInMatch* own = Own(world);
    if (!own || own->IsDead() || !own->data->ItemsHaving || slot < 0) return false;
    auto& items = *own->data->ItemsHaving;
    if (size_t(slot) >= items.size() || !items[size_t(slot)]) return false;
    auto& item = *items[size_t(slot)];
    // One throw at a time: a second bomb would replace the first in the hand.
    if (item.Quantity <= 0 || own->status.HoldingItem || own->status.ThrowingItem) return false;
    const std::string& id = item.ID;
    if (id == "Item_Health") {
        own->GetHeal(-1);
    } else if (id == "Item_Shield") {
        own->GetShield(-1);
    } else if (id == "Item_Magnet") {
        own->UseMagnet(-1);
    } else if (id == "Item_Bomb") {
        own->HoldItem(id);
        if (!own->status.HoldingItem) return false;
        own->ThrowItem(target);
    } else if (id == "Item_Rocket") {
        game::CharacterControllerInMatch* enemy = NearestEnemy(world, *own);
        if (!enemy) return false;
        own->FireRocket(&enemy->GetGameObject());
    } else {
        return false;  // no action of the fighter's own for it
    }
    --item.Quantity;
    return true;
}

bool PowerUpOwnFighter(engine::World& world) {
    game::CharacterControllerInMatch* own = Own(world);
    if (!own || own->IsDead() || own->status.UsingPowerUp) return false;
    if (own->data->CurrentEnergy < own->data->MaxEnergyToPowerUp) return false;
    own->PowerUp();
    return own->status.UsingPowerUp;
}

bool PressPowerUpButton(engine::World& world) {
    engine::World::Scope scope(world);
    game::PowerUpButtonController* button = game::PowerUpButtonController::Instance();
    if (!button || !button->Pressable()) return false;
    button->OnClick();
    return button->isUsingPowerUp;
}

namespace {

// The item bar of whichever match screen is up: battle, zombie level or training.
engine::GameObject* ItemBar() {
    if (auto* hud = game::UIMatchController::Instance()) return hud->assignObjects.listItemInMatchRoot.Get();
    if (auto* hud = game::zombie::ZombieUIMatchController::Instance()) return hud->assignObjects.listItemInMatchRoot.Get();
    if (auto* hud = game::UITrainingController::Instance()) return hud->assignObjects.listItemInMatchRoot.Get();
    return nullptr;
}

game::ItemInMatchUI* ItemButton(int slot) {
    engine::GameObject* bar = ItemBar();
    if (!bar || slot < 0) return nullptr;
    const auto children = bar->GetTransform().Children();
    if (size_t(slot) >= children.size()) return nullptr;
    return children[size_t(slot)]->GetGameObject().GetComponent<game::ItemInMatchUI>();
}

}  // namespace

bool PressItemButton(engine::World& world, int slot, const Vec2& screen, bool down) {
    engine::World::Scope scope(world);
    game::ItemInMatchUI* button = ItemButton(slot);
    if (!button) return false;
    engine::PointerEventData e;
    e.position = screen;
    if (down) {
        button->OnPointerDown(e);
        button->OnPointerDrag(e);
    } else {
        button->OnPointerUp(e);
    }
    return true;
}

void DragItemButton(engine::World& world, int slot, const Vec2& screen) {
    engine::World::Scope scope(world);
    game::ItemInMatchUI* button = ItemButton(slot);
    if (!button || !button->startShowItemMarkInMap) return;
    engine::PointerEventData e;
    e.position = screen;
    button->OnPointerDrag(e);
}

bool PressSettingsButton(engine::World& world) {
    engine::World::Scope scope(world);
    game::UIMatchController* hud = game::UIMatchController::Instance();
    if (!hud) return false;
    // An open dialog keeps Escape for itself (closing a text field, for one).
    if (engine::GameObject* dialogs = world.Find("DialogRoot"))
        for (engine::Transform* child : dialogs->GetTransform().Children())
            if (child->GetGameObject().ActiveSelf()) {
                engine::Transform* main = child->Find("Main");
                if (!main || main->GetGameObject().ActiveSelf()) return false;
            }
    hud->Setting();
    return true;
}

}  // namespace frontend
