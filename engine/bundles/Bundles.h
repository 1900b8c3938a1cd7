#pragma once
// Asset-bundle transport of one world (`world.Service<engine::bundles::Bundles>()`): the
// cache-or-download request for (address, version) and the version cache behind it.
//
//   auto req = bundles.LoadFromCacheOrDownload(address, version);
//   co_await req;   // req->Progress() runs 0..1 meanwhile
//   if (req->Error().empty()) use(req->GetBundle());
//   req->Dispose();
//
// A download is refused, and nothing is cached, when the file is not a bundle, its digest does
// not match, or its version is not the one asked for. A cached copy that no longer reads back
// is dropped from the cache, so the next request downloads it again.
#include <memory>
#include <string>
#include <vector>

#include "engine/AsyncOperation.h"
#include "engine/bundles/Bundle.h"
#include "engine/bundles/BundleCache.h"

namespace engine {
class World;
namespace web {
class WebRequest;
}
}  // namespace engine

namespace engine::bundles {

class BundleRequest : public AsyncOperation {
public:
    BundleRequest(std::string address, int version) : address(std::move(address)), version(version) {}
    const std::string& Address() const { return address; }
    int Version() const { return version; }
    // The loaded bundle once done without an error.
    std::shared_ptr<const Bundle> GetBundle() const { return bundle; }
    bool FromCache() const { return fromCache; }
    // Releases the request; a running download stops and ends with "Request aborted".
    void Dispose();

private:
    friend class Bundles;
    std::string address;
    int version;
    bool fromCache = false;
    std::shared_ptr<const Bundle> bundle;
    std::shared_ptr<web::WebRequest> download;
};

class Bundles {
public:
    explicit Bundles(World& world);
    ~Bundles();
    Bundles(const Bundles&) = delete;
    Bundles& operator=(const Bundles&) = delete;

    bool IsVersionCached(const std::string& address, int version) const { return cache.IsCached(address, version); }
    std::shared_ptr<BundleRequest> LoadFromCacheOrDownload(const std::string& address, int version);
    BundleCache& Cache() { return cache; }

    // A whole bundle download may take this long (world real time) before it fails.
    double downloadTimeoutSeconds = 600;

private:
    void Finish(const std::shared_ptr<BundleRequest>& req, const std::string& bytes, bool store);
    World& world;
    BundleCache cache;
    std::vector<std::shared_ptr<BundleRequest>> downloading;
    int hookToken = 0;
};

}  // namespace engine::bundles
