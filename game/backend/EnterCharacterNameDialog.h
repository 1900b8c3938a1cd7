#pragma once
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/World.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "game/foundation/DialogController.h"
#include "game/foundation/Singleton.h"

namespace game {

// Sets a display name from an input field; no screen of the login opens it.
class EnterCharacterNameDialog : public DialogController {
    VEX_COMPONENT(EnterCharacterNameDialog, DialogController)

public:
    static void RegisterOps(engine::OpRegistrar<EnterCharacterNameDialog>& ops);

    engine::Ref<engine::InputField> nameIF;

    void OnStart() override;
    // Sends the name (checked as in the first-time setup); the dialog stays open.
    void OKButtonOnclick();
};

}  // namespace game
