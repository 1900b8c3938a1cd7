/*
 * Applies the language picked in the drop-down by its option text, then closes the dialog.
 */
#include "game/foundation/LanguageDialog.h"

#include "engine/Engine.h"
#include "platform/i18n/Localization.h"

namespace game {

void LanguageDialog::RegisterOps(engine::OpRegistrar<LanguageDialog>& ops) {
    ops.Add("SubmitLanguage", &LanguageDialog::SubmitLanguage);
}

void LanguageDialog::SubmitLanguage() {
    if (engine::Dropdown* d = dropdownLanguage.Get()) {
        int v = d->Value();
        // This also covers a drop-down without options: a value of 0 against 0 options fails the
        // second test, so nothing is read.
        if (v >= 0 && v < int(d->options.size())) {
            const std::string& name = d->options[size_t(v)].text;
            auto& loc = GetWorld().Service<platform::Localization>();
            if (loc.HasLanguage(name, true)) loc.SetCurrentLanguage(name);  // a region suffix aside
        }
    }
    CloseImmediately();
}

}  // namespace game
