/*
 * Builds the object trees of three economy dialogs in code and registers each under the name it is
 * opened by. Small helpers create anchored children, labels, icons and buttons, and Frame adds the
 * shared backdrop and content box. Each template adds its dialog component to the root and then
 * fills that component's references with the labels and icons it creates, so the component can
 * write to them when the dialog is shown.
 */
#include "game/economy/EconomyDialogs.h"

#include <charconv>
#include <cmath>
#include <filesystem>

#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "game/economy/BuyEnergyDialog.h"
#include "game/economy/CurrencyController.h"
#include "game/economy/EnergyDataController.h"
#include "game/economy/NotEnoughCurrencyDialog.h"
#include "game/economy/PurchaseCompletedDialog.h"
#include "platform/i18n/Localization.h"

namespace game::economy {

namespace {

// Each name serves as both sprite name and file name: "gem_icon" is looked for at
// sprites/gem_icon.png.
constexpr const char* kGemIcon = "gem_icon";
constexpr const char* kGoldIcon = "gold_icon";
constexpr const char* kEnergyIcon = "energy_icon";

}  // namespace

// Whole numbers below 1e9 in size go through an integer, so 5.0 gives "5" and the cast stays in
// range. Everything else, infinities and NaN included, goes to to_chars, which writes the fewest
// digits that read back as the same float: 0.99 gives "0.99".
std::string ShortestText(float value) {
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e9f)
        return std::to_string((long long)value);
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    // to_chars writes no terminating zero, so the end pointer sets the length.
    return std::string(buf, r.ptr);
}

// ---- templates ----

namespace {

// Both anchors sit on one point given as a fraction of the parent, so `size` is the real size and
// does not follow the parent. Callers that want the child to fill its parent call Stretch
// afterwards.
engine::GameObject* UiChild(engine::GameObject& parent, const char* name, engine::Vec2 anchor, engine::Vec2 size) {
    engine::GameObject* go = parent.GetWorld().CreateObject(name, &parent.GetTransform());
    auto& rect = engine::RectOf(*go);
    rect.SetAnchors(anchor, anchor);
    rect.SetSize(size);
    return go;
}

// A label; with a term it shows the term in the player's language and follows a switch.
engine::Text* AddLabel(engine::GameObject& parent, const char* name, int fontSize, engine::Vec2 anchor,
                       engine::Vec2 size, const std::string& term = "") {
    engine::GameObject* go = UiChild(parent, name, anchor, size);
    auto* label = go->AddComponent<engine::Text>();
    label->fontSize = fontSize;
    label->alignment = engine::TextAnchor::MiddleCenter;
    // Without a term no Localize is added, which leaves the text free for code to set, as
    // BuyEnergyDialog does with its price.
    if (!term.empty()) go->AddComponent<platform::Localize>()->SetTerm(term);
    return label;
}

engine::Image* AddIcon(engine::GameObject& parent, const char* name, engine::Vec2 anchor, engine::Vec2 size) {
    auto* image = UiChild(parent, name, anchor, size)->AddComponent<engine::Image>();
    image->preserveAspect = true;
    return image;
}

// A button whose click sends `operation` to the dialog object.
engine::GameObject* AddButton(engine::GameObject& parent, engine::GameObject& dialog, const char* name,
                              const std::string& term, engine::Vec2 anchor, const char* operation) {
    engine::GameObject* go = UiChild(parent, name, anchor, {260, 86});
    go->AddComponent<engine::Image>()->SetColor(engine::Color(0.2f, 0.6f, 0.25f, 1));
    // The click finds its method by name, so `operation` must match a name the dialog registers,
    // such as "BuyButtonOnClick" in BuyEnergyDialog::RegisterOps.
    go->AddComponent<engine::Button>()->onClick.AddCall(&dialog, operation);
    engine::Text* text = AddLabel(*go, "Text", 30, {0.5f, 0.5f}, {0, 0}, term);
    // The label is created with size zero and takes its size from the button here, so it still
    // fits when a caller resizes the button.
    engine::RectOf(text->GetGameObject()).Stretch();
    return go;
}

// The backdrop and the content every dialog has; the framework shows and hides both.
engine::GameObject* Frame(engine::GameObject& root, engine::Vec2 mainSize, const std::string& titleTerm) {
    engine::RectOf(root).Stretch();
    engine::GameObject* panel = UiChild(root, "BlackPanel", {0.5f, 0.5f}, {0, 0});
    engine::RectOf(*panel).Stretch();
    panel->AddComponent<engine::Image>()->SetColor(engine::Color(0, 0, 0, 0.7f));
    panel->SetActive(false);
    engine::GameObject* main = UiChild(root, "Main", {0.5f, 0.5f}, mainSize);
    main->AddComponent<engine::Image>()->SetColor(engine::Color(0.12f, 0.14f, 0.2f, 1));
    main->SetActive(false);
    // The title keeps 30 units free on each side: a box 820 wide gets a title of 760.
    AddLabel(*main, "Title", 40, {0.5f, 0.88f}, {mainSize.x - 60, 70}, titleTerm);
    return main;
}

// A close button in the corner: the framework's animated close.
void AddCloseButton(engine::GameObject& main, engine::GameObject& root) {
    // The empty term keeps Localize off this label, so the "X" set below is not tied to a
    // translation. The standard 260 by 86 button is then cut down to a square.
    engine::GameObject* close = AddButton(main, root, "CloseButton", "", {0.94f, 0.9f}, "Close");
    engine::RectOf(*close).SetSize({70, 70});
    if (auto* text = close->GetComponentInChildren<engine::Text>(true)) text->SetText("X");
}

}  // namespace

void RegisterEconomyDialogTemplates(engine::Resources& resources) {
    using AnimationType = game::DialogController::DialogOption::AnimationType;
    // Drawn from content/sprites when the artists supply them, as named placeholders until then.
    for (const char* icon : {kGemIcon, kGoldIcon, kEnergyIcon}) {
        auto file = resources.ContentFile(std::string("sprites/") + icon + ".png");
        // With the error code, exists reports a failed check as false instead of throwing, and the
        // icon then gets its placeholder.
        std::error_code ec;
        if (!file || !std::filesystem::exists(*file, ec)) resources.RegisterSprite(icon);
    }

    resources.RegisterTemplate("NotEnoughCurrencyDialog", [](engine::GameObject& root) {
        game::DialogController::AddDialogAnimator(root, AnimationType::Scale);
        auto* d = root.AddComponent<NotEnoughCurrencyDialog>();
        d->dialogOption.animationType = AnimationType::Scale;
        engine::GameObject* main = Frame(root, {820, 520}, "NotEnoughCurrency/Title");
        // Neither currency icon gets a sprite here, unlike the fixed icons of the energy dialog.
        d->currencyIcon = AddIcon(*main, "CurrencyIcon", {0.5f, 0.58f}, {160, 160});
        AddLabel(*main, "Content", 30, {0.5f, 0.36f}, {740, 70}, "NotEnoughCurrency/Content");
        engine::GameObject* buy = AddButton(*main, root, "BuyButton", "NotEnoughCurrency/GetMore", {0.5f, 0.15f}, "BuyButtonOnClick");
        d->currencyIconInButton = AddIcon(*buy, "CurrencyIcon", {0.12f, 0.5f}, {56, 56});
        AddCloseButton(*main, root);
    });

    resources.RegisterTemplate("PurchaseCompletedDialog", [](engine::GameObject& root) {
        game::DialogController::AddDialogAnimator(root, AnimationType::Scale);
        auto* d = root.AddComponent<PurchaseCompletedDialog>();
        d->dialogOption.animationType = AnimationType::Scale;
        engine::GameObject* main = Frame(root, {720, 520}, "PurchaseCompleted/Title");
        d->img_rewardIcon = AddIcon(*main, "RewardIcon", {0.5f, 0.55f}, {200, 200});
        // No term, because the reward text differs from one purchase to the next.
        d->txt_rewardValue = AddLabel(*main, "RewardValue", 44, {0.5f, 0.24f}, {600, 80});
        AddLabel(*main, "Hint", 24, {0.5f, 0.08f}, {600, 40}, "PurchaseCompleted/TapToClose");
    });

    resources.RegisterTemplate("BuyEnergyDialog", [](engine::GameObject& root) {
        game::DialogController::AddDialogAnimator(root, AnimationType::TopToCenter);
        auto* d = root.AddComponent<BuyEnergyDialog>();
        engine::GameObject* main = Frame(root, {820, 560}, "BuyEnergy/Title");
        AddIcon(*main, "EnergyIcon", {0.32f, 0.6f}, {120, 120})->SetSprite(kEnergyIcon);
        d->txtEnergiesNeedToBuy = AddLabel(*main, "EnergiesNeedToBuy", 48, {0.58f, 0.6f}, {300, 90});
        // The button's own label stays empty; the gem icon and the separate price label below take
        // its place, so Set can change the price alone.
        engine::GameObject* buy = AddButton(*main, root, "BuyButton", "", {0.5f, 0.2f}, "BuyButtonOnClick");
        AddIcon(*buy, "CurrencyIcon", {0.2f, 0.5f}, {56, 56})->SetSprite(kGemIcon);
        d->txtPrice = AddLabel(*buy, "Price", 32, {0.6f, 0.5f}, {160, 70});
        AddCloseButton(*main, root);
    });
}

}  // namespace game::economy
