#pragma once
// The version check of every login: the client's version against the store version the
// operators publish as title data "Version". A newer published version shows the update prompt
// and tells the login chain, which then stops.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Component.h"
#include "engine/World.h"
#include "game/foundation/Record.h"
#include "game/foundation/Singleton.h"

namespace game {

class VersionController : public Singleton<VersionController> {
    VEX_COMPONENT(VersionController, Singleton<VersionController>)

public:
    static constexpr const char* KEYBASEDATAONSERVER = "Version";

    // Title data "Version".
    struct Version {
        std::string CurrentVersion;
        VEX_RECORD(Version, VEX_FIELD(CurrentVersion, ToString))
    };

    struct Statics {
        // The client's own version; empty: the application version of the build.
        std::string clientVersion;
    };
    static Statics& S() { return StaticsOf<VersionController>(); }

    Version versionOnServer;
    bool hasNewVersion = false;

    // `onComplete` gets true when the published version is newer than the client's. A missing
    // or unreadable entry counts as not newer (logged), so the login goes on.
    void CheckVersion(std::function<void(bool)> onComplete = nullptr, std::function<void()> onFail = nullptr);

    // Whether `published` is newer than `client`: the first three dot-separated decimal parts
    // compared as numbers, a missing part counting as 0. None when a part that the comparison
    // needs is not a decimal integer.
    static std::optional<bool> IsNewer(std::string_view published, std::string_view client);

    // The client version in force (the setting, else the build's).
    static std::string ClientVersion();

private:
    void Apply(const std::string& text, const std::function<void(bool)>& onComplete);
    void Finish(bool newer, const std::function<void(bool)>& onComplete);
};

}  // namespace game
