#pragma once
// The downloadable asset bundles listed in title data "AssetBundles_New": at every login the
// bundles the cache holds at the listed version load first, the others download one at a time
// behind the login screen's bar, and every loaded bundle is kept by name for lookups.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/Routine.h"
#include "game/foundation/OnFail.h"
#include "game/foundation/Record.h"
#include "game/foundation/Singleton.h"

namespace engine {
class Image;
class Text;
namespace bundles {
class Bundle;
class BundleRequest;
}  // namespace bundles
}  // namespace engine

namespace game {

class AssetBundleManager : public Singleton<AssetBundleManager> {
    VEX_COMPONENT(AssetBundleManager, Singleton<AssetBundleManager>)

public:
    static constexpr const char* KEYBASEDATAONSERVER = "AssetBundles_New";

    struct AssetBundleInfo {
        std::string name;
        std::string linkToAssetBundleOnServer;
        int version = 0;
        float fileSize = 0;
        std::string type;
        std::string platform = "Android";
        // SHA-256 of the bundle's content (lower-case hex); checked before a bundle is used.
        std::string sha256;
        VEX_RECORD(AssetBundleInfo, VEX_FIELD(name, ToString), VEX_FIELD(linkToAssetBundleOnServer, ToString),
                   VEX_FIELD(version, ToInt), VEX_FIELD(fileSize, ToFloat), VEX_FIELD(type, ToString),
                   VEX_FIELD(platform, ToString), VEX_FIELD(sha256, ToString))
    };

    struct AssetBundles {
        std::vector<AssetBundleInfo> listAssetBundle;
        VEX_RECORD(AssetBundles, VEX_FIELD(listAssetBundle))
    };

    // The login screen's elements the manager drives; the login screen hands them over.
    struct LoginScreen {
        engine::Ref<engine::GameObject> downloadingAssetBar;
        engine::Ref<engine::Image> downloadingAssetForceground;
        engine::Ref<engine::Text> downloadingAssetTitle;
        engine::Ref<engine::Text> downloadingProgress;
        engine::Ref<engine::GameObject> loadingBar;
        engine::Ref<engine::GameObject> loginButtons;
    };

    // What a lookup finds: a text asset, or an object template (from a bundle, or a resource
    // path with local assets).
    struct Asset {
        std::string name;
        std::optional<std::string> text;
        const nlohmann::ordered_json* templateDescription = nullptr;
        std::shared_ptr<const engine::bundles::Bundle> bundle;  // keeps the description alive
        std::string localTemplate;
    };

    bool useLocalAssets = false;
    AssetBundles assetBundles;
    std::vector<AssetBundleInfo> listAssetBundleNeedDownload;
    std::vector<AssetBundleInfo> listAssetBundleNeedLoad;
    AssetBundleInfo downloadingAssetBundle;
    AssetBundleInfo loadingAssetBundle;
    float currentDownloadingProgress = 0;
    int currentIndexDownloading = 0;
    int currentIndexLoading = 0;
    bool isDownloadingAssetBundles = false;
    std::function<void()> onComplete;
    OnFail onFail;  // hears why the list could not be had
    std::map<std::string, std::shared_ptr<const engine::bundles::Bundle>> listLoadedAssetBundle;
    LoginScreen loginScreen;

    void GetBaseDataAndCheck(std::function<void()> onComplete = nullptr, OnFail onFail = nullptr);
    // The asset `pathToAsset` of the bundle loaded as `assetRootName`; none (and a log line)
    // when that bundle is not loaded or does not hold it.
    std::optional<Asset> GetAssetBundle(const std::string& assetRootName, const std::string& pathToAsset);

    void Update() override;

    // The progress line: "<done> kb/<size> kb", numbers in their shortest form.
    static std::string ProgressText(float progress, float fileSize);

private:
    struct Held {
        std::string address;
        int version = 0;
        std::shared_ptr<const engine::bundles::Bundle> bundle;
    };

    void Check();
    void Next();
    engine::Routine LoadRoutine();
    engine::Routine DownloadRoutine();
    engine::Routine ProgressRoutine(std::shared_ptr<engine::bundles::BundleRequest> request);
    void FailDownload(const std::string& error);
    void FailList(const std::string& why);
    bool AllowedAddress(const std::string& address) const;
    std::string DigestProblem(const AssetBundleInfo& entry, const engine::bundles::Bundle& bundle) const;
    bool Reusable(const AssetBundleInfo& entry) const;
    void Store(const AssetBundleInfo& entry, std::shared_ptr<const engine::bundles::Bundle> bundle);
    void SetActive(const engine::Ref<engine::GameObject>& go, bool value);

    // Bundles of earlier checks in this run, by name: reused when the list names them again at
    // the same address and version.
    std::map<std::string, Held> held;
    int checkRun = 0;
};

}  // namespace game
