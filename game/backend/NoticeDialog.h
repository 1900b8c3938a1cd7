#pragma once
// Shows one notice: its text, an image downloaded from a link, and a click on the image that
// opens another link. Stands on its own object until the dialog layer's base is available;
// the downloaded image is kept as its bytes for the image widget.
#include <string>
#include <vector>

#include "engine/Engine.h"

namespace game {

class NoticeDialog : public engine::Component {
    VEX_COMPONENT(NoticeDialog, engine::Component)

public:
    static void RegisterOps(engine::OpRegistrar<NoticeDialog>& ops);

    // Parameters in the order content, image link, access link; missing ones keep the fields.
    void OnShowDialog(const std::vector<std::string>& parameters);
    void DownloadAndSetImage(const std::string& url);
    void ImageClick();

    // What the player sees.
    bool contentShown = false;
    bool imageShown = false;
    bool loadingAlertShown = false;
    std::string contentText;
    std::string imageBytes;

    std::string content;
    std::string imageLink;
    std::string accessLink;

private:
    int download = 0;  // a newer notice drops the older image's answer
};

}  // namespace game
