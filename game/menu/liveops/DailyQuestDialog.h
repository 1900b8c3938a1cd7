#pragma once
// The daily quests screen: the day's points with their bar and the four point gift packs, and
// one row per quest. It sits on the content of "DailyQuestsDialog" and on the daily missions
// tab of "AchievementsMisionsDialog", and fills itself whenever it is shown, so a screen opened
// again never offers what another one claimed meanwhile.
#include <array>
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/ui/Ui.h"

namespace game::menu {

class DailyQuestDialog : public engine::Component {
    VEX_COMPONENT(DailyQuestDialog, engine::Component)
public:
    static void RegisterOps(engine::OpRegistrar<DailyQuestDialog>& ops);

    static constexpr const char* kTemplate = "DailyQuestsDialog";
    static constexpr int kSlots = 4;
    // The slot objects are named after the gift packs they open; the number after the first "_"
    // is the slot's, from 1.
    static constexpr const char* kGiftPackNames[kSlots] = {"GiftPack_01", "GiftPack_02", "GiftPack_03",
                                                            "GiftPack_04"};

    struct AssignObjects {
        engine::Ref<engine::Text> currentPoint;
        std::array<engine::Ref<engine::Text>, kSlots> giftPoints;
        std::array<engine::Ref<engine::Image>, kSlots> giftPackIcons;
        engine::Ref<engine::Image> progressPointBar;
        engine::Ref<engine::GameObject> listDailyQuestRoot;
        std::string dailyQuestItem = "DailyQuestItem";
    };

    AssignObjects assignObjects;

    void OnEnable() override { Set(); }

    void Set();
    void SetPointReward();
    void SetQuests();
    // The slot buttons: the slot's gift-pack object.
    void ClaimGiftPackReward(engine::GameObject* giftPack);

    // The slot a gift-pack object's name names (0..3), or -1.
    static int SlotOf(const std::string& giftPackName);

    // Builds the point area and the rows' column under `parent` (the dialog's content or a tab).
    static DailyQuestDialog* Build(engine::GameObject& parent);
    static void RegisterTemplate(engine::Resources& resources);
};

}  // namespace game::menu
