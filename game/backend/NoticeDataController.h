#pragma once
// The operators' notices, title data "Notices", read during the login's loading phase; the
// main menu walks them once after each login.
#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "game/foundation/Record.h"
#include "game/foundation/Singleton.h"

namespace game {

class NoticeDataController : public Singleton<NoticeDataController> {
    VEX_COMPONENT(NoticeDataController, Singleton<NoticeDataController>)

public:
    static constexpr const char* KEYDATAONSERVER = "Notices";

    struct Notice {
        std::string Content;
        std::string ImageLink;
        std::string AccessLink;
        std::string Region;
        bool IsActive = false;
        VEX_RECORD(Notice, VEX_FIELD(Content), VEX_FIELD(ImageLink), VEX_FIELD(AccessLink), VEX_FIELD(Region),
                   VEX_FIELD(IsActive))
    };
    struct Notices {
        std::vector<Notice> listNotice;
        VEX_RECORD(Notices, VEX_FIELD(listNotice))
    };

    static void RegisterOps(engine::OpRegistrar<NoticeDataController>&) {}

    // Reads "Notices" through the gateway's title-data read and always completes: a missing
    // table leaves `notices` as it was (a warning), a malformed one is logged and read as no
    // notices. `onFail` is never called.
    void GetBaseDataOnServer(std::function<void()> onComplete, std::function<void(const std::string&)> onFail);

    // Only http(s) addresses are downloaded or opened.
    static bool IsWebLink(const std::string& url);

    Notices notices;
};

}  // namespace game
