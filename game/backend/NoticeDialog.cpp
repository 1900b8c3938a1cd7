/*
 * Fills the notice window from its parameters, fetches the picture in the background and opens the
 * access link when the picture is clicked. Each showing resets three visibility flags, and
 * ShowWidgets copies those flags to the widgets after every change. The download number ties an
 * answer to the showing that asked for it.
 */
#include "game/backend/NoticeDialog.h"

#include "engine/Engine.h"
#include "engine/web/WebClient.h"
#include "game/backend/NoticeDataController.h"
#include "game/foundation/Master.h"

namespace game {

namespace {

// An empty string counts as blank too, since the search finds nothing in it.
bool Blank(const std::string& s) { return s.find_first_not_of(" \t\r\n") == std::string::npos; }

// PNG or JPEG, the forms the operators publish.
bool LooksLikeImage(std::string_view b) {
    return (b.size() > 8 && b.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8)) ||
           (b.size() > 3 && b.substr(0, 3) == std::string_view("\xff\xd8\xff", 3));
}

}  // namespace

void NoticeDialog::RegisterOps(engine::OpRegistrar<NoticeDialog>& ops) {
    ops.Add("ImageClick", &NoticeDialog::ImageClick);
}

void NoticeDialog::OnShowDialog(const std::vector<std::string>& parameters) {
    loadingAlertShown = false;
    imageShown = false;
    contentShown = false;
    // Raised before a download starts, so an answer still on its way for an earlier notice no
    // longer matches and is dropped, even when this notice has no image.
    ++download;
    if (parameters.size() > 0) content = parameters[0];
    if (parameters.size() > 1) imageLink = parameters[1];
    if (parameters.size() > 2) accessLink = parameters[2];
    if (!Blank(content)) {
        contentText = content;
        contentShown = true;
    }
    if (!Blank(imageLink)) DownloadAndSetImage(imageLink);
    ShowWidgets();
}

void NoticeDialog::ShowWidgets() {
    if (engine::Text* text = assignObjects.content.Get()) {
        text->SetText(contentShown ? contentText : std::string());
        text->GetGameObject().SetActive(contentShown);
    }
    if (engine::Image* image = assignObjects.image.Get()) image->GetGameObject().SetActive(imageShown);
    if (engine::GameObject* loading = assignObjects.loadingAlert.Get()) loading->SetActive(loadingAlertShown);
}

// The loading alert is raised only once the link has passed the check; a refused link leaves the
// text showing and starts nothing.
void NoticeDialog::DownloadAndSetImage(const std::string& url) {
    if (!NoticeDataController::IsWebLink(url)) {
        GetWorld().GetLog().Warning("NoticeDialog: the image link is not a web address");
        return;
    }
    loadingAlertShown = true;
    ShowWidgets();
    auto req = GetWorld().Service<engine::web::WebClient>().Get(url);
    engine::Ref<NoticeDialog> self(this);
    int mine = download;
    // The request holds this callback, so a strong pointer captured here would keep the request
    // alive through itself.
    std::weak_ptr<engine::web::WebRequest> weak = req;
    req->OnCompleted([self, weak, mine] {
        NoticeDialog* me = self.Get();
        auto r = weak.lock();
        if (!me || !r || me->download != mine) return;
        me->loadingAlertShown = false;
        if (r->IsError() || !LooksLikeImage(r->Text())) {
            // No broken image: the notice shows its text alone.
            me->GetWorld().GetLog().Warning("NoticeDialog: the notice image could not be loaded");
            me->imageShown = false;
            me->ShowWidgets();
            return;
        }
        me->imageBytes = r->Bytes();
        me->imageShown = true;
        me->ShowWidgets();
    });
}

void NoticeDialog::ImageClick() {
    if (!NoticeDataController::IsWebLink(accessLink)) return;
    if (Master::S().openUrl) Master::S().openUrl(accessLink);
}

}  // namespace game
