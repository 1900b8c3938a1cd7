/*
 * Assembles the whole main menu in code: camera, model stands, canvas, buttons, panels and badges.
 * The helpers first describe small animator graphs and reusable pieces; Build then creates the
 * objects and stores the ones that change later in the assignObjects of UIMenuController. Buttons
 * carry the name of an operation instead of a callback, and animator effects find their objects by
 * name, so many strings here must agree with each other. Badges come last because they hang on
 * buttons made earlier.
 */
#include "game/menu/MenuScene.h"

#include <memory>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/camera/Camera.h"
#include "game/foundation/HelpTextScript.h"
#include "game/menu/AlertController.h"
#include "game/menu/UIMenuController.h"
#include "game/shop/ShopUi.h"

namespace game::menu {

using shop::AddButton;
using shop::AddImage;
using shop::AddText;
using shop::AddTermText;
using shop::UiObject;

namespace {

constexpr float kPartMove = 0.3f;   // the menu's parts slide in and out this long
constexpr float kCameraMove = 1.2f;  // the camera's flights between the stands

// The four parts of the interface on layers 0-3, the title panel on layer 4. Each state shows
// its part at its start or hides it at its end.
std::shared_ptr<engine::AnimatorController> MenuAnimator() {
    auto ctl = std::make_shared<engine::AnimatorController>();
    struct Part {
        const char* layer;
        const char* target;
    };
    // Each pair ties a layer to the canvas child it moves. Layer "LeftUIMenu" gets the states
    // "ShowLeftUIMenu" and "HideLeftUIMenu", both acting on the object "Left", so renaming that
    // object in Build would leave the states without their target. Separate layers let one part
    // slide out while another is still sliding in.
    for (Part p : {Part{"UpperUIMenu", "Upper"}, Part{"LeftUIMenu", "Left"}, Part{"BottomUIMenu", "Bottom"},
                   Part{"RightUIMenu", "Right"}}) {
        auto& layer = ctl->AddLayer(p.layer);
        layer.AddState("Idle", 1, true);
        layer.AddState(std::string("Show") + p.layer, kPartMove).effects.push_back(engine::anim::Show(p.target));
        layer.AddState(std::string("Hide") + p.layer, kPartMove).effects.push_back(engine::anim::Hide(p.target));
    }
    auto& title = ctl->AddLayer("TitlePanel");
    title.AddState("Idle", 1, true);
    title.AddState("ShowTitlePanel", kPartMove).effects.push_back(engine::anim::Show("TitlePanel"));
    title.AddState("HideTitlePanel", kPartMove).effects.push_back(engine::anim::Hide("TitlePanel"));
    return ctl;
}

std::shared_ptr<engine::AnimatorController> CameraAnimator() {
    // The flight states hold a length and no effects, and no transitions are added, so this graph
    // does not go from one flight to the next by itself. Each direction has its own state: going
    // to the character and coming back are "HomeToCharacter" and "CharacterToHome".
    auto ctl = std::make_shared<engine::AnimatorController>();
    auto& layer = ctl->AddLayer("Base Layer");
    layer.AddState("Home", 1, true);
    for (const char* s : {"HomeToPrimaryGun", "HomeToSecondaryGun", "HomeToCharacter", "PrimaryGunToHome",
                          "SecondaryGunToHome", "CharacterToHome", "GunToCenterGun", "CenterGunToGun",
                          "SecondWeaponToCenterSecondWeapon", "CenterSecondWeaponToSecondWeapon"})
        layer.AddState(s, kCameraMove);
    return ctl;
}

std::shared_ptr<engine::AnimatorController> LightAnimator() {
    auto ctl = std::make_shared<engine::AnimatorController>();
    ctl->AddLayer("Base Layer").AddState("Idle", 1, true);
    for (const char* flag : {"GunLight", "SecondaryGunLight", "CharacterLight"})
        ctl->AddParameter(flag, engine::AnimatorParameterType::Bool);
    return ctl;
}

// A panel that shows itself on "Show" and goes away at the end of "Close".
std::shared_ptr<engine::AnimatorController> PanelAnimator() {
    auto ctl = std::make_shared<engine::AnimatorController>();
    auto& layer = ctl->AddLayer("Base Layer");
    layer.AddState("Idle", 1, true);
    // The empty target means the animator's own object, where the menu and help graphs name a
    // child. That lets one graph serve panels with different names.
    layer.AddState("Show", 0.4f).effects.push_back(engine::anim::Show(""));
    layer.AddState("Close", 0.4f).effects.push_back(engine::anim::Hide(""));
    return ctl;
}

// A help label shown from the start; "ShowHelp" fades and slides its bubble in, "HideHelp" out.
std::shared_ptr<engine::AnimatorController> HelpAnimator() {
    constexpr float kHelpMove = 0.3f;
    auto ctl = std::make_shared<engine::AnimatorController>();
    auto& layer = ctl->AddLayer("Base Layer");
    layer.AddState("Shown", 1, true);
    layer.AddState("ShowHelp", kHelpMove).effects = {engine::anim::Show("Bubble"), engine::anim::Fade("Bubble", 0, 1),
                                                    engine::anim::Move("Bubble", {0, -16, 0}, {0, 0, 0})};
    // Hide acts at the end of the state, so the bubble stays active for the 0.3 s in which it
    // fades from 1 to 0 and sinks by 16 units. Hiding it at the start would cut the fade off.
    layer.AddState("HideHelp", kHelpMove).effects = {engine::anim::Fade("Bubble", 1, 0),
                                                    engine::anim::Move("Bubble", {0, 0, 0}, {0, -16, 0}),
                                                    engine::anim::Hide("Bubble")};
    // The trigger and the state it leads to share one name, so the same string serves as
    // parameter, destination and condition. A new help state needs its name in this list to be
    // reachable by trigger.
    for (const char* trigger : {"ShowHelp", "HideHelp"}) {
        ctl->AddParameter(trigger, engine::AnimatorParameterType::Trigger);
        layer.AddTransition("", trigger, {{trigger}});
    }
    return ctl;
}

// A help label next to a button a new player meets: a dark bubble with one or two lines.
HelpTextScript* HelpLabel(engine::GameObject& parent, const char* name, const char* term, engine::Vec2 at) {
    constexpr engine::Vec2 kSize{210, 52};
    engine::GameObject* label = UiObject(parent, name, kSize, at);
    // Everything visible sits in the bubble, a child of the label. The animator goes on the label
    // itself, so hiding the bubble leaves the animator's own object active and a later "ShowHelp"
    // can still play.
    engine::GameObject* bubble = UiObject(*label, "Bubble", kSize);
    engine::Image* back = AddImage(*bubble, "Back", kSize);
    back->SetColor(engine::Color(0.05f, 0.07f, 0.12f, 0.8f));
    back->raycastTarget = false;
    // The text box is 198 by 46 inside the 210 by 52 bubble, which leaves a margin of 6 at the
    // sides and 3 above and below.
    engine::Text* text = AddTermText(*bubble, "Text", 17, {kSize.x - 12, kSize.y - 6}, {0, 0}, term);
    text->raycastTarget = false;
    label->AddComponent<engine::Animator>()->SetController(HelpAnimator());
    auto* help = label->AddComponent<HelpTextScript>();
    help->animatedText = bubble;
    // Read back from the label, so the animator has to be added before this line.
    help->animator = label->GetComponent<engine::Animator>();
    return help;
}

// `yaw`: the stand's turn about the vertical, so its model faces the camera (models face +Z,
// the camera looks along +Z).
engine::GameObject* Stand(engine::World& w, const char* name, engine::Vec3 at, float yaw) {
    engine::GameObject* stand = w.CreateObject(name);
    stand->GetTransform().SetLocalPosition(at);
    stand->GetTransform().SetLocalEulerAngles({0, yaw, 0});
    w.CreateObject("ShowingObjectRoot", &stand->GetTransform());
    w.CreateObject("Effect", &stand->GetTransform());
    // The stand's badge: a pulse that plays while something waits on it.
    auto* pulse = stand->AddComponent<engine::Animation>();
    // The pulse must not run from the moment the menu opens; it waits until something starts it.
    // The clip loops, so it also goes on until it is stopped.
    pulse->playAutomatically = false;
    engine::AnimationClipDef clip;
    clip.name = "Alert";
    clip.length = 1;
    clip.loop = true;
    pulse->AddClip(clip);
    // Must equal the name given to the clip above, since the default clip is chosen by name.
    pulse->clip = "Alert";
    return stand;
}

// A red dot on a button, switched by the badge controller.
engine::GameObject* Badge(engine::GameObject& button) {
    // Puts the dot on the upper right corner whatever the button's size. For a 200 by 60 button
    // the centre lands at (92, 22), and with a width of 22 the dot reaches (103, 33), 3 units past
    // both edges.
    engine::Vec2 size = engine::RectOf(button).Size();
    engine::Image* dot = AddImage(button, "Alert", {22, 22}, {size.x / 2 - 8, size.y / 2 - 8});
    dot->SetColor(engine::Color(0.95f, 0.15f, 0.1f, 1));
    // Lets a press on the dot go through to the button under it.
    dot->raycastTarget = false;
    return &dot->GetGameObject();
}

// The parent decides where the button sits, while `menu` is the object its operation belongs to.
// Build passes the canvas there, because that is the object carrying UIMenuController.
engine::GameObject* SceneButton(engine::GameObject& parent, engine::GameObject& menu, const char* name,
                                const char* term, const char* operation, engine::Vec2 size, engine::Vec2 at) {
    return AddButton(parent, menu, name, term, operation, size, at);
}

// A detail or feature panel of another screen, when that screen's template exists.
engine::GameObject* ScenePanel(engine::World& w, engine::GameObject& canvas, const char* templateName) {
    engine::Resources& res = w.GetResources();
    // Checked before instantiating, so a menu can be built without that screen. The caller then
    // gets null, and whoever uses the slot has to allow for it, as the back key does with its
    // panels.
    if (!res.HasTemplate(templateName)) return nullptr;
    return res.Instantiate(templateName, &canvas.GetTransform());
}

}  // namespace

void MenuScene::Build(engine::World& w) {
    // The model stands and the camera that flies between them.
    engine::GameObject* cameraObject = w.CreateObject("MenuCamera");
    cameraObject->SetTag("MainCamera");
    cameraObject->GetTransform().SetLocalPosition({0, 1.5f, -8});
    cameraObject->AddComponent<engine::Camera>();
    cameraObject->AddComponent<engine::Animator>()->SetController(CameraAnimator());
    engine::GameObject* lights = w.CreateObject("LightRig");
    auto* lightAnimator = lights->AddComponent<engine::Animator>();
    lightAnimator->SetController(LightAnimator());
    // The camera stands at z = -8 and looks along +Z, so a model facing +Z would show its back;
    // 180 degrees turns its front to the camera. The three stands sit 3 units apart on the x axis.
    Stand(w, "CharacterShowRoot", {0, 0, 0}, 180);
    Stand(w, "GunShowRoot", {-3, 0, 0}, 90);  // the barrel across the screen
    Stand(w, "SecondWeaponShowRoot", {3, 0, 0}, 0);

    // Positions under the canvas count from its centre with y upward, laid out for 1280 by 720.
    // The upper part is 100 high at y = 310, so it spans 260 to 360 and ends exactly at the top
    // edge.
    engine::GameObject* canvas = w.CreateObject("MenuCanvas");
    auto* c = canvas->AddComponent<engine::Canvas>();
    c->renderMode = engine::RenderMode::ScreenSpaceOverlay;
    engine::RectOf(*canvas);
    auto* animator = canvas->AddComponent<engine::Animator>();
    animator->SetController(MenuAnimator());
    auto* menu = canvas->AddComponent<UIMenuController>();
    // A reference, so each assignment below writes straight into the controller; a copy would
    // leave its slots empty.
    auto& a = menu->assignObjects;
    a.camera = cameraObject;
    a.animator = animator;
    a.lightAnimator = lightAnimator;

    // Upper: the character box, energy, the balances, VIP and settings.
    engine::GameObject* upper = UiObject(*canvas, "Upper", {1280, 100}, {0, 310});
    engine::GameObject* info = UiObject(*upper, "CharacterBaseInfo", {380, 90}, {-440, 0});
    info->AddComponent<engine::Image>()->SetColor(engine::Color(0.1f, 0.12f, 0.18f, 0.85f));
    a.characterBaseInfo = info;
    a.characterInfo.characterIcon = AddImage(*info, "CharacterIcon", {76, 76}, {-145, 0});
    a.characterInfo.characterName = AddText(*info, "CharacterName", 26, {220, 32}, {0, 24});
    a.characterInfo.characterLevel = AddText(*info, "CharacterLevel", 20, {220, 26}, {0, -2});
    engine::Image* expBack = AddImage(*info, "EXPBar", {220, 20}, {0, -28});
    expBack->SetColor(engine::Color(0.2f, 0.2f, 0.22f, 1));
    engine::Image* expFill = AddImage(expBack->GetGameObject(), "Forceground", {220, 20});
    // The bar's length comes from the fill amount, not from resizing. Fill and back are both 220
    // by 20, so a full amount covers the back exactly and a half covers 110 units.
    expFill->type = engine::Image::Type::Filled;
    expFill->fillMethod = engine::Image::FillMethod::Horizontal;
    expFill->SetColor(engine::Color(0.3f, 0.8f, 0.35f, 1));
    a.characterInfo.characterEXPProgress = expFill;
    a.characterInfo.characterEXPValues = AddText(expBack->GetGameObject(), "EXPValues", 16, {220, 20});
    a.characterInfo.achievementRankIcon = AddImage(*info, "AchievementRankIcon", {48, 48}, {155, 0});

    engine::GameObject* energy = UiObject(*upper, "Energy", {280, 80}, {-55, 0});
    AddImage(*energy, "EnergyIcon", {40, 40}, {-115, 10})->SetSprite("energy_icon");
    engine::Image* energyBack = AddImage(*energy, "EnergyBar", {170, 26}, {-10, 10});
    energyBack->SetColor(engine::Color(0.2f, 0.2f, 0.22f, 1));
    engine::Image* energyFill = AddImage(energyBack->GetGameObject(), "Forceground", {170, 26});
    energyFill->type = engine::Image::Type::Filled;
    energyFill->fillMethod = engine::Image::FillMethod::Horizontal;
    energyFill->SetColor(engine::Color(1, 0.78f, 0.1f, 1));
    a.energyBar = energyFill;
    a.energyValue = AddText(energyBack->GetGameObject(), "EnergyValue", 18, {170, 26});
    a.energyTimeRemaininRecharge = AddText(*energy, "EnergyTimeRemaining", 18, {170, 24}, {-10, -20});
    engine::GameObject* energyButton =
        SceneButton(*energy, *canvas, "EnergyButton", "", "ShowBuyEnergyDialog", {46, 46}, {105, 10});
    engine::Text* plus = AddText(*energyButton, "AddIcon", 30, {46, 46});
    plus->SetText("+");
    // The sign covers the whole 46 by 46 button, so it would otherwise take the presses meant for
    // it.
    plus->raycastTarget = false;
    a.energyButton = energyButton;
    // Kept apart from the button, so the plus can be switched without touching the button itself.
    a.energyAddButtonIcon = &plus->GetGameObject();

    engine::GameObject* goldButton =
        SceneButton(*upper, *canvas, "GoldButton", "", "ShowShopGoldDialog", {190, 56}, {180, 0});
    AddImage(*goldButton, "Icon", {36, 36}, {-70, 0})->SetSprite("gold_icon");
    // The button was made with an empty term because its label is not a caption: it is the text
    // that shows the balance. The gem button works the same way.
    a.gold = shop::TextOf(goldButton);
    engine::GameObject* gemButton = SceneButton(*upper, *canvas, "GemButton", "", "GemButtonOnClick", {190, 56}, {385, 0});
    AddImage(*gemButton, "Icon", {36, 36}, {-70, 0})->SetSprite("gem_icon");
    a.gem = shop::TextOf(gemButton);
    SceneButton(*upper, *canvas, "VIPButton", "Menu/VIP", "ShowVIPDialog", {70, 56}, {525, 0});
    SceneButton(*upper, *canvas, "SettingsButton", "Menu/SettingsShort", "ShowSettingsDialog", {70, 56}, {600, 0});

    // Left: the live events.
    engine::GameObject* left = UiObject(*canvas, "Left", {220, 560}, {-520, 0});
    // The column steps by 75 with buttons 60 high, leaving gaps of 15. Seven of them run from 225
    // down to -225 and reach 255 at each end, inside the part's half height of 280. The pointer is
    // kept because a badge is attached to this button at the end.
    engine::GameObject* giftCenter =
        SceneButton(*left, *canvas, "GiftCenterButton", "Menu/GiftCenter", "GiftCenterButtonOnClick", {200, 60}, {0, 225});
    SceneButton(*left, *canvas, "DailyQuestButton", "Menu/DailyQuests", "DailyQuestButtonOnClick", {200, 60}, {0, 150});
    engine::GameObject* achievement = SceneButton(*left, *canvas, "AchievementButton", "Menu/Achievements",
                                                  "AchievementButtonOnClick", {200, 60}, {0, 75});
    engine::GameObject* ranking =
        SceneButton(*left, *canvas, "RankingButton", "Menu/Ranking", "ShowRankingDialog", {200, 60}, {0, 0});
    engine::GameObject* wheel =
        SceneButton(*left, *canvas, "WheelButton", "Menu/Wheel", "ShowWheelFortuneDialog", {200, 60}, {0, -75});
    // Moves the caption up by 10 to make room for the second line, which spans -28 to -4 in a
    // button whose lower edge is at -30. It relies on the button having a child called "Text"; the
    // result of Find is used unchecked.
    engine::RectOf(wheel->GetTransform().Find("Text")->GetGameObject()).SetAnchoredPosition({0, 10});
    a.wheelText = AddText(*wheel, "WheelText", 18, {200, 24}, {0, -16});
    a.wheelText->raycastTarget = false;
    SceneButton(*left, *canvas, "MiniGamesButton", "Menu/MiniGames", "MinigamesButtonOnClick", {200, 60}, {0, -150});
    engine::GameObject* chest = SceneButton(*left, *canvas, "TreasureChestButton", "Menu/TreasureChest",
                                            "ShowTreasureChestPanel", {200, 60}, {0, -225});
    // Parented to the button rather than the canvas, so the countdown moves and hides with it.
    // Nothing here needs the result, so a null one can be dropped.
    ScenePanel(w, *chest, "TreasureChestCountdown");

    // Right: offers and the shop.
    engine::GameObject* right = UiObject(*canvas, "Right", {220, 560}, {520, 0});
    SceneButton(*right, *canvas, "FirstTopUpButton", "Menu/FirstTopUp", "ShowFirstTopUpPanel", {200, 60}, {0, 225});
    SceneButton(*right, *canvas, "TodayPackButton", "Menu/TodayPack", "ShowTodayPackPanel", {200, 60}, {0, 150});
    SceneButton(*right, *canvas, "ShopButton", "Menu/Shop", "ShopButtonOnClick", {200, 60}, {0, 75});
    SceneButton(*right, *canvas, "FreeGemButton", "Menu/FreeGems", "ShowGetFreeGemDialog", {200, 60}, {0, 0});
    engine::GameObject* gemstone =
        SceneButton(*right, *canvas, "GemstoneButton", "Menu/Gemstones", "ShowGemstonePanel", {200, 60}, {0, -75});
    SceneButton(*right, *canvas, "TournamentsButton", "Menu/Tournaments", "TournamentsOnClick", {200, 60}, {0, -150});
    SceneButton(*right, *canvas, "AchievementsMisionsButton", "Menu/Missions", "AchievementsMisionsDialog", {200, 60},
                {0, -225});

    // Bottom: the stands' panels and the matches.
    engine::GameObject* bottom = UiObject(*canvas, "Bottom", {1280, 100}, {0, -305});
    // The centres follow from the widths, with 10 units between neighbours: the character button
    // ends at 55, the 150 wide one after it runs from 65 to 215, and the next begins at 225.
    // Changing one width means moving the others.
    SceneButton(*bottom, *canvas, "GunButton", "Menu/Guns", "HomeToGunPanel", {170, 70}, {-390, 0});
    SceneButton(*bottom, *canvas, "SecondWeaponButton", "Menu/SecondWeapon", "HomeToSecondWeaponPanel", {170, 70},
                {-210, 0});
    SceneButton(*bottom, *canvas, "CharacterButton", "Menu/Character", "HomeToCharacterPanel", {170, 70}, {-30, 0});
    SceneButton(*bottom, *canvas, "ChangeWeaponButton", "Menu/ChangeWeapon", "ChangeDefaultWeapon", {150, 70}, {140, 0});
    SceneButton(*bottom, *canvas, "ZombieButton", "Menu/Zombie", "ShowZombieMatchDialog", {170, 70}, {310, 0});
    engine::GameObject* battle =
        SceneButton(*bottom, *canvas, "BattleButton", "Menu/Battle", "ShowMatchSettings", {200, 80}, {505, 0});
    battle->GetComponent<engine::Image>()->SetColor(engine::Color(0.9f, 0.45f, 0.1f, 1));

    // Help labels beside the buttons a new player meets; outside the four parts, so they stay
    // until the first panel opening hides them.
    engine::GameObject* helps = UiObject(*canvas, "HelpLabels", {1280, 720});
    // Placed in canvas coordinates, so the offsets repeat those of the buttons. The shop button's
    // left edge is at 520 - 100 = 420 and its label, 210 wide at x = 305, ends at 410. The two
    // lower labels start at -258, 12 above the buttons' top edge at -270. Moving a button means
    // moving its label too.
    a.helpButtons = {HelpLabel(*helps, "CharacterHelp", "Help/Character", {-30, -232}),
                     HelpLabel(*helps, "ZombieHelp", "Help/Zombie", {310, -232}),
                     HelpLabel(*helps, "ShopHelp", "Help/Shop", {305, 75})};

    // The title of an open detail panel.
    engine::Text* title = AddText(*canvas, "TitlePanel", 40, {600, 70}, {0, 310});
    title->raycastTarget = false;
    // Hidden until the "ShowTitlePanel" state shows it. That state finds it by the object name
    // "TitlePanel", which must therefore stay the same in both places.
    title->GetGameObject().SetActive(false);
    a.titlePanel = title;

    // Panels of other screens, where they exist.
    a.panels.gun = ScenePanel(w, *canvas, "GunPanel");
    a.panels.secondWeapon = ScenePanel(w, *canvas, "SecondWeaponPanel");
    a.panels.character = ScenePanel(w, *canvas, "CharacterPanel");
    a.miniGamePanel = ScenePanel(w, *canvas, "MiniGamePanel");
    a.treasureChestPanel = ScenePanel(w, *canvas, "OpenTreasureChestPanel");
    a.gemstonePanel = ScenePanel(w, *canvas, "GemstoneDialog");
    // The offer panels stay out of sight until their buttons show them.
    for (auto [name, slot] : {std::pair{"FirstTopUpPanel", &a.firstTopUpPanel}, std::pair{"TodayPackPanel", &a.todayPackPanel}}) {
        engine::GameObject* panel = ScenePanel(w, *canvas, name);
        // Leaves the slot as it was and goes on, so one missing offer does not prevent the other.
        if (!panel) continue;
        // Replaces whatever graph the template brought, so both offers answer to the same "Show"
        // and "Close" states. A panel without an animator is still accepted.
        if (auto* pa = panel->GetComponent<engine::Animator>()) pa->SetController(PanelAnimator());
        panel->SetActive(false);
        *slot = panel;
    }

    // The badges.
    engine::GameObject* alerts = w.CreateObject("AlertController");
    // Sits on an object outside the canvas, so sliding out or hiding a part of the menu does not
    // stop its repeating check.
    auto* alert = alerts->AddComponent<AlertController>();
    // The badges are children of their buttons, so they slide and hide with the left and right
    // parts; the controller only switches them on and off.
    alert->alertButtons.giftCenter = Badge(*giftCenter);
    alert->alertButtons.achievement = Badge(*achievement);
    alert->alertButtons.ranking = Badge(*ranking);
    alert->alertButtons.gemstone = Badge(*gemstone);
}

}  // namespace game::menu
