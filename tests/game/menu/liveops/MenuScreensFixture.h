#pragma once
// A signed-in player in the main menu, with the live-ops records loaded from title tables the
// test chooses (the shipped ones when it gives none) and the server clock at a known moment.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/Engine.h"
#include "game/backend/StatsDataController.h"
#include "game/liveops/AchievementDataController.h"
#include "game/liveops/DailyQuestDataController.h"
#include "game/liveops/GiftCenterDataController.h"
#include "game/shop/AdsController.h"
#include "game/shop/TopUpDataController.h"
#include "support/GameFixture.h"

namespace vtest {

struct MenuScreens : ::testing::Test {
    SignedInGame s;
    engine::World::Scope use = s.Use();

    struct Tables {
        std::optional<std::string> quests = std::nullopt, achievements = std::nullopt, gifts = std::nullopt;
    };

    void Enter(const Tables& t, const char* now = "03/10/2026 09:00:00") {
        using namespace game;
        Today(now);
        if (t.quests) GameWorld::SetTitleData("DailyQuestBaseData", *t.quests);
        if (t.achievements) GameWorld::SetTitleData("AchievementBaseData", *t.achievements);
        if (t.gifts) GameWorld::SetTitleData("GiftCenterBaseData", *t.gifts);
        s.LoadRewardOwners();
        s.Load([](auto ok, auto fail) { liveops::DailyQuestDataController::Instance()->GetAndSetData(ok, fail); });
        s.Load([](auto ok, auto fail) { liveops::AchievementDataController::Instance()->GetAndSetData(ok, fail); });
        s.Load([](auto ok, auto fail) { liveops::GiftCenterDataController::Instance()->GetAndSetData(ok, fail); });
        s.Load([](auto ok, auto fail) { shop::AdsController::Instance()->GetBaseDataOnServer(ok, fail); });
        // The tournaments notice of a run's first menu would cover the buttons.
        shop::TopUpDataController::Instance()->MainMenuFirstTime = false;
        s.tw->Scenes().Load("Menu");
        s.tw.StepSeconds(1.5f);
    }
    static void Today(const char* when) { game::StatsDataController::Instance()->serverTime = At(when); }
    // Opens a screen the way the player does, with the menu's button, and lets it open.
    void Open(const std::string& menuButton) {
        ASSERT_TRUE(s.Press("MenuCanvas/" + menuButton)) << menuButton;
        s.tw.StepSeconds(1);
    }
    void Close(const std::string& dialog) {
        ASSERT_TRUE(s.Press("DialogRoot/" + dialog + "/Main/CloseButton")) << dialog;
        s.tw.StepSeconds(1);
    }
    bool Has(const std::string& path) { return s.ui.Find(path) != nullptr; }
};

}  // namespace vtest
