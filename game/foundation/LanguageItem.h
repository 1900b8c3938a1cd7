/*
 * Declares a row of the language list, which keeps its own name and code so that it can be
 * refreshed without the list.
 */
#pragma once
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/ui/Graphic.h"
#include "game/foundation/DialogController.h"

namespace game {

class LanguageItem : public engine::Component {
    VEX_COMPONENT(LanguageItem, engine::Component)

public:
    static void RegisterOps(engine::OpRegistrar<LanguageItem>& ops);

    // Set checks each of these before use, so a row may lack some.
    struct AssignObjects {
        engine::Ref<engine::Image> flag;
        engine::Ref<engine::Text> name;
        engine::Ref<engine::GameObject> tickIcon;
    };
    AssignObjects assignObjects;
    std::string languageName;
    std::string languageCode;
    // Holds the state at the last Set.
    bool isCurrentLanguage = false;

    void Set(const std::string& languageName, const std::string& languageCode);
    void OnClick();
};

}  // namespace game
