#pragma once
// The battle dialog: the game modes, a sliding strip of maps, the energy a match costs and the
// three ways into a match. Its choice is written through to the match statics at once.
#include <string>
#include <vector>

#include "engine/ui/Graphic.h"
#include "game/battle/MatchController.h"
#include "game/foundation/DialogController.h"

namespace game {

class ListGameModeItem;
class ListMapItem;

class GoToBattleDialog : public DialogController {
    VEX_COMPONENT(GoToBattleDialog, DialogController)

public:
    static constexpr const char* kName = "GoToBattleDialog";
    static constexpr float kFirstListMapGridPositionX = 592.5603f;
    static constexpr float kSlideSpeed = 1000;  // units a second
    static constexpr float kMapSpacing = 300;

    static void RegisterOps(engine::OpRegistrar<GoToBattleDialog>& ops);

    engine::Ref<engine::GameObject> listGameModeRoot;
    engine::Ref<engine::GameObject> listMapRoot;
    engine::Ref<engine::Text> txtEnergyRequire;
    float newListMapGridPositionX = kFirstListMapGridPositionX;
    bool selectChanged = false;
    float firstListMapGridPositionX = kFirstListMapGridPositionX;
    std::vector<engine::Ref<ListGameModeItem>> listGameModeItem;
    std::vector<engine::Ref<ListMapItem>> listMapItems;
    engine::Ref<ListMapItem> currentSelectedMapItem;
    int currentSelectedMapItemIndex = 0;
    std::string currentMapID;
    MatchController::GameMode currentGameMode = MatchController::GameMode::Random;

    void OnStart() override;
    void OnShowDialog() override;
    void OnUpdate() override;

    void SetListGameMode();
    void SetSelectedGameMode(const std::string& gameModeID);
    void SetListMap();
    void SetSelectedMap(int mapIndex);
    void SetSelectedMap(const std::string& mapID);
    ListMapItem* GetMapItemByID(const std::string& mapID);
    int GetMapItemIndex(const std::string& mapID);
    void NextMap();
    void PrevMap();
    void QuickMatchButtonOnClick();
    void CreateMatch();
    void JoinMatch();

    // Energy for a match; without it the energy refill opens instead (false).
    static bool CheckEnergy();

private:
    const engine::Template* modeTemplate = nullptr;
    const engine::Template* mapTemplate = nullptr;
};

}  // namespace game
