/*
 * Fetches the published version record, compares it with the client's version and reports the
 * result through one callback. CheckVersion starts the read; Apply parses the text, runs IsNewer
 * and opens the update prompt if needed. While the controller is alive, both the success and the
 * failure path end in Finish, which stores the result and calls back.
 */
#include "game/foundation/VersionController.h"

#include <charconv>
#include <vector>

#include "engine/Engine.h"
#include "game/foundation/DialogController.h"
#include "game/foundation/Extension.h"
#include "game/foundation/Master.h"
#include "platform/i18n/Localization.h"

namespace game {

namespace {



// The term in the player's language.
std::string Term(const std::string& key) { return engine::CurrentWorld().Service<platform::Localization>().GetTerm(key); }

// Returns views into `text`, which must outlive them. Empty parts are kept: "1.2." gives "1", "2"
// and "", and an empty text gives one empty part.
std::vector<std::string_view> SplitParts(std::string_view text) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        size_t dot = text.find('.', start);
        parts.push_back(text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return parts;
}

// Part `index` as a number: 0 when the version has fewer parts, none when it is not a plain
// decimal integer.
std::optional<long long> PartAt(const std::vector<std::string_view>& parts, size_t index) {
    if (index >= parts.size()) return 0;
    std::string_view p = parts[index];
    if (p.empty()) return std::nullopt;
    // Rejects a sign here, since from_chars would accept "-1".
    for (char c : p)
        if (c < '0' || c > '9') return std::nullopt;
    long long value = 0;
    auto [end, ec] = std::from_chars(p.data(), p.data() + p.size(), value);
    // Digits too large for long long also end here, as from_chars reports them out of range.
    if (ec != std::errc() || end != p.data() + p.size()) return std::nullopt;
    return value;
}

}  // namespace

// The first differing part decides, as a number: "1.10.0" is newer than "1.9.5" because 10 > 9.
// "1.2" against "1.2.0" is equal, so false. "2.x" against "1.0" is true, as "x" is never reached.
std::optional<bool> VersionController::IsNewer(std::string_view published, std::string_view client) {
    auto pub = SplitParts(published);
    auto own = SplitParts(client);
    // Parts are read only as far as the comparison needs them; the fourth is never read.
    for (size_t i = 0; i < 3; ++i) {
        auto a = PartAt(pub, i);
        auto b = PartAt(own, i);
        if (!a || !b) return std::nullopt;
        if (*a != *b) return *a > *b;
    }
    return false;
}

std::string VersionController::ClientVersion() {
    const std::string& setting = S().clientVersion;
    if (!setting.empty()) return setting;
    return VEXMORA_VERSION;
}

void VersionController::CheckVersion(std::function<void(bool)> onComplete, std::function<void()> onFail) {
    (void)onFail;  // a missing entry no longer stops the login: it reads as "not newer"
    // The reply may come after this controller is gone; the reference then gives null and
    // `onComplete` is not called.
    engine::Ref<VersionController> self(this);
    Master::ReadTitleData(
        KEYBASEDATAONSERVER,
        [self, onComplete](const std::string& text) {
            if (auto* me = self.Get()) me->Apply(text, onComplete);
        },
        [self, onComplete](const std::string&) {
            auto* me = self.Get();
            if (!me) return;
            me->GetWorld().GetLog().Warning("Version: no published version; the client counts as up to date");
            me->Finish(false, onComplete);
        });
}

void VersionController::Apply(const std::string& text, const std::function<void(bool)>& onComplete) {
    std::string error;
    auto record = Extension::DeserializeObject<Version>(text, &error);
    if (!record) {
        GetWorld().GetLog().Error("Version: the published record cannot be read (" + error +
                                  "); the client counts as up to date");
        // Clears a version kept from an earlier check, so it can't pass for the current one.
        versionOnServer = Version{};
        Finish(false, onComplete);
        return;
    }
    versionOnServer = *record;
    std::string client = ClientVersion();
    std::optional<bool> newer = IsNewer(versionOnServer.CurrentVersion, client);
    // An empty CurrentVersion ends here too: its single part is empty and gives no number.
    if (!newer) {
        GetWorld().GetLog().Error("Version: cannot compare the published version \"" + versionOnServer.CurrentVersion +
                                  "\" with the client version \"" + client + "\"; the client counts as up to date");
        Finish(false, onComplete);
        return;
    }
    // The prompt is opened before Finish, so it is already requested when the caller learns of the
    // newer version.
    if (*newer) {
        DialogController::ShowConfirmAlertDialog(
            Term("AlertDialog/New version"), Term("AlertDialog/New version content"), true,
            false, [] { Master::Instance()->GoToGameOnStore(); }, nullptr, "OK", "No");
    }
    Finish(*newer, onComplete);
}

// The flag is set before the callback, so code run from it reads the current result in
// `hasNewVersion`.
void VersionController::Finish(bool newer, const std::function<void(bool)>& onComplete) {
    hasNewVersion = newer;
    if (onComplete) onComplete(newer);
}

}  // namespace game
