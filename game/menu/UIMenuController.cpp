/*
 * Runs the main menu: it fills the top bar from the data controllers, builds the models on the
 * three stands and moves between home and a detail panel. Awake finds the stands; Start builds on
 * them, subscribes to language and spin changes and starts the one-second energy refresh; Update
 * writes the wheel countdown. Navigation rests on panels.current and isGoingHome: OpenDetailPanel
 * acts from home, GoToHome acts with a panel open, and both finish in a delayed step. Dialogs open
 * by template name, and scene references that are not set are skipped.
 */
#include "game/menu/UIMenuController.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cctype>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/physics/Collider.h"
#include "game/backend/GeoDataController.h"
#include "game/backend/NoticeDataController.h"
#include "game/backend/StatsDataController.h"
#include "game/backend/UILoginController.h"
#include "game/character/CharacterDataController.h"
#include "game/character/CharacterSkinDataController.h"
#include "game/economy/CurrencyController.h"
#include "game/economy/EnergyDataController.h"
#include "game/foundation/AudioController.h"
#include "game/foundation/DialogController.h"
#include "game/foundation/Master.h"
#include "game/foundation/TextCase.h"
#include "game/liveops/AchievementDataController.h"
#include "game/liveops/MiniGameDataController.h"
#include "game/liveops/RankingDataController.h"
#include "game/menu/AlertController.h"
#include "game/menu/MenuWeaponModel.h"
#include "game/menu/TournamentsDialog.h"
#include "game/rewards/RewardDataController.h"
#include "game/rooms/PhotonNetworkManager.h"
#include "game/shop/AdsController.h"
#include "game/shop/TopUpDataController.h"
#include "platform/i18n/Localization.h"

namespace game::menu {

namespace {

engine::Log& L() { return engine::CurrentWorld().GetLog(); }

std::string Term(const std::string& key) { return engine::CurrentWorld().Service<platform::Localization>().GetTerm(key); }

// A descendant named `name` at any depth, inactive ones included.
engine::GameObject* FindDescendant(engine::GameObject& root, const std::string& name) {
    // Each child is tested before its own descendants, and the first match in that order wins. The
    // root itself is not tested.
    for (engine::Transform* child : root.GetTransform().Children()) {
        engine::GameObject& go = child->GetGameObject();
        if (go.Name() == name) return &go;
        if (engine::GameObject* deeper = FindDescendant(go, name)) return deeper;
    }
    return nullptr;
}

void SetText(const engine::Ref<engine::Text>& text, const std::string& value) {
    // A label that is not assigned or no longer exists is passed over, so callers need no check of
    // their own.
    if (auto* t = text.Get()) t->SetText(value);
}

// Stored fills may divide by zero: an empty bar counts as full then.
float Fraction(int value, int maximum) { return maximum <= 0 ? 1.0f : float(value) / float(maximum); }

// The countdown with the total minutes, so an hour or more never wraps to "00".
std::string TotalMinutesAndSeconds(int seconds) {
    // A negative count is treated as zero and gives "00:00". 3725 seconds split into 62 minutes
    // and 5 seconds and give "62:05"; the padding adds a zero to one-digit parts and leaves longer
    // ones whole.
    if (seconds < 0) seconds = 0;
    int minutes = seconds / 60, rest = seconds % 60;
    std::string m = std::to_string(minutes), s = std::to_string(rest);
    if (m.size() < 2) m = "0" + m;
    if (s.size() < 2) s = "0" + s;
    return m + ":" + s;
}

// Model templates are named by identifiers from the player's record: a name that could reach
// outside the model templates builds nothing.
bool IsPlainTemplateName(const std::string& name) {
    // This judges the spelling of the name alone. Whether a template of that name exists is a
    // separate question, which BuildModel asks next.
    if (name.empty()) return false;
    return name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos;
}

}  // namespace

void UIMenuController::RegisterOps(engine::OpRegistrar<UIMenuController>& ops) {
    ops.Add("ShowMatchSettings", &UIMenuController::ShowMatchSettings);
    ops.Add("ShowZombieMatchDialog", &UIMenuController::ShowZombieMatchDialog);
    ops.Add("GemButtonOnClick", &UIMenuController::GemButtonOnClick);
    ops.Add("ShowTopUpDialog", &UIMenuController::ShowTopUpDialog);
    ops.Add("ShowShopGoldDialog", &UIMenuController::ShowShopGoldDialog);
    ops.Add("ShowShopRezezuvadiDialog", &UIMenuController::ShowShopRezezuvadiDialog);
    ops.Add("ShopButtonOnClick", &UIMenuController::ShopButtonOnClick);
    ops.Add("ShowVIPDialog", &UIMenuController::ShowVIPDialog);
    ops.Add("ShowBuyEnergyDialog", &UIMenuController::ShowBuyEnergyDialog);
    ops.Add("ShowGetFreeGemDialog", &UIMenuController::ShowGetFreeGemDialog);
    ops.Add("ShowSettingsDialog", &UIMenuController::ShowSettingsDialog);
    ops.Add("GiftCenterButtonOnClick", &UIMenuController::GiftCenterButtonOnClick);
    ops.Add("DailyQuestButtonOnClick", &UIMenuController::DailyQuestButtonOnClick);
    ops.Add("AchievementButtonOnClick", &UIMenuController::AchievementButtonOnClick);
    ops.Add("AchievementsMisionsDialog", &UIMenuController::AchievementsMisionsDialog);
    ops.Add("ShowRankingDialog", &UIMenuController::ShowRankingDialog);
    ops.Add("ShowWheelFortuneDialog", &UIMenuController::ShowWheelFortuneDialog);
    ops.Add("MinigamesButtonOnClick", &UIMenuController::MinigamesButtonOnClick);
    ops.Add("ShowTreasureChestPanel", &UIMenuController::ShowTreasureChestPanel);
    ops.Add("ShowFirstTopUpPanel", &UIMenuController::ShowFirstTopUpPanel);
    ops.Add("ShowTodayPackPanel", &UIMenuController::ShowTodayPackPanel);
    ops.Add("ShowGemstonePanel", &UIMenuController::ShowGemstonePanel);
    ops.Add("TournamentsOnClick", &UIMenuController::TournamentsOnClick);
    ops.Add("ChangeDefaultWeapon", &UIMenuController::ChangeDefaultWeapon);
    // Start passes this same string to InvokeRepeating, so the two have to be renamed together.
    ops.Add("SetEnergy", &UIMenuController::SetEnergy);
    ops.Add("SetCurrency", &UIMenuController::SetCurrency);
    ops.Add("SetCharacterBaseInfo", &UIMenuController::SetCharacterBaseInfo);
    ops.Add("SetCharacterShow", &UIMenuController::SetCharacterShow);
    ops.Add("HomeToGunPanel", &UIMenuController::HomeToGunPanel);
    ops.Add("HomeToSecondWeaponPanel", &UIMenuController::HomeToSecondWeaponPanel);
    ops.Add("HomeToCharacterPanel", &UIMenuController::HomeToCharacterPanel);
    ops.Add("GoToHome", &UIMenuController::GoToHome);
}

UIMenuController* UIMenuController::Current() {
    engine::World& w = engine::CurrentWorld();
    // The singleton slot answers when it is filled; otherwise the world is searched on each call,
    // since the result is not stored here.
    if (auto* cached = w.SingletonSlot<UIMenuController>().Get()) return cached;
    return w.FindObjectOfType<UIMenuController>();
}

UIMenuController* UIMenuController::AtHome() {
    UIMenuController* menu = Current();
    // panels.current is set as soon as a panel begins to open and is emptied at the end of the way
    // back, so the answer is null during both flights as well as while a panel is open.
    return menu && !menu->assignObjects.panels.current && !menu->isGoingHome ? menu : nullptr;
}

// ---- creation and beginning ----

void UIMenuController::Awake() {
    // No room survives a return to the menu.
    PhotonNetworkManager::Instance()->Disconnect();
    auto* ranking = liveops::RankingDataController::Instance();
    // Both flags are cleared ahead of the check, so a result left from an earlier visit cannot be
    // taken for the new one.
    ranking->isCanGetRankingRewardsPVP = false;
    ranking->isCanGetRankingRewardsZombie = false;
    ranking->CheckCanGetRankingRewards();
    // The stands must be found before the badges are hidden: HideAllAlert reaches them through
    // ParentRoot and would do nothing while that is empty. Start's SetShows needs them as well.
    AssignShowRoot();
    HideAllAlert();
}

void UIMenuController::OnDestroy() {
    // The subscribed callback holds a bare pointer to this menu, so it has to be removed before
    // the menu goes. A zero token means Start never subscribed, and FindService may find no
    // service, in which case nothing is left to undo.
    if (auto* loc = GetWorld().FindService<platform::Localization>(); loc && languageToken) loc->Unsubscribe(languageToken);
}

void UIMenuController::Start() {
    StatsDataController::SetOpenMenuTimes(StatsDataController::OpenMenuTimes() + 1);
    AudioController::Instance()->PlayBackgroundMusic("msc_menu", 0.7f, false);
    ShowAllPanels(true);
    ShowUI(true, UIPart::All, true);
    // The camera flights play on this animator. If it is not found, panels still open and close,
    // but the camera stays where it is.
    if (auto* cam = assignObjects.camera.Get()) assignObjects.animatorCamera = cam->GetComponent<engine::Animator>();
    SetShows();
    if (auto* info = assignObjects.characterBaseInfo.Get()) info->SetActive(true);
    SetCharacterBaseInfo();
    // The level line is a filled-in term: a language switch writes it again.
    languageToken = GetWorld().Service<platform::Localization>().SubscribeLanguageChanged([this] { SetCharacterBaseInfo(); });
    assignObjects.panels.current = nullptr;
    // The first refresh comes at once and the next ones a second apart. SetEnergy only reads the
    // energy controller, so this loop displays the countdown and does not advance it.
    InvokeRepeating("SetEnergy", 0, 1);
    ShowSpins();
    // The free spin can come back while the menu is open; the countdown then stops writing.
    engine::Ref<UIMenuController> self(this);
    // The callback goes through a reference instead of a bare pointer, so a notification that
    // arrives after the menu is destroyed does nothing.
    liveops::MiniGameDataController::ListenSpins(GetGameObject(), [self] {
        if (UIMenuController* menu = self.Get()) menu->ShowSpins();
    });
    // Half a second after the start, colliders of the active scene, and those that belong to no
    // scene, are switched off. Colliders of other loaded scenes keep their state.
    Delay(0.5f, [this] {
        engine::World& w = GetWorld();
        const std::string active = w.Scenes().ActiveName();
        for (auto* collider : w.FindObjectsOfType<engine::Collider>()) {
            engine::Scene* scene = collider->GetGameObject().GetScene();
            if (!scene || scene->Name() == active) collider->SetEnabled(false);
        }
        w.Prefs().SetInt("timesMenuShowed", w.Prefs().GetInt("timesMenuShowed", 0) + 1);
        w.Prefs().Save();
        auto* topUp = shop::TopUpDataController::Instance();
        // The flag lives in the top-up controller and not in the menu, so a later menu that finds
        // it cleared does not open the notice again. It is cleared even when OpenDialog finds no
        // template.
        if (topUp->MainMenuFirstTime) {
            OpenDialog("TournamentsDialog");
            topUp->MainMenuFirstTime = false;
        }
    });
    SetCurrency();
    shop::AdsController::Instance()->CheckAndShowAdsInMenu();
    CheckNotices();
    // Gift packs granted in an earlier run or scene open over the menu.
    auto* rewards = rewards::RewardDataController::Instance();
    // While the reward data has not been read, this start opens no packs.
    if (rewards->dataRead) rewards->OpenPendingGiftPacks();
}

namespace {

constexpr const char* kSeenNoticesKey = "Notice.Seen";

std::string NoticeKey(const NoticeDataController::Notice& n) {
    // FNV-1a over what the player sees: the same text in every build and run.
    uint64_t h = 1469598103934665603ull;
    // The separator closes each field, so "ab" followed by "c" and "a" followed by "bc" give
    // different keys. The region is left out: a change of region alone does not make a notice new.
    for (const std::string* part : {&n.Content, &n.ImageLink, &n.AccessLink})
        for (unsigned char c : *part + '\x1f') h = (h ^ c) * 1099511628211ull;
    // Sixteen hexadecimal digits and the closing zero. The padding keeps each key the same length,
    // which the search in CheckNotices relies on.
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

}  // namespace

// The operators' notices, once after each login: the active ones for the player's country.
void UIMenuController::CheckNotices() {
    // A reference to the login controller's own flag: clearing it below makes later menu starts
    // return here until the flag is set again.
    bool& check = UILoginController::S().checkNotice;
    if (!check) return;
    check = false;
    // Both sides are put in upper case, so "de" matches "DE". With no country code known, just the
    // notices without a region pass.
    const std::string country = TextCase::Upper(GeoDataController::Instance()->geoData.countryCode);
    // These pointers lead into the controller's own list and are good only while that list is
    // unchanged, so they are not kept past this call.
    std::vector<const NoticeDataController::Notice*> shown;
    for (const auto& n : NoticeDataController::Instance()->notices.listNotice)
        if (n.IsActive && (n.Region.empty() || TextCase::Upper(n.Region) == country)) shown.push_back(&n);
    // A notice the player has already seen on this device stays closed at later logins; the
    // list kept holds only the notices still published, so it never grows.
    engine::Preferences& prefs = GetWorld().Prefs();
    const std::string seenBefore = prefs.GetString(kSeenNoticesKey);
    // The list is rebuilt from the notices shown now. One that drops out, by being switched off or
    // by a change of country, loses its key and counts as new if it comes back.
    std::string seenNow;
    std::vector<const NoticeDataController::Notice*> fresh;
    for (const auto* n : shown) {
        const std::string key = NoticeKey(*n);
        seenNow += key + ";";
        // The keys have a fixed length and end in ";", so a plain text search cannot match part of
        // one key. The test is against the earlier list, so two equal notices published together
        // are both fresh.
        if (seenBefore.find(key + ";") == std::string::npos) fresh.push_back(n);
    }
    // A mere change in the order of the notices also counts as a difference; it costs one more
    // write and opens nothing.
    if (seenNow != seenBefore) {
        prefs.SetString(kSeenNoticesKey, seenNow);
        prefs.Save();
    }
    // Each notice is its own copy; the first one ends on top.
    for (auto it = fresh.rbegin(); it != fresh.rend(); ++it)
        DialogController::Show("NoticeDialog", {(*it)->Content, (*it)->ImageLink, (*it)->AccessLink}, nullptr, true, 1,
                               true);
}


void UIMenuController::Update() {
    int spins = liveops::MiniGameDataController::Instance()->dataOnServer.WheelOfPownTimes;
    // While spins are held the label belongs to ShowSpins. Without this return the countdown would
    // overwrite its text on the next frame.
    if (spins > 0) return;
    int remaining = liveops::MiniGameDataController::Instance()->secondsRemaining;
    SetWheelText(remaining <= 0 ? std::string(" ") : Master::ConvertSecondsToHours(remaining));
}

// ---- screens ----

void UIMenuController::OpenDialog(const std::string& name, std::vector<std::string> parameters) {
    // Asking first turns an unknown name into a log line and leaves the menu as it was.
    if (!GetWorld().GetResources().HasTemplate(name)) {
        L().Info("UIMenuController: \"" + name + "\" is not built yet");
        return;
    }
    DialogController::Show(name, std::move(parameters), nullptr, true, 1, false);
}

// These panels are already in the scene and are switched on, where dialogs are made from
// templates. The second argument serves the log line alone.
void UIMenuController::OpenPanel(engine::GameObject* panel, const char* what) {
    if (!panel) {
        L().Info(std::string("UIMenuController: \"") + what + "\" is not built yet");
        return;
    }
    // The panel is made active before the message, so its "Show" handler runs on an active object.
    panel->SetActive(true);
    panel->SendMessage("Show");
}

void UIMenuController::ShowMatchSettings() { OpenDialog("GoToBattleDialog"); }
void UIMenuController::ShowZombieMatchDialog() { OpenDialog("ZombieMatchSelectionDialog"); }
void UIMenuController::GemButtonOnClick() { OpenDialog("TopUpDialog"); }
void UIMenuController::ShowTopUpDialog() { OpenDialog("TopUpDialog"); }
void UIMenuController::ShowShopGoldDialog() { OpenDialog("ShopDialog", {"Gold"}); }
// The same dialog and parameter as ShopButtonOnClick: two operation names share one target, as
// GemButtonOnClick and ShowTopUpDialog do above. A change meant for both has to be made twice.
void UIMenuController::ShowShopRezezuvadiDialog() { OpenDialog("ShopDialog", {"Items"}); }
void UIMenuController::ShopButtonOnClick() { OpenDialog("ShopDialog", {"Items"}); }
void UIMenuController::ShowVIPDialog() { OpenDialog("VIPDialog"); }
void UIMenuController::ShowBuyEnergyDialog() { OpenDialog("BuyEnergyDialog"); }
void UIMenuController::ShowGetFreeGemDialog() { OpenDialog("GetFreeGemDialog"); }
void UIMenuController::ShowSettingsDialog() { OpenDialog("SettingsDialog"); }
void UIMenuController::GiftCenterButtonOnClick() { OpenDialog("GiftCenterDialog"); }
void UIMenuController::DailyQuestButtonOnClick() { OpenDialog("DailyQuestsDialog"); }
void UIMenuController::AchievementButtonOnClick() { OpenDialog("AchievementDialog"); }
void UIMenuController::AchievementsMisionsDialog() { OpenDialog("AchievementsMisionsDialog"); }
void UIMenuController::ShowRankingDialog() { OpenDialog("RankingDialog"); }
// The template asked for is "WheelDialog", which differs from the class name WheelFortuneDialog.
void UIMenuController::ShowWheelFortuneDialog() { OpenDialog("WheelDialog"); }
void UIMenuController::MinigamesButtonOnClick() {
    OpenPanel(assignObjects.miniGamePanel.Get(), "MiniGamePanel");
}
void UIMenuController::ShowTreasureChestPanel() {
    OpenPanel(assignObjects.treasureChestPanel.Get(), "OpenTreasureChestPanel");
}
void UIMenuController::ShowFirstTopUpPanel() {
    OpenPanel(assignObjects.firstTopUpPanel.Get(), "FirstTopUpPanel");
}
void UIMenuController::ShowTodayPackPanel() {
    OpenPanel(assignObjects.todayPackPanel.Get(), "TodayPackPanel");
}
void UIMenuController::ShowGemstonePanel() {
    OpenPanel(assignObjects.gemstonePanel.Get(), "GemstoneDialog");
}

void UIMenuController::TournamentsOnClick() {
    // Goes straight to the web page, with the dialog left out; the https check is made inside the
    // call, so it covers this path as well.
    TournamentsDialog::OpenTournamentsPage();
}

void UIMenuController::ChangeDefaultWeapon() {
    character::CharacterDataController::Instance()->ChangeDefaultWeapon(true, true);
    // The character model is built anew after the change. The gun and second weapon stands keep
    // the models they have.
    SetCharacterShow();
}

// ---- top bar ----

void UIMenuController::SetCurrency() {
    auto* currency = economy::CurrencyController::Instance();
    // Each balance appears in two labels, so both are written from one string and cannot differ.
    const std::string gem = std::to_string(currency->Gem()), gold = std::to_string(currency->Gold());
    SetText(assignObjects.gem, gem);
    SetText(assignObjects.titleGem, gem);
    SetText(assignObjects.gold, gold);
    SetText(assignObjects.titleGold, gold);
}

void UIMenuController::SetCharacterBaseInfo() {
    const auto& c = character::CharacterDataController::Instance()->currentCharacterData;
    auto& info = assignObjects.characterInfo;
    SetText(info.characterName, c.Name);
    std::string level = Term("Menu/CharacterLevel");
    // With level 12 a term such as "Lv {0}" becomes "Lv 12". The first placeholder is replaced,
    // and a translation without one is shown as it stands.
    if (auto at = level.find("{0}"); at != std::string::npos) level.replace(at, 3, std::to_string(c.Level));
    SetText(info.characterLevel, level);
    // 50 of 200 points fill a quarter of the bar. A maximum of zero, as before any data has
    // arrived, gives a full bar and the text "0/0".
    if (auto* fill = info.characterEXPProgress.Get()) fill->SetFillAmount(Fraction(c.CurrentEXP, c.MaxEXP));
    SetText(info.characterEXPValues, std::to_string(c.CurrentEXP) + "/" + std::to_string(c.MaxEXP));
    if (auto* icon = info.characterIcon.Get()) {
        std::string id = character::CharacterSkinDataController::Instance()->CheckFirstCharacterID(c.CharacterSkinID);
        // The identifier becomes part of a sprite name, so one that is not plain is refused and
        // the icon keeps its present sprite.
        if (IsPlainTemplateName(id)) icon->SetSprite(id + "_Icon");
    }
    if (auto* rank = info.achievementRankIcon.Get()) {
        int r = liveops::AchievementDataController::Instance()->dataOnServer.CurrentAchievementRank;
        rank->SetSprite("achievement_rank_" + std::to_string(r) + "_icon");
    }
}

void UIMenuController::SetWheelText(const std::string& text) { SetText(assignObjects.wheelText, text); }

void UIMenuController::ShowSpins() {
    // With no spins left nothing is written here, and Update takes over the label on the next
    // frame.
    if (int spins = liveops::MiniGameDataController::Instance()->dataOnServer.WheelOfPownTimes; spins > 0)
        SetWheelText(Term("Spins") + ": " + std::to_string(spins));
}

void UIMenuController::SetEnergy() {
    auto* energy = economy::EnergyDataController::Instance();
    int current = energy->dataOnServer.CurrentEnegies, maximum = energy->baseData.MaxEnergies;
    int remaining = energy->dataOnServer.TimeRemainingToTheNextRecharge;
    SetText(assignObjects.energyValue, std::to_string(current) + "/" + std::to_string(maximum));
    if (auto* bar = assignObjects.energyBar.Get()) bar->SetFillAmount(Fraction(current, maximum));
    SetText(assignObjects.energyTimeRemaininRecharge, TotalMinutesAndSeconds(remaining));
    // The countdown, the icon and the button appear together, and only while energy is below the
    // maximum and time is running. 7 of 10 with 90 seconds left shows "7/10", a bar at 0.7 and
    // "01:30"; at 10 of 10 all three are hidden.
    bool recharging = current < maximum && remaining > 0;
    if (auto* t = assignObjects.energyTimeRemaininRecharge.Get()) t->GetGameObject().SetActive(recharging);
    if (auto* icon = assignObjects.energyAddButtonIcon.Get()) icon->SetActive(recharging);
    if (auto* button = assignObjects.energyButton.Get()) button->SetActive(recharging);
}

// ---- the interface's parts ----

void UIMenuController::ShowUI(bool isShow, UIPart part, bool usingAnimation) {
    engine::Animator* a = assignObjects.animator.Get();
    // Playing animator states is all this method does. With usingAnimation false, or without an
    // animator, the interface stays as it is.
    if (!a || !usingAnimation) return;
    const std::string verb = isShow ? "Show" : "Hide";
    switch (part) {
        case UIPart::All:
            // Each part has a layer of its own, so the four play at the same time without
            // replacing each other. The title panel uses layer 4 for the same reason.
            a->Play(verb + "UpperUIMenu", 0);
            a->Play(verb + "LeftUIMenu", 1);
            a->Play(verb + "BottomUIMenu", 2);
            a->Play(verb + "RightUIMenu", 3);
            break;
        // One part alone plays on whichever layer holds its states: the part numbers (Right 2,
        // Bottom 3) and the layers of the four-part show (Bottom 2, Right 3) disagree.
        case UIPart::Upper: a->Play(verb + "UpperUIMenu"); break;
        case UIPart::Left: a->Play(verb + "LeftUIMenu"); break;
        case UIPart::Right: a->Play(verb + "RightUIMenu"); break;
        case UIPart::Bottom: a->Play(verb + "BottomUIMenu"); break;
    }
}

void UIMenuController::ShowAllPanels(bool isShow) {
    auto& p = assignObjects.panels;
    // Switches the panel objects themselves, apart from their animations: Start makes all three
    // active, and OpenDetailPanel later plays "Show" on the chosen one.
    for (auto* panel : {p.gun.Get(), p.secondWeapon.Get(), p.character.Get()})
        if (panel) panel->SetActive(isShow);
}

// ---- models ----

void UIMenuController::AssignShowRoot() {
    engine::World& w = GetWorld();
    auto assign = [&w](AssignObjects::Show& show, const char* name) {
        // A stand missing from the scene leaves its three references empty; BuildModel then
        // returns null for it and ShowStandAlert does nothing.
        engine::GameObject* root = w.Find(name);
        show.ParentRoot = root;
        show.ShowingObjectRoot = root ? FindDescendant(*root, "ShowingObjectRoot") : nullptr;
        show.EffectRoot = root ? FindDescendant(*root, "Effect") : nullptr;
    };
    assign(assignObjects.showRoot.Character, "CharacterShowRoot");
    assign(assignObjects.showRoot.Gun, "GunShowRoot");
    assign(assignObjects.showRoot.SecondWeapon, "SecondWeaponShowRoot");
}

void UIMenuController::SetShows() {
    SetCharacterShow();
    SetGunShow();
    SetSecondWeaponShow();
}

engine::GameObject* UIMenuController::BuildModel(AssignObjects::Show& show, const std::string& templateName,
                                                 bool ownScale) {
    engine::GameObject* root = show.ShowingObjectRoot.Get();
    if (!root) return nullptr;
    // The loop runs over its own copy of the child list, so removing children from the root cannot
    // disturb it.
    std::vector<engine::Transform*> old = root->GetTransform().Children();
    for (engine::Transform* child : old) {
        // Hidden first, so the old model is not seen beside the new one even if its destruction
        // takes effect later.
        child->GetGameObject().SetActive(false);
        GetWorld().Destroy(&child->GetGameObject());
    }
    // Cleared before the name is checked: an unknown or refused name leaves an empty stand and a
    // null reference, not a link to the model just destroyed.
    show.ObjectShowing = nullptr;
    engine::Resources& res = GetWorld().GetResources();
    if (!IsPlainTemplateName(templateName) || !res.HasTemplate(templateName)) {
        L().Info("UIMenuController: no model \"" + templateName + "\" to show");
        return nullptr;
    }
    engine::GameObject* model = res.Instantiate(templateName, &root->GetTransform());
    // The character is set to scale 1, while the weapons pass ownScale as true and keep the scale
    // of their templates.
    if (model && !ownScale) model->GetTransform().SetLocalScale({1, 1, 1});
    show.ObjectShowing = model;
    return model;
}

void UIMenuController::SetCharacterShow() { BuildModel(assignObjects.showRoot.Character, "CharacterInMenu", false); }

void UIMenuController::SetGunShow() {
    const auto& c = character::CharacterDataController::Instance()->currentCharacterData;
    // The equipped gun's identifier is itself the template name, so a newly equipped gun appears
    // on the stand once this is called again.
    MarkAsMenuModel(BuildModel(assignObjects.showRoot.Gun, c.EquippedGunID, true));
}

void UIMenuController::SetSecondWeaponShow() {
    const auto& c = character::CharacterDataController::Instance()->currentCharacterData;
    MarkAsMenuModel(BuildModel(assignObjects.showRoot.SecondWeapon, c.EquippedSecondWeaponID, true));
}

// ---- navigation ----

void UIMenuController::OpenDetailPanel(engine::GameObject* panel, const char* what, const char* cameraState,
                                       const char* lightFlag, float delay, const char* title) {
    // A panel opens from home alone. A second press during the flight finds panels.current already
    // set and ends here, so two flights cannot overlap.
    if (assignObjects.panels.current || isGoingHome) return;
    if (!panel) {
        L().Info(std::string("UIMenuController: \"") + what + "\" is not built yet");
        return;
    }
    ShowUI(false, UIPart::All, true);
    HideAllAlert();
    // Set at once and not in the delayed step, because the guard above and AtHome depend on it
    // throughout the flight.
    assignObjects.panels.current = panel;
    if (auto* cam = assignObjects.animatorCamera.Get()) cam->Play(cameraState);
    if (auto* light = assignObjects.lightAnimator.Get()) light->SetBool(lightFlag, true);
    // The delayed step holds a reference to the panel and its own copy of the title key, so a
    // panel destroyed in the meantime is skipped and the text is still there to use.
    engine::Ref<engine::GameObject> target = panel;
    std::string titleTerm = title;
    // The camera is already moving while this waits: the title, the hiding of the character
    // information and the panel's own animation follow after 1.2 seconds for the weapons and 0.8
    // for the character.
    Delay(delay, [this, target, titleTerm] {
        SetText(assignObjects.titlePanel, Term(titleTerm));
        if (auto* info = assignObjects.characterBaseInfo.Get()) info->SetActive(false);
        if (auto* a = assignObjects.animator.Get()) a->Play("ShowTitlePanel", 4);
        if (auto* p = target.Get())
            if (auto* pa = p->GetComponent<engine::Animator>()) {
                // The panel's animator is switched on before it is told to play, as it may be off
                // until the panel is first opened.
                pa->SetEnabled(true);
                pa->Play("Show");
            }
        EnabledDisableHelpButtons(false);
    });
}

void UIMenuController::HomeToGunPanel() {
    // The light flag given here is the one GoToHome clears for the same panel; if the two strings
    // differ, the light stays on after the return. The other two panels follow the same rule.
    OpenDetailPanel(assignObjects.panels.gun.Get(), "GunPanel", "HomeToPrimaryGun", "GunLight", 1.2f, "Guns");
}
void UIMenuController::HomeToSecondWeaponPanel() {
    OpenDetailPanel(assignObjects.panels.secondWeapon.Get(), "SecondWeaponPanel", "HomeToSecondaryGun",
                    "SecondaryGunLight", 1.2f, "Second Weapon");
}
void UIMenuController::HomeToCharacterPanel() {
    OpenDetailPanel(assignObjects.panels.character.Get(), "CharacterPanel", "HomeToCharacter", "CharacterLight", 0.8f,
                    "Character");
}

void UIMenuController::GoToHome() {
    // At home, or already on the way: nothing to return from.
    engine::GameObject* open = assignObjects.panels.current.Get();
    if (!open || isGoingHome) return;
    // Set before anything is played. From here until the delayed step a second press returns
    // above, and OpenDetailPanel refuses to open a panel.
    isGoingHome = true;
    if (auto* pa = open->GetComponent<engine::Animator>()) pa->Play("Hide");
    // These record which panel was left. The delayed step empties panels.current before it
    // refreshes the stands, so it could not tell from that.
    isFromGun = isFromSecondWeapon = isFromCharacter = false;
    ShowUI(false, UIPart::All, true);
    if (auto* a = assignObjects.animator.Get()) a->Play("HideTitlePanel", 4);
    auto& p = assignObjects.panels;
    // Both stay null for a panel that is none of the three; the way home then runs without a
    // camera flight or a light change.
    const char* cameraState = nullptr;
    const char* lightFlag = nullptr;
    if (open == p.gun.Get()) {
        isFromGun = true;
        cameraState = "PrimaryGunToHome";
        lightFlag = "GunLight";
    } else if (open == p.secondWeapon.Get()) {
        isFromSecondWeapon = true;
        cameraState = "SecondaryGunToHome";
        lightFlag = "SecondaryGunLight";
    } else if (open == p.character.Get()) {
        isFromCharacter = true;
        cameraState = "CharacterToHome";
        lightFlag = "CharacterLight";
    }
    if (cameraState)
        if (auto* cam = assignObjects.animatorCamera.Get()) cam->Play(cameraState);
    if (lightFlag)
        if (auto* light = assignObjects.lightAnimator.Get()) light->SetBool(lightFlag, false);
    Delay(1.3f, [this] {
        if (auto* info = assignObjects.characterBaseInfo.Get()) info->SetActive(true);
        // From here AtHome returns the menu again, ahead of the badge checks and the model refresh
        // below.
        assignObjects.panels.current = nullptr;
        isGoingHome = false;
        ShowUI(true, UIPart::All, true);
        // OpenDetailPanel hid all the badges, so each stand is checked again now that the menu is
        // back.
        if (auto* alerts = AlertController::Current()) {
            alerts->CheckGun();
            alerts->CheckSecondWeapon();
            alerts->CheckCharacter();
        }
        // Read after the wait, so a weapon equipped in the panel is the one shown on the stand.
        const auto& c = character::CharacterDataController::Instance()->currentCharacterData;
        // The character model is kept and has its skin applied again, whereas a weapon stand is
        // built anew from the equipped identifier.
        if (isFromCharacter)
            if (auto* model = assignObjects.showRoot.Character.ObjectShowing.Get())
                character::CharacterSkinDataController::Instance()->SetCharacterSkin(model, "", false, true);
        if (isFromGun) {
            SetGunShow();
            // The gun panel is told which gun is equipped, so a gun merely looked at does not
            // remain its selection.
            if (auto* panel = assignObjects.panels.gun.Get()) panel->SendMessage("SetSelectedGun", c.EquippedGunID);
        }
        if (isFromSecondWeapon) {
            SetSecondWeaponShow();
            if (auto* panel = assignObjects.panels.secondWeapon.Get())
                panel->SendMessage("SetSelectedSecondWeapon", c.EquippedSecondWeaponID);
        }
    });
}

void UIMenuController::EnabledDisableHelpButtons(bool enable) {
    for (auto& help : assignObjects.helpButtons)
        if (auto* h = help.Get()) h->EnabledDisableHelp(enable);
}

// ---- stand badges ----

void UIMenuController::ShowStandAlert(AssignObjects::Show& show, bool isShow) {
    engine::GameObject* root = show.ParentRoot.Get();
    // The badge animation sits on the stand's root, above the part BuildModel empties, so changing
    // the model does not remove it.
    auto* animation = root ? root->GetComponent<engine::Animation>() : nullptr;
    if (!animation) return;
    if (isShow) {
        // A badge that is already playing is left alone; starting it again at each check would
        // make it jump back to its beginning.
        if (!animation->IsPlaying()) animation->Play();
    } else {
        animation->Stop();
    }
}

void UIMenuController::ShowAlertGun(bool isShow) { ShowStandAlert(assignObjects.showRoot.Gun, isShow); }
void UIMenuController::ShowAlertSecondWeapon(bool isShow) {
    ShowStandAlert(assignObjects.showRoot.SecondWeapon, isShow);
}
void UIMenuController::ShowAlertCharacter(bool isShow) { ShowStandAlert(assignObjects.showRoot.Character, isShow); }
void UIMenuController::HideAllAlert() {
    ShowAlertGun(false);
    ShowAlertSecondWeapon(false);
    ShowAlertCharacter(false);
}

}  // namespace game::menu
