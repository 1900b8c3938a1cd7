/*
 * Connects the shop to the rest of the game at start-up. Install registers the templates, then
 * stores callbacks in the rewards, character, battle and mini-game code so that these can use VIP
 * data and rewarded videos, and finally registers the login steps that load the shop's records.
 * The callbacks fetch their controller when they run, not when they are installed, so they read
 * the data as it stands at that moment.
 */
#include "game/shop/ShopSetup.h"

#include "engine/World.h"
#include "game/backend/LoginSteps.h"
#include "game/battle/MatchDataController.h"
#include "game/battle/MatchOverDialog.h"
#include "game/character/GemstoneDataController.h"
#include "game/liveops/MiniGamePanel.h"
#include "game/rewards/CongratulationDialog.h"
#include "game/shop/AdsController.h"
#include "game/shop/IAPController.h"
#include "game/shop/TopUpDataController.h"
#include "game/shop/VIPDataController.h"
#include "game/shop/BuffItemItem.h"
#include "game/shop/FirstTopUpPanel.h"
#include "game/shop/GetFreeGemDialog.h"
#include "game/shop/GoldPackItem.h"
#include "game/shop/ItemItem.h"
#include "game/shop/ItemsDialog_1.h"
#include "game/shop/ListCurrenyPackItem.h"
#include "game/shop/ShopDialog.h"
#include "game/shop/TapjoyController.h"
#include "game/shop/TodayPackPanel.h"
#include "game/shop/TopUpDialog.h"
#include "game/shop/VIPDialog.h"

namespace game::shop {

void ShopSetup::RegisterTemplates(engine::Resources& resources) {
    ListCurrenyPackItem::RegisterTemplate(resources);
    GoldPackItem::RegisterTemplate(resources);
    ItemItem::RegisterTemplate(resources);
    BuffItemItem::RegisterTemplate(resources);
    // This dialog creates its rows from the "ItemItem" template, so both registrations must have
    // run before its list is filled.
    ItemsDialog_1::RegisterTemplate(resources);
    ShopDialog::RegisterTemplate(resources);
    TopUpDialog::RegisterTemplate(resources);
    TodayPackPanel::RegisterTemplate(resources);
    FirstTopUpPanel::RegisterTemplate(resources);
    VIPDialog::RegisterTemplate(resources);
    GetFreeGemDialog::RegisterTemplate(resources);
    // The reward rows the panels and the VIP dialog show.
    if (!resources.HasTemplate("RewardItem")) rewards::CongratulationDialog::RegisterTemplates(resources);
}

void ShopSetup::Install(engine::World& world) {
    // Templates are only registered here; their lambdas build objects when a row or dialog is
    // created from them.
    RegisterTemplates(world.GetResources());
    // The congratulation of a VIP level-up shows the player's level, whichever comes first.
    rewards::CongratulationDialog::S().currentVIPLevel = [] { return VIPDataController::Instance()->dataOnServer.CurrentVIP; };
    // A free gemstone chest waits for a rewarded video when the ads setting asks for one.
    character::GemstoneDataController::S().videoToOpenBox = [](std::function<void()> watched,
                                                              std::function<void()> notWatched) {
        auto* ads = AdsController::Instance();
        // With the setting off, the chest is told "watched" straight away and no video is
        // requested.
        if (!ads->baseData.ShowAdsWhenOpenBox) return watched();
        // The video's failure callback receives a string while the chest's takes no argument, so
        // the lambda drops the string.
        ads->ShowRewardedVideo(std::move(watched), [notWatched](const std::string&) { notWatched(); });
    };
    // A VIP level's respawn time holds wherever the match respawns a fighter.
    MatchDataController::S().vipRespawnTime = [] { return VIPDataController::Instance()->PlayerRespawnTime(); };
    // A VIP level's match bonuses on the match-over screen; a missing percent counts 0.
    MatchOverDialog::S().vipBonus = [] {
        auto* vip = VIPDataController::Instance();
        MatchOverDialog::VipBonus b;
        b.hasVIP = vip->hasVIP;
        b.level = vip->dataOnServer.CurrentVIP;
        // Benefits are read by position: entry 0 is the experience percent and entry 1 the gold
        // percent, so their order in the data matters. A list with the single value 5 gives
        // expPercent 5 and leaves goldPercent at its default.
        const auto& benefits = vip->currentVIPData.ListBenefit;
        if (benefits.size() > 0) b.expPercent = benefits[0].Value;
        if (benefits.size() > 1) b.goldPercent = benefits[1].Value;
        return b;
    };
    // The lucky wheel's extra spin is a rewarded video.
    liveops::MiniGamePanel::S().showRewardedVideo = [](std::function<void()> watched,
                                                      std::function<void()> notWatched) {
        // Unlike the gemstone chest, the wheel does not consult ShowAdsWhenOpenBox: each request
        // goes to a video.
        AdsController::Instance()->ShowRewardedVideo(std::move(watched),
                                                     [notWatched](const std::string&) { notWatched(); });
    };
    using Done = std::function<void()>;
    using OnFail = LoginSteps::OnFail;
    // A step only starts its load. It hands both callbacks to the controller, which reports the
    // result through them; the closing string says which records could not be read. The three
    // steps after this one follow the same pattern.
    LoginSteps::Register(world, {"TopUpDataController.GetAndSetData",
                                 [](Done ok, OnFail fail) {
                                     TopUpDataController::Instance()->GetAndSetData(std::move(ok), std::move(fail));
                                 },
                                 true, "\"TopUpBaseData\" or \"TopUpData\" could not be read"});
    LoginSteps::Register(world, {"VIPDataController.GetAndSetData",
                                 [](Done ok, OnFail fail) {
                                     VIPDataController::Instance()->GetAndSetData(std::move(ok), std::move(fail));
                                 },
                                 true, "\"VIPBaseData\" or \"VIPData\" could not be read"});
    LoginSteps::Register(world, {"IAPController.GetAndSetData",
                                 [](Done ok, OnFail fail) {
                                     IAPController::Instance()->GetAndSetData(std::move(ok), std::move(fail));
                                 },
                                 true, "\"IAPBaseData\" could not be read"});
    LoginSteps::Register(world, {"AdsController.GetBaseDataOnServer",
                                 [](Done ok, OnFail fail) {
                                     // The offer wall connects with the ads SDK, so the first
                                     // "Tasks" press finds it connected or connecting.
                                     TapjoyController::Instance();
                                     // Only the ads settings decide the result of this step; it
                                     // gets no callback from the offer wall and does not wait for
                                     // its connection.
                                     AdsController::Instance()->GetBaseDataOnServer(std::move(ok), std::move(fail));
                                 },
                                 true, "\"AdsSetting\" could not be read"});
}

}  // namespace game::shop
