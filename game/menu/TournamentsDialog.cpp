/*
 * Builds the tournaments notice as a dialog template and opens the tournaments link in the system
 * browser. The buttons name their operations as strings, "OnInfo" being the one registered in the
 * header. The link opener is static, so the main menu's own button can use it with no dialog on
 * screen.
 */
#include "game/menu/TournamentsDialog.h"

#include "engine/Engine.h"
#include "game/foundation/Master.h"
#include "game/shop/ShopUi.h"

namespace game::menu {

void TournamentsDialog::OnInfo() { OpenTournamentsPage(); }

void TournamentsDialog::OpenTournamentsPage() {
    const std::string& url = Master::Instance()->gameInfo.linkWebsiteTournaments;
    engine::Log& log = engine::CurrentWorld().GetLog();
    // The link comes from title data: only a web page over https opens.
    if (url.rfind("https://", 0) != 0) {
        // rfind from position 0 can match just at the start, so an empty link is refused here too.
        log.Error("TournamentsDialog: refused to open the tournaments link \"" + url + "\"");
        return;
    }
    // Without an openUrl hook the link is only logged.
    if (Master::S().openUrl) Master::S().openUrl(url);
    else log.Info("TournamentsDialog: open " + url);
}

void TournamentsDialog::RegisterTemplate(engine::Resources& resources) {
    resources.RegisterTemplate("TournamentsDialog", [](engine::GameObject& root) {
        AddDialogAnimator(root, DialogOption::AnimationType::Scale);
        auto* dialog = root.AddComponent<TournamentsDialog>();
        dialog->dialogOption.animationType = DialogOption::AnimationType::Scale;
        engine::GameObject* main = shop::AddDialogFrame(root, {760, 420});
        shop::AddTermText(*main, "Title", 38, {700, 60}, {0, 150}, "Menu/Tournaments");
        shop::AddTermText(*main, "Content", 28, {680, 140}, {0, 30}, "Menu/TournamentsContent");
        shop::AddButton(*main, root, "InfoButton", "Menu/TournamentsInfo", "OnInfo", {300, 80}, {0, -130});
        shop::AddButton(*main, root, "CloseButton", "X", "Close", {70, 70}, {340, 170});
    });
}

}  // namespace game::menu
