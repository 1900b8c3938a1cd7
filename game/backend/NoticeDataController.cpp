#include "game/backend/NoticeDataController.h"

#include "engine/Engine.h"
#include "game/foundation/Master.h"

namespace game {

bool NoticeDataController::IsWebLink(const std::string& url) {
    auto starts = [&](const char* p) {
        std::string prefix = p;
        if (url.size() <= prefix.size()) return false;
        for (size_t i = 0; i < prefix.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
        return true;
    };
    return starts("https://") || starts("http://");
}

void NoticeDataController::GetBaseDataOnServer(std::function<void()> onComplete,
                                               std::function<void(const std::string&)>) {
    // The notices are optional: the login goes on whatever the table holds.
    engine::Ref<NoticeDataController> self(this);
    auto line = std::string("NoticeDataController: title data \"") + KEYDATAONSERVER + "\" ";
    auto missing = [this, self, line, onComplete](const std::string& why) {
        if (!self.Get()) return;
        // Until the operators publish notices there are none to show; the list stays as it was.
        GetWorld().GetLog().Warning(line + why);
        if (onComplete) onComplete();
    };
    auto read = Master::S().getTitleData;
    if (!read) {
        missing("cannot be read: no title-data source");
        return;
    }
    read(
        KEYDATAONSERVER,
        [self, line, onComplete](const std::string& text) {
            NoticeDataController* me = self.Get();
            if (!me) return;
            std::string error;
            std::optional<Json> json = ParseJson(text, &error);
            std::optional<Notices> parsed = json ? FromJson<Notices>(*json, &error) : std::nullopt;
            if (parsed) {
                me->notices = std::move(*parsed);
            } else {
                // A damaged table shows nothing rather than half of what the operators meant.
                me->GetWorld().GetLog().Error(line + "is malformed: " + error);
                me->notices = Notices{};
            }
            if (onComplete) onComplete();
        },
        [missing](const std::string& error) { missing("is missing: " + error); });
}

}  // namespace game
