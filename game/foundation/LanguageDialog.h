#pragma once
// The first-start language choice ("LenguajeDialog"): a drop-down of language names.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ui/Dropdown.h"
#include "game/foundation/DialogController.h"

namespace game {

class LanguageDialog : public DialogController {
    VEX_COMPONENT(LanguageDialog, DialogController)

public:
    static constexpr const char* kTemplate = "LenguajeDialog";
    static void RegisterOps(engine::OpRegistrar<LanguageDialog>& ops);

    engine::Ref<engine::Dropdown> dropdownLanguage;

    // The confirm button: a language the table knows (a region suffix aside) becomes current;
    // the dialog closes at once either way.
    void SubmitLanguage();
};

}  // namespace game
