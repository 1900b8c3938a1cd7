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
                                               std::function<void(const std::string&)> onFail) {
    engine::Ref<NoticeDataController> self(this);
    auto fail = [this, self, onFail](const std::string& why) {
        if (!self.Get()) return;
        GetWorld().GetLog().Error(std::string("NoticeDataController: title data \"") + KEYDATAONSERVER + "\" " + why);
        if (onFail) onFail(why);
    };
    auto read = Master::S().getTitleData;
    if (!read) {
        fail("cannot be read: no title-data source");
        return;
    }
    read(
        KEYDATAONSERVER,
        [self, fail, onComplete](const std::string& text) {
            NoticeDataController* me = self.Get();
            if (!me) return;
            std::string error;
            std::optional<Json> json = ParseJson(text, &error);
            std::optional<Notices> parsed = json ? FromJson<Notices>(*json, &error) : std::nullopt;
            if (!parsed) {
                fail("is malformed: " + error);
                return;
            }
            me->notices = std::move(*parsed);
            if (onComplete) onComplete();
        },
        [fail](const std::string& error) { fail("is missing: " + error); });
}

}  // namespace game
