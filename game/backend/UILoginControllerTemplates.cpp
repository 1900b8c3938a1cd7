/*
 * Builds the login screens' widget trees in code: small helpers assemble single pieces, and the
 * templates put them together into dialogs. Control starts at the registration function, which
 * only stores one builder per dialog name; a tree comes into being when a builder is run on a root
 * object. Each builder puts the dialog component on that root, hangs the visible parts under a
 * hidden "Main" panel and aims its buttons back at the root by operation name. Widgets that a
 * dialog must fill in later are handed over as pointers in its fields.
 */
#include "game/backend/UILoginControllerTemplates.h"

#include "engine/Engine.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "game/backend/EnterCharacterNameDialog.h"
#include "game/backend/NoticeDialog.h"
#include "game/backend/PrivacyPolicyDialog.h"
#include "game/backend/RateGameDialog.h"
#include "game/backend/UIFirstSetCharacterInfoController.h"
#include "game/foundation/DialogController.h"
#include "platform/i18n/Localization.h"

namespace game {

namespace loginui {

// Both anchors get the same value, which pins the widget to one point of its parent, given as
// fractions of the parent's size, while its own size stays fixed. With {0.5, 0.87} in a 1000 by
// 620 panel that point lies at 500 across and 0.87 * 620 = 539.4 up.
engine::GameObject* Widget(engine::GameObject& parent, const std::string& name, engine::Vec2 anchor, engine::Vec2 size) {
    engine::GameObject* go = parent.GetWorld().CreateObject(name, &parent.GetTransform());
    auto& rect = engine::RectOf(*go);
    rect.SetAnchors(anchor, anchor);
    rect.SetSize(size);
    return go;
}

// An empty `term` adds no Localize component, so the text stays with whoever holds the returned
// pointer. Use that for text set at run time.
engine::Text* Label(engine::GameObject& parent, const std::string& name, int fontSize, engine::Vec2 anchor,
                    engine::Vec2 size, const std::string& term) {
    engine::GameObject* go = Widget(parent, name, anchor, size);
    auto* text = go->AddComponent<engine::Text>();
    text->fontSize = fontSize;
    text->alignment = engine::TextAnchor::MiddleCenter;
    if (!term.empty()) go->AddComponent<platform::Localize>()->SetTerm(term);
    return text;
}

// The click goes to `target`, not to the new button, so `target` needs a component that offers
// `operation`. The name is a plain string: a misspelling still compiles.
engine::GameObject* Button(engine::GameObject& parent, engine::GameObject& target, const std::string& name,
                           const std::string& labelTerm, engine::Vec2 anchor, engine::Vec2 size,
                           const std::string& operation, std::any argument) {
    engine::GameObject* go = Widget(parent, name, anchor, size);
    go->AddComponent<engine::Image>()->SetColor(engine::Color(0.2f, 0.55f, 0.9f, 1));
    auto* button = go->AddComponent<engine::Button>();
    // An empty `std::any` means the operation takes no argument; a filled one is moved into the
    // call and must hold the type the operation expects.
    if (argument.has_value()) button->onClick.AddCall(&target, operation, std::move(argument));
    else button->onClick.AddCall(&target, operation);
    engine::Text* text = Label(*go, "Text", 30, {0.5f, 0.5f}, size, labelTerm);
    // Stretching ties the label to the button's rectangle, replacing the fixed placement Label
    // gave it.
    engine::RectOf(text->GetGameObject()).Stretch();
    return go;
}

// Returns two handles: `bar` to show or hide the whole, `fill` to move the progress. The fill
// covers the full bar and is cut horizontally by its amount, so 0.25 on a 400 wide bar shows 100;
// it starts at 0.
BarParts Bar(engine::GameObject& parent, const std::string& name, engine::Vec2 anchor, engine::Vec2 size) {
    BarParts parts;
    parts.bar = Widget(parent, name, anchor, size);
    parts.bar->AddComponent<engine::Image>()->SetColor(engine::Color(0.2f, 0.2f, 0.22f, 1));
    engine::GameObject* front = Widget(*parts.bar, "Forceground", {0.5f, 0.5f}, size);
    engine::RectOf(*front).Stretch();
    parts.fill = front->AddComponent<engine::Image>();
    parts.fill->type = engine::Image::Type::Filled;
    parts.fill->fillMethod = engine::Image::FillMethod::Horizontal;
    parts.fill->SetColor(engine::Color(1, 0.78f, 0.1f, 1));
    parts.fill->SetFillAmount(0);
    return parts;
}

// Creates the object without a parent, so it is the root that widgets are then added to.
engine::GameObject* Canvas(engine::World& w, const std::string& name, int sortingOrder) {
    engine::GameObject* go = w.CreateObject(name);
    auto* canvas = go->AddComponent<engine::Canvas>();
    canvas->renderMode = engine::RenderMode::ScreenSpaceOverlay;
    canvas->SetSortingOrder(sortingOrder);
    engine::RectOf(*go);
    return go;
}

// Prepares the two layers of a dialog and returns "Main", the parent for its contents. The
// backdrop is created first so that it comes before "Main" among the siblings. Both start
// inactive, and whatever is put under "Main" stays hidden until it is activated.
engine::GameObject* DialogFrame(engine::GameObject& root, engine::Vec2 mainSize) {
    engine::RectOf(root).Stretch();
    // The zero size is only a placeholder; Stretch on the next line makes the panel cover the
    // root.
    engine::GameObject* panel = Widget(root, "BlackPanel", {0.5f, 0.5f}, {0, 0});
    engine::RectOf(*panel).Stretch();
    panel->AddComponent<engine::Image>()->SetColor(engine::Color(0, 0, 0, 0.7f));
    panel->SetActive(false);
    engine::GameObject* main = Widget(root, "Main", {0.5f, 0.5f}, mainSize);
    main->AddComponent<engine::Image>()->SetColor(engine::Color(0.12f, 0.14f, 0.2f, 1));
    main->SetActive(false);
    return main;
}

}  // namespace loginui

// The builders capture nothing, so they can run long after this function has returned, and each
// run creates its own set of widgets. Anything a dialog needs later must therefore be stored on
// its component, not in a local variable here.
void RegisterLoginDialogTemplates(engine::Resources& resources) {
    using loginui::Button;
    using loginui::DialogFrame;
    using loginui::Label;
    using loginui::Widget;
    using Anim = DialogController::DialogOption::AnimationType;

    // Consent is asked once: the dialog goes away for good when the player agrees.
    resources.RegisterTemplate("PrivacyPolicyDialog", [](engine::GameObject& root) {
        DialogController::AddDialogAnimator(root, Anim::Scale);
        auto* dialog = root.AddComponent<PrivacyPolicyDialog>();
        // The component holds its own animation type beside the one given to the animator above,
        // so change both together.
        dialog->dialogOption.animationType = Anim::Scale;
        dialog->dialogOption.actionAfterClose = DialogController::DialogOption::ActionAfterClose::Destroy;
        engine::GameObject* main = DialogFrame(root, {1000, 620});
        Label(*main, "Title", 44, {0.5f, 0.87f}, {900, 80}, "PrivacyPolicy/Title");
        Label(*main, "Content", 30, {0.5f, 0.55f}, {900, 280}, "PrivacyPolicy/Content");
        Button(*main, root, "ReadButton", "PrivacyPolicy/Read", {0.3f, 0.14f}, {280, 90}, "ReadPrivacyPolicyDialog");
        Button(*main, root, "AgreeButton", "PrivacyPolicy/Agree", {0.7f, 0.14f}, {280, 90}, "AgreeButton");
    });

    resources.RegisterTemplate("RateGameDialog", [](engine::GameObject& root) {
        DialogController::AddDialogAnimator(root, Anim::TopToCenter);
        root.AddComponent<RateGameDialog>();
        engine::GameObject* main = DialogFrame(root, {900, 520});
        Label(*main, "Title", 44, {0.5f, 0.85f}, {820, 80}, "RateGame/Title");
        Label(*main, "Content", 30, {0.5f, 0.55f}, {820, 200}, "RateGame/Content");
        Button(*main, root, "RateButton", "RateGame/Rate", {0.3f, 0.15f}, {260, 90}, "RateButtonOnClick");
        Button(*main, root, "CloseButton", "Cancel", {0.7f, 0.15f}, {260, 90}, "Close");
    });

    resources.RegisterTemplate("NoticeDialog", [](engine::GameObject& root) {
        DialogController::AddDialogAnimator(root, Anim::TopToCenter);
        auto* dialog = root.AddComponent<NoticeDialog>();
        // Inside the 720-high screen with its title and OK button.
        engine::GameObject* main = DialogFrame(root, {1100, 660});
        // The heights are chosen to stack without overlap. With centred pivots in the 660 high
        // panel, the title spans about 582 to 646, the content 466 to 576, the image 125 to 455
        // and the button 19 to 99. Making one part taller means moving its neighbours.
        Label(*main, "Title", 44, {0.5f, 0.93f}, {1000, 64}, "Notice/Title");
        // No term is passed, since the text is the notice itself and comes from the dialog through
        // this pointer.
        dialog->assignObjects.content = Label(*main, "Content", 30, {0.5f, 0.79f}, {1000, 110});
        engine::GameObject* image = Widget(*main, "Image", {0.5f, 0.44f}, {800, 330});
        dialog->assignObjects.image = image->AddComponent<engine::Image>();
        // Makes the whole picture clickable, with the click sent to the dialog on the root.
        image->AddComponent<engine::Button>()->onClick.AddCall(&root, "ImageClick");
        // Shares the image's anchor, so the waiting text sits in the middle of the picture area.
        // It is left active here; the dialog gets the object to switch it.
        engine::GameObject* loading = Widget(*main, "LoadingAlert", {0.5f, 0.44f}, {300, 80});
        loading->AddComponent<engine::Text>()->SetText("...");
        dialog->assignObjects.loadingAlert = loading;
        Button(*main, root, "CloseButton", "OK", {0.5f, 0.09f}, {260, 80}, "Close");
    });

    resources.RegisterTemplate("EnterCharacterNameDialog", [](engine::GameObject& root) {
        DialogController::AddDialogAnimator(root, Anim::Scale);
        auto* dialog = root.AddComponent<EnterCharacterNameDialog>();
        dialog->dialogOption.animationType = Anim::Scale;
        engine::GameObject* main = DialogFrame(root, {900, 460});
        Label(*main, "Title", 40, {0.5f, 0.85f}, {820, 70}, "FirstSetCharacterInfo/NickName");
        engine::GameObject* field = Widget(*main, "NameInput", {0.5f, 0.55f}, {700, 90});
        field->AddComponent<engine::Image>()->SetColor(engine::Color(1, 1, 1, 1));
        auto* input = field->AddComponent<engine::InputField>();
        // Shows what the player types, so it has no term that could put a translation in its
        // place. At 680 wide in a 700 wide field it leaves 10 on either side.
        engine::Text* text = Label(*field, "Text", 32, {0.5f, 0.5f}, {680, 90});
        text->SetColor(engine::Color(0, 0, 0, 1));
        // Links the field to the label it writes into; the dialog in turn reads the name through
        // `nameIF`.
        input->textComponent = text;
        dialog->nameIF = input;
        Button(*main, root, "OKButton", "OK", {0.3f, 0.16f}, {240, 90}, "OKButtonOnclick");
        Button(*main, root, "CloseButton", "Cancel", {0.7f, 0.16f}, {240, 90}, "Close");
    });
}

}  // namespace game
