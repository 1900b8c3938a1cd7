#pragma once
// The settings of a running match: the match's facts, the music and sound switches, and quitting
// the match (leaves the room and goes back to the menu). The match goes on while it is open.
#include <string>

#include "engine/Object.h"
#include "game/foundation/DialogController.h"

namespace engine {
class GameObject;
class Resources;
class Text;
}  // namespace engine

namespace game {

class SettingsInMatchDialog : public DialogController {
    VEX_COMPONENT(SettingsInMatchDialog, DialogController)

public:
    static constexpr const char* kTemplate = "SettingsInMatchDialog";
    struct MatchInfo {
        engine::Ref<engine::GameObject> root;
        engine::Ref<engine::Text> matchID, gameMode, players;
    };
    struct ZombieMatchInfo {
        engine::Ref<engine::GameObject> root;
        engine::Ref<engine::Text> map, players;
    };
    struct AssignObjects {
        MatchInfo matchInfo;
        ZombieMatchInfo zombieMatchInfo;
        engine::Ref<engine::GameObject> musicOnIcon, musicOffIcon, soundOnIcon, soundOffIcon;
    };
    static void RegisterOps(engine::OpRegistrar<SettingsInMatchDialog>& ops);
    static void RegisterTemplates(engine::Resources& resources);

    AssignObjects assignObjects;

    void OnShowDialog() override { Set(); }
    void Set();
    void SetMusicSound();
    void ToggleMusic();
    void ToggleSound();
    void QuitMatch();
    void ResumeMatch() { Close(); }
    // What "Yes" on the quit question does.
    static void LeaveMatch();
};

}  // namespace game
