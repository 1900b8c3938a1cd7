#pragma once
// The tutorials the player has finished (player data "TutorialData"). This is the data half of
// the tutorial: loading at login, saving, and the done list; the overlays come with the screens.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/foundation/OnFail.h"
#include "game/foundation/Record.h"
#include "game/foundation/Singleton.h"

namespace game::liveops {

class TutorialDataController : public Singleton<TutorialDataController> {
    VEX_COMPONENT(TutorialDataController, Singleton<TutorialDataController>)
public:
    using Action = std::function<void()>;
    static void RegisterOps(engine::OpRegistrar<TutorialDataController>&) {}

    static constexpr const char* KEYDATAONSERVER = "TutorialData";

    enum class TutorialID {
        None = 0,
        Tutorial_MoveCharacter = 1,
        Tutorial_Attack = 2,
        Tutorial_YourCharacter = 3,
        Tutorial_MoveCharacterToTheLocation = 4,
        Tutorial_AttackTarget = 5,
        Tutorial_PickItem = 6,
        Tutorial_UsingItem = 7,
        Tutorial_ChangeDefaultWeapon = 8,
        Tutorial_SecondWeaponAttackTarget = 9,
        Tutorial_WeaponSelection = 10,
        Tutorial_SelectWeapon = 11,
        Tutorial_SelectWeapon_OK = 12,
        Tutorial_ChangedGunAttackTarget = 13,
        Tutorial_Training = 14,
    };
    // The member's name, as the record stores it; ParseID is its inverse (none for other text).
    static const char* Name(TutorialID id);
    static std::optional<TutorialID> ParseID(const std::string& name);

    struct DataOnServer {
        std::vector<std::string> ListTutorialDone;  // member names, each at most once
        VEX_RECORD(DataOnServer, VEX_FIELD(ListTutorialDone))
    };

    // Reads the record from the login cache. A new player (no record) gets the default record
    // saved, and the call completes once that write succeeded; any other failure, or a record
    // that does not read as one, fails.
    void GetDataOnServer(Action onComplete = nullptr, OnFail onFail = nullptr);
    // Writes the whole record.
    void SaveDataOnServer(Action onComplete = nullptr, OnFail onFail = nullptr);
    bool IsTutorialDone(TutorialID id) const;
    // Marks `id` done and saves; a failed save keeps it in memory for the next one.
    void DoneTutorial(TutorialID id);

    DataOnServer dataOnServer;
    // The stored record has been read (or found missing): saves may replace it.
    bool dataRead = false;
};

}  // namespace game::liveops
