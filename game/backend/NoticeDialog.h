#pragma once
// Shows one notice: its text, an image downloaded from a link, and a click on the image that
// opens another link. A dialog shown by name ("NoticeDialog") with the parameters content,
// image link and access link; the downloaded image is kept as its bytes for the image widget.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/ui/Graphic.h"
#include "game/foundation/DialogController.h"

namespace game {

class NoticeDialog : public DialogController {
    VEX_COMPONENT(NoticeDialog, DialogController)

public:
    static void RegisterOps(engine::OpRegistrar<NoticeDialog>& ops);

    struct AssignObjects {
        engine::Ref<engine::Text> content;
        engine::Ref<engine::Image> image;
        engine::Ref<engine::GameObject> loadingAlert;
    };
    AssignObjects assignObjects;

    // The dialog's parameters, as below.
    void OnShowDialog() override { OnShowDialog(parameters); }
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
    // Puts the flags above on the widgets.
    void ShowWidgets();
    int download = 0;  // a newer notice drops the older image's answer
};

}  // namespace game
