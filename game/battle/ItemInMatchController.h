#pragma once
// A match item in a fighter's hand or in flight: it learns its holder and identifier when
// held, and `Throw` flies it along 15 points of an arc 3 units above the middle of its way,
// 0.8 units a frame; its kinds act when the flight ends.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "game/economy/ItemDataController.h"

namespace game {

class CharacterControllerInMatch;

class ItemInMatchController : public engine::Component {
    VEX_COMPONENT(ItemInMatchController, engine::Component)

public:
    struct ForThrowableItem {
        bool isThrow = false;
        std::vector<engine::Vec3> throwMovementPoints;
        int currentPointIndex = 0;
        std::function<void()> onCompleteMoveToPosition;
    };
    static constexpr int kPoints = 15;
    static constexpr float kStepPerFrame = 0.8f;

    std::string itemID;
    engine::Ref<CharacterControllerInMatch> player;
    // Copied from the thrower when it throws, so the item still knows who threw it after the
    // thrower is gone.
    std::string playerID;
    int playerTeam = 0;
    bool thrownByOwnPlayer = false;
    std::shared_ptr<economy::ItemDataController::ItemData> data;
    ForThrowableItem forThrowableItem;

    void Awake() override { OnAwake(); }
    void Start() override;
    void Update() override;

    virtual void OnAwake() {}
    virtual void OnStart() {}
    virtual void OnUpdate() {}
    virtual void Throw(engine::Vec3 position);

    // The arc from `start` to `arrival`: 15 points, the last the arrival.
    static std::vector<engine::Vec3> GetParabolicMovementPoints(const engine::Vec3& start, const engine::Vec3& arrival);
    // The item's first parameter: its record's, else the catalogue's entry of that ID.
    float FirstParameter() const;
};

}  // namespace game
