/*
 * Fetches a published list of bundles, sorts it into a load queue and a download queue, and works
 * through both one bundle at a time. Check builds the queues, Next starts a routine for the next
 * entry, and that routine advances its index and calls Next again until both queues are spent and
 * onComplete runs. Raising checkRun makes load and download routines of an earlier check stop
 * after their waits. Loaded bundles go into a table that GetAssetBundle reads, and into a second
 * one that outlives the check so a later check can reuse them.
 */
#include "game/foundation/AssetBundleManager.h"

#include <cstdio>

#include "engine/Engine.h"
#include "engine/bundles/Bundles.h"
#include "engine/ui/Graphic.h"
#include "game/foundation/DialogController.h"
#include "game/foundation/Extension.h"
#include "game/foundation/Master.h"
#include "platform/i18n/Localization.h"

namespace game {

namespace {



// The term in the player's language.
std::string Term(const std::string& key) { return engine::CurrentWorld().Service<platform::Localization>().GetTerm(key); }

std::string ShortNumber(float v) {
    char buf[32];
    // Seven significant digits without trailing zeros: 12.5 prints as "12.5", but 12345678 prints
    // as "1.234568e+07".
    std::snprintf(buf, sizeof buf, "%.7g", double(v));
    return buf;
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

// Progress is a fraction of the size: 0.25 of 2048 gives "512 kb/2048 kb".
std::string AssetBundleManager::ProgressText(float progress, float fileSize) {
    return ShortNumber(progress * fileSize) + " kb/" + ShortNumber(fileSize) + " kb";
}

void AssetBundleManager::SetActive(const engine::Ref<engine::GameObject>& go, bool value) {
    if (auto* g = go.Get()) g->SetActive(value);
}

void AssetBundleManager::GetBaseDataAndCheck(std::function<void()> onComplete_, OnFail onFail_) {
    // The reply may come after this object is gone, so the callbacks hold a Ref and return quietly
    // when it no longer resolves.
    engine::Ref<AssetBundleManager> self(this);
    Master::ReadTitleData(
        KEYBASEDATAONSERVER,
        [self, onComplete_, onFail_](const std::string& text) {
            AssetBundleManager* me = self.Get();
            if (!me) return;
            std::string error;
            auto list = Extension::DeserializeObject<AssetBundles>(text, &error);
            if (!list) {
                // Stored first, because FailList calls the member and not the argument.
                me->onFail = onFail_;
                me->FailList("the list of asset bundles cannot be read: " + error);
                return;
            }
            me->assetBundles = std::move(*list);
            // Both callbacks are stored before Check, which can finish at once, with local assets
            // or an empty list, and call onComplete before it returns.
            me->onComplete = onComplete_;
            me->onFail = onFail_;
            me->Check();
        },
        [self, onFail_](const std::string&) {
            AssetBundleManager* me = self.Get();
            if (!me) return;
            me->onFail = onFail_;
            me->FailList("no list of asset bundles is published");
        });
}

void AssetBundleManager::FailList(const std::string& why) {
    // Without the list the login cannot go on: say so, and offer a fresh login.
    GetWorld().GetLog().Error("AssetBundles: " + why);
    DialogController::ShowConfirmAlertDialog(
        Term("AlertDialog/Connect fail"), Term("AlertDialog/Asset bundles missing"), true,
        false, [] { Master::Instance()->ReLogin(false); }, nullptr, "Yes", "No");
    // The handler is copied before the call, so it may replace or clear onFail while it runs.
    if (auto fn = onFail) fn(why);
}

void AssetBundleManager::Check() {
    // Load and download routines compare their own copy of this number after each wait, and leave
    // without touching the new queues when it has changed.
    ++checkRun;
    StopAllRoutines();
    // Local assets need no queues, so completion is reported at once and the list is not looked
    // at.
    if (useLocalAssets) {
        SetActive(loginScreen.downloadingAssetBar, false);
        SetActive(loginScreen.loginButtons, false);
        if (auto* t = loginScreen.downloadingAssetTitle.Get()) t->GetGameObject().SetActive(false);
        SetActive(loginScreen.loadingBar, true);
        if (auto fn = onComplete) fn();
        return;
    }
    SetActive(loginScreen.downloadingAssetBar, true);
    SetActive(loginScreen.loginButtons, false);
    SetActive(loginScreen.loadingBar, false);
    if (auto* t = loginScreen.downloadingAssetTitle.Get()) t->GetGameObject().SetActive(false);

    // The names are forgotten; the bundles themselves stay held, to be reused below.
    listLoadedAssetBundle.clear();
    listAssetBundleNeedDownload.clear();
    listAssetBundleNeedLoad.clear();
    isDownloadingAssetBundles = false;

    Master::Platform platform = Master::S().platform;
    auto& bundles = GetWorld().Service<engine::bundles::Bundles>();
    for (const AssetBundleInfo& entry : assetBundles.listAssetBundle) {
        // An entry is skipped only when it names the other mobile platform. Any other platform
        // text keeps the entry, and a run on neither of the two keeps them all.
        if (entry.platform == "Android" && platform == Master::Platform::iOS) continue;
        if (entry.platform == "iOS" && platform == Master::Platform::Android) continue;
        // A bundle still held in memory counts as loadable even when the cache does not have it.
        if (Reusable(entry) || bundles.IsVersionCached(entry.linkToAssetBundleOnServer, entry.version))
            listAssetBundleNeedLoad.push_back(entry);
        else
            listAssetBundleNeedDownload.push_back(entry);
    }
    currentIndexLoading = 0;
    currentIndexDownloading = 0;
    Next();
}

// Loads go before downloads, so an entry that a failed load moves to the download queue is still
// fetched in the same pass. The routine must advance its index before it calls here, or the same
// entry would start again.
void AssetBundleManager::Next() {
    if (currentIndexLoading < int(listAssetBundleNeedLoad.size())) {
        StartRoutine(LoadRoutine());
        return;
    }
    if (currentIndexDownloading < int(listAssetBundleNeedDownload.size())) {
        StartRoutine(DownloadRoutine());
        return;
    }
    isDownloadingAssetBundles = false;
    if (auto fn = onComplete) fn();
}

bool AssetBundleManager::AllowedAddress(const std::string& address) const {
    // Bundles come over https, or from the game's own content folder.
    return StartsWith(address, "https://") || StartsWith(address, "file://");
}

// The digest is compared as well, so a list that changes only an entry's sha256 also ends the
// reuse.
bool AssetBundleManager::Reusable(const AssetBundleInfo& entry) const {
    auto it = held.find(entry.name);
    return it != held.end() && it->second.address == entry.linkToAssetBundleOnServer &&
           it->second.version == entry.version && it->second.bundle && DigestProblem(entry, *it->second.bundle).empty();
}

// An empty result means no problem. An entry listed without a digest has nothing to compare and
// passes; otherwise the strings must be equal, so the case of the hex letters counts.
std::string AssetBundleManager::DigestProblem(const AssetBundleInfo& entry, const engine::bundles::Bundle& bundle) const {
    if (entry.sha256.empty()) return {};
    if (bundle.Digest() == entry.sha256) return {};
    return "Bundle digest " + bundle.Digest() + " does not match the listed digest " + entry.sha256;
}

void AssetBundleManager::Store(const AssetBundleInfo& entry, std::shared_ptr<const engine::bundles::Bundle> bundle) {
    // The lookup table takes a shared copy first and the held entry then takes the pointer by
    // move. In the other order the lookup table would get an empty pointer.
    listLoadedAssetBundle[entry.name] = bundle;
    held[entry.name] = Held{entry.linkToAssetBundleOnServer, entry.version, std::move(bundle)};
}

engine::Routine AssetBundleManager::LoadRoutine() {
    int run = checkRun;
    // A copy, since a new check clears the queue while this routine may still be waiting.
    AssetBundleInfo entry = listAssetBundleNeedLoad[size_t(currentIndexLoading)];
    // With the flag off, Update leaves the progress line alone and the checking text set below
    // stays visible.
    isDownloadingAssetBundles = false;
    loadingAssetBundle = entry;
    if (auto* line = loginScreen.downloadingProgress.Get()) line->SetText(Term("CheckingAssetBundles"));

    if (Reusable(entry)) {
        // Already loaded by an earlier check in this run: loading it again would fail.
        Store(entry, held[entry.name].bundle);
    } else {
        auto& bundles = GetWorld().Service<engine::bundles::Bundles>();
        auto request = bundles.LoadFromCacheOrDownload(entry.linkToAssetBundleOnServer, entry.version);
        co_await request;
        // After the wait the queues and indexes may belong to a newer check.
        if (run != checkRun) co_return;
        std::string error = request->Error();
        if (error.empty() && request->GetBundle()) error = DigestProblem(entry, *request->GetBundle());
        if (!error.empty()) {
            // A cached copy that cannot be used is dropped and fetched afresh with the downloads.
            GetWorld().GetLog().Error("Error");
            GetWorld().GetLog().Error("AssetBundles: cached bundle " + entry.name + " cannot be used (" + error +
                                      "); downloading it again");
            bundles.Cache().Remove(entry.linkToAssetBundleOnServer, entry.version);
            request->Dispose();
            // Downloads start only when the loads are done, so the total in the download title
            // already counts this entry. The load index still moves on, which keeps the failed
            // copy from being tried again.
            listAssetBundleNeedDownload.push_back(entry);
            ++currentIndexLoading;
            Next();
            co_return;
        }
        Store(entry, request->GetBundle());
        request->Dispose();
    }
    ++currentIndexLoading;
    Next();
}

engine::Routine AssetBundleManager::DownloadRoutine() {
    int run = checkRun;
    AssetBundleInfo entry = listAssetBundleNeedDownload[size_t(currentIndexDownloading)];
    currentDownloadingProgress = 0;
    downloadingAssetBundle = entry;
    if (auto* t = loginScreen.downloadingAssetTitle.Get()) {
        t->GetGameObject().SetActive(true);
        // The index counts from zero, so the first of three downloads shows "(1/3)".
        t->SetText(Term("DownloadingAssetBundlesTitle") + " (" + std::to_string(currentIndexDownloading + 1) +
                   "/" + std::to_string(listAssetBundleNeedDownload.size()) + ")");
    }
    // From here Update draws the bar and the line. The progress was reset above so that a new
    // bundle does not begin at the previous one's value.
    isDownloadingAssetBundles = true;
    engine::Log& log = GetWorld().GetLog();
    log.Info("Start Download Bundle: " + entry.linkToAssetBundleOnServer + " - " + std::to_string(entry.version));

    if (!AllowedAddress(entry.linkToAssetBundleOnServer)) {
        FailDownload("Bundle address is not https: " + entry.linkToAssetBundleOnServer);
        co_return;
    }
    auto& bundles = GetWorld().Service<engine::bundles::Bundles>();
    auto request = bundles.LoadFromCacheOrDownload(entry.linkToAssetBundleOnServer, entry.version);
    // Runs beside this routine and samples the progress while this one waits for the request.
    StartRoutine(ProgressRoutine(request));
    co_await request;
    if (run != checkRun) co_return;
    std::string error = request->Error();
    std::shared_ptr<const engine::bundles::Bundle> bundle = request->GetBundle();
    if (error.empty() && bundle) error = DigestProblem(entry, *bundle);
    // Only a bundle listed as "Scene" has its content tested here; a text or template missing from
    // another type shows up later, in GetAssetBundle.
    if (error.empty() && bundle && entry.type == "Scene" && bundle->SceneNames().empty())
        error = "Bundle " + entry.name + " holds no scene";
    if (!error.empty()) {
        // Nothing unusable stays in the cache to be loaded at the next login.
        bundles.Cache().Remove(entry.linkToAssetBundleOnServer, entry.version);
        request->Dispose();
        FailDownload(error);
        co_return;
    }
    log.Info("Done");
    if (entry.type == "Scene") {
        log.Info("Downloaded Scene: " + entry.name + "-" + entry.linkToAssetBundleOnServer + "-" +
                 std::to_string(entry.version));
        co_await engine::WaitForSeconds(1);
        // The extra second is a new wait, so it needs its own test for a newer check.
        if (run != checkRun) co_return;
    }
    Store(entry, bundle);
    request->Dispose();
    ++currentIndexDownloading;
    Next();
}

// The shared pointer keeps the request alive across the pauses. Progress is read after each pause,
// so the value is sampled once more after the request finishes.
engine::Routine AssetBundleManager::ProgressRoutine(std::shared_ptr<engine::bundles::BundleRequest> request) {
    while (!request->IsDone()) {
        co_await engine::WaitForSeconds(0.1f);
        currentDownloadingProgress = request->Progress();
    }
}

// The callers return without calling Next, so the queue stops here and onComplete does not run.
// The way on is the alert's callback, which starts a fresh login.
void AssetBundleManager::FailDownload(const std::string& error) {
    GetWorld().GetLog().Error("Error: " + error);
    DialogController::ShowConfirmAlertDialog(Term("AlertDialog/Connect fail"), error, true, false,
                                             [] { Master::Instance()->ReLogin(false); }, nullptr, "Yes", "No");
}

void AssetBundleManager::Update() {
    if (!isDownloadingAssetBundles) return;
    if (auto* line = loginScreen.downloadingProgress.Get())
        line->SetText(ProgressText(currentDownloadingProgress, downloadingAssetBundle.fileSize));
    if (auto* bar = loginScreen.downloadingAssetForceground.Get()) bar->SetFillAmount(currentDownloadingProgress);
}

// With local assets the bundle name plays no part in the lookup, and a template is preferred to
// text. In a bundle the order is reversed: text first, then a template description.
std::optional<AssetBundleManager::Asset> AssetBundleManager::GetAssetBundle(const std::string& assetRootName,
                                                                           const std::string& pathToAsset) {
    engine::Log& log = GetWorld().GetLog();
    if (useLocalAssets) {
        engine::Resources& res = GetWorld().GetResources();
        Asset asset;
        asset.name = pathToAsset;
        if (res.HasTemplate(pathToAsset)) asset.localTemplate = pathToAsset;
        else asset.text = res.LoadText(pathToAsset);
        if (asset.localTemplate.empty() && !asset.text) {
            log.Error("AssetBundles: no local asset " + pathToAsset);
            return std::nullopt;
        }
        return asset;
    }
    auto it = listLoadedAssetBundle.find(assetRootName);
    // Store accepts an empty pointer, so a name can be present without a bundle; both cases count
    // as not loaded.
    if (it == listLoadedAssetBundle.end() || !it->second) {
        log.Error("AssetBundles: bundle " + assetRootName + " is not loaded");
        return std::nullopt;
    }
    const auto& bundle = it->second;
    Asset asset;
    asset.name = pathToAsset;
    asset.bundle = bundle;
    asset.text = bundle->LoadText(pathToAsset);
    if (!asset.text) asset.templateDescription = bundle->TemplateDescription(pathToAsset);
    if (!asset.text && !asset.templateDescription) {
        log.Error("AssetBundles: bundle " + assetRootName + " holds no asset " + pathToAsset);
        return std::nullopt;
    }
    return asset;
}

}  // namespace game
