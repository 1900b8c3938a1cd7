#pragma once
// The panel that opens a battle match: the match ID and the fighters already present in two
// columns, with the 3-2-1 count of the match controller, topped up with empty places to half
// the room each.
#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class Animator;
class GameObject;
class Text;
}  // namespace engine

namespace game {

class ListPlayerInMatchOverItem;

class ReadyDialog : public engine::Component {
    VEX_COMPONENT(ReadyDialog, engine::Component)

public:
    static constexpr float kCloseDelay = 0.5f;
    static constexpr float kClipSeconds = 0.3f;
    static constexpr const char* kShowState = "ShowReadyDialog";
    static constexpr const char* kCloseState = "CloseReadyDialog";
    static constexpr const char* kCountState = "Alert";
    struct AssignObjects {
        engine::Ref<engine::GameObject> root;  // what opens and closes
        engine::Ref<engine::Text> matchID, timeRemaining;
        engine::Ref<engine::Animator> timeRemainingAnimator;  // beats the count
        engine::Ref<engine::GameObject> listPlayerLeftRoot, listPlayerRightRoot;
    };
    static void RegisterOps(engine::OpRegistrar<ReadyDialog>& ops);
    static ReadyDialog* Build(engine::GameObject& canvas);
    static ReadyDialog* Instance();
    bool IsShown() const;

    AssignObjects assignObjects;
    std::function<void()> onCloseComplete;

    // Fills the match ID and both columns.
    void Set();
    void Show(std::function<void()> onClose);
    void Close();
    void Update() override;

    // Per column (1 left, 2 right), top first: the row's fighter ID, or empty for an empty place.
    std::vector<std::string> Column(int side) const;

private:
    bool counting = false;
};

}  // namespace game
