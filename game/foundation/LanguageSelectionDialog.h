#pragma once
// The list of every language with flags and a tick on the current one. A tap applies at once;
// OK keeps it (and rebuilds the menu in it); any other close puts the old language back.
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/ui/Graphic.h"
#include "game/foundation/DialogController.h"

namespace game {

class LanguageSelectionDialog : public DialogController {
    VEX_COMPONENT(LanguageSelectionDialog, DialogController)

public:
    static constexpr const char* kTemplate = "LanguageSelectionDialog";
    static void RegisterOps(engine::OpRegistrar<LanguageSelectionDialog>& ops);

    engine::Ref<engine::GameObject> listLanguageRoot;
    std::string currentLanguageName;
    std::string currentLanguageCode;
    std::string pf_languageItem = "LanguageItem";  // the row template
    std::string languageBeforeChanged;

    void OnShowDialog() override;
    void OnCloseComplete() override;
    void Set();
    void OKButtonOnClick();
    void CloseThis();

private:
    void RestoreLanguage();
    bool keepChoice = false;
};

// Registers "LenguajeDialog", "LanguageSelectionDialog" and the row "LanguageItem".
void RegisterLanguageTemplates(engine::Resources& resources);

}  // namespace game
