#include "game/foundation/ConfirmAlertDialog.h"

#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/ui/Graphic.h"
#include "game/foundation/Extension.h"
#include "game/foundation/TextCase.h"
#include "platform/i18n/Localization.h"

namespace game {

namespace {

// A button's text: a term key is shown in the current language (and follows a switch), any
// other text as given.
void SetButtonText(engine::GameObject* go, const std::string& text) {
    if (!go) return;
    auto* localize = go->GetComponent<platform::Localize>();
    if (go->GetWorld().Service<platform::Localization>().HasTerm(text)) {
        if (!localize) localize = go->AddComponent<platform::Localize>();
        localize->SetTerm(text);
        return;
    }
    if (localize) localize->term.clear();
    Extension::SetText(go, text);
}

}  // namespace

void ConfirmAlertDialog::RegisterOps(engine::OpRegistrar<ConfirmAlertDialog>& ops) {
    ops.Add("YesButtonOnClick", &ConfirmAlertDialog::YesButtonOnClick);
    ops.Add("NoButtonOnClick", &ConfirmAlertDialog::NoButtonOnClick);
}

void ConfirmAlertDialog::Set(const std::string& title, const std::string& content, bool showYesButton,
                             bool showNoButton, std::function<void()> onYes, std::function<void()> onNo,
                             const std::string& yesButtonText, const std::string& noButtonText) {
    // Titles read in capitals in every language, so the mapping is Unicode's, not ASCII's.
    Extension::SetText(assignObjects.title.Get(), TextCase::Upper(title));
    Extension::SetText(assignObjects.content.Get(), content);
    SetButtonText(assignObjects.yesButtonText.Get(), yesButtonText);
    SetButtonText(assignObjects.noButtonText.Get(), noButtonText);
    onClickYesButton = std::move(onYes);
    onClickNoButton = std::move(onNo);
    if (auto* b = assignObjects.yesButton.Get()) b->SetActive(showYesButton);
    if (auto* b = assignObjects.noButton.Get()) b->SetActive(showNoButton);
}

void ConfirmAlertDialog::Press(const std::function<void()>& callback) {
    int shown = ShowCount();
    engine::Ref<ConfirmAlertDialog> self(this);
    if (callback) {
        auto fn = callback;  // the callback may set new ones
        fn();
    }
    // A callback that showed another confirm alert reused this one: leave it open.
    if (self && ShowCount() == shown) Close();
}

void ConfirmAlertDialog::YesButtonOnClick() { Press(onClickYesButton); }
void ConfirmAlertDialog::NoButtonOnClick() { Press(onClickNoButton); }

}  // namespace game
