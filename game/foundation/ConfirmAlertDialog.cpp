#include "game/foundation/ConfirmAlertDialog.h"

#include "engine/ui/Graphic.h"
#include "game/foundation/Extension.h"

namespace game {

namespace {

// Upper case in the fixed culture the game formats with: ASCII letters only, so multi-byte
// characters pass unchanged.
std::string UpperCase(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

}  // namespace

void ConfirmAlertDialog::RegisterOps(engine::OpRegistrar<ConfirmAlertDialog>& ops) {
    ops.Add("YesButtonOnClick", &ConfirmAlertDialog::YesButtonOnClick);
    ops.Add("NoButtonOnClick", &ConfirmAlertDialog::NoButtonOnClick);
}

void ConfirmAlertDialog::Set(const std::string& title, const std::string& content, bool showYesButton,
                             bool showNoButton, std::function<void()> onYes, std::function<void()> onNo,
                             const std::string& yesButtonText, const std::string& noButtonText) {
    Extension::SetText(assignObjects.title.Get(), UpperCase(title));
    Extension::SetText(assignObjects.content.Get(), content);
    Extension::SetText(assignObjects.yesButtonText.Get(), yesButtonText);
    Extension::SetText(assignObjects.noButtonText.Get(), noButtonText);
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
