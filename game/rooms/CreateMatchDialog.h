#pragma once
// The form before a room is created: a password (a private room) and a player limit.
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "game/foundation/DialogController.h"

namespace game {

class CreateMatchDialog : public DialogController {
    VEX_COMPONENT(CreateMatchDialog, DialogController)

public:
    static constexpr const char* kName = "CreateMatchDialog";

    struct AssignObjects {
        engine::Ref<engine::Text> gameMode;
        engine::Ref<engine::Text> map;
        engine::Ref<engine::InputField> password;
        engine::Ref<engine::InputField> maxPlayers;
    };

    static void RegisterOps(engine::OpRegistrar<CreateMatchDialog>& ops);

    AssignObjects assignObjects;
    int currentMaxPlayers = 10;

    void OnShowDialog() override;
    void IncreaseMaxPlayers();
    void DescreaseMaxPlayers();
    void MaxPlayerInputChanged();
    void Create();

    // 2 to the configured maximum; the maximum is tested first.
    static int Clamp(int value);

private:
    void Show(int value);
};

}  // namespace game
