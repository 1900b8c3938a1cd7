#pragma once
// The form to join a room by its number, with its password.
#include "engine/ui/InputField.h"
#include "game/foundation/DialogController.h"

namespace game {

class JoinMatchDialog : public DialogController {
    VEX_COMPONENT(JoinMatchDialog, DialogController)

public:
    static constexpr const char* kName = "JoinMatchDialog";
    static constexpr engine::Color kInvalidColor{1.0f, 193.0f / 255.0f, 193.0f / 255.0f, 1.0f};

    struct AssignObjects {
        engine::Ref<engine::InputField> matchID;
        engine::Ref<engine::InputField> password;
    };

    static void RegisterOps(engine::OpRegistrar<JoinMatchDialog>& ops);

    AssignObjects assignObjects;

    void OnMatchIDInputTextChanged();
    void Join();
};

}  // namespace game
