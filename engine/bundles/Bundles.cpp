/*
 * Delivers a bundle for an address and version, from the cache when it is there and otherwise by
 * download. Both ways end in Finish, which parses the bytes, checks the version and completes the
 * request with a bundle or an error. Its `store` flag tells the two apart: downloaded bytes are
 * written to the cache, while a bad cached copy is removed.
 */
#include "engine/bundles/Bundles.h"

#include "engine/World.h"
#include "engine/web/WebClient.h"

namespace engine::bundles {

void BundleRequest::Dispose() {
    if (download && !download->IsDone()) download->Abort();
    download.reset();
}

Bundles::Bundles(World& w) : world(w), cache(w.GetLog(), w.Options().dataDir) {
    world.Service<web::WebClient>();  // made first, so it outlives this module
    // The download's progress, once a frame.
    hookToken = world.AddPhaseHook(FramePhase::EndOfFrame, [this](World&) {
        std::erase_if(downloading, [](const std::shared_ptr<BundleRequest>& r) { return r->IsDone(); });
        // Capped at 0.99, because after the last byte the bundle still has to be parsed and
        // checked. `download` is null once the request was disposed or its bytes were taken.
        for (auto& r : downloading)
            if (r->download) r->SetProgress(r->download->Progress() * 0.99f);
    });
}

Bundles::~Bundles() { world.RemovePhaseHook(hookToken); }

std::shared_ptr<BundleRequest> Bundles::LoadFromCacheOrDownload(const std::string& address, int version) {
    auto req = std::make_shared<BundleRequest>(address, version);
    if (cache.IsCached(address, version)) {
        req->fromCache = true;
        world.Post([this, req] {
            auto bytes = cache.Read(req->address, req->version);
            // The entry was there when the request was made but may have been removed since.
            if (!bytes) {
                req->Complete("Bundle is not in the cache any more");
                return;
            }
            Finish(req, *bytes, false);
        });
        return req;
    }
    req->download = world.Service<web::WebClient>().Get(address, downloadTimeoutSeconds);
    downloading.push_back(req);
    // The request owns the download and the download holds this callback; a shared pointer here
    // would make a cycle that keeps both alive.
    std::weak_ptr<BundleRequest> weak = req;
    req->download->OnCompleted([this, weak] {
        auto r = weak.lock();
        if (!r) return;
        // Taken out of the request but held locally, so the bytes stay valid while Finish reads
        // them.
        auto dl = std::move(r->download);
        if (!dl->Error().empty()) r->Complete(dl->Error());
        else Finish(r, dl->Bytes(), true);
    });
    return req;
}

void Bundles::Finish(const std::shared_ptr<BundleRequest>& req, const std::string& bytes, bool store) {
    std::string error;
    auto bundle = Bundle::Parse(bytes, &error);
    // The header's own version must agree with the one asked for, or the cache would file the
    // bytes under a wrong key.
    if (bundle && bundle->Version() != req->version) {
        error = "Bundle version " + std::to_string(bundle->Version()) + " does not match the requested version " +
                std::to_string(req->version);
        bundle.reset();
    }
    if (!bundle) {
        if (!store) cache.Remove(req->address, req->version);  // a spoilt copy: fetch it afresh next time
        world.GetLog().Error("Bundles: " + req->address + " (version " + std::to_string(req->version) + "): " + error);
        req->Complete(error);
        return;
    }
    // A failed store costs only a new download next time; the bundle in hand is still delivered.
    if (store && !cache.Store(req->address, req->version, bytes))
        world.GetLog().Warning("Bundles: " + req->address + " is loaded but could not be cached");
    // Set before Complete, so that whoever sees the request succeed finds the bundle in it.
    req->bundle = std::make_shared<const Bundle>(std::move(*bundle));
    req->Complete();
}

}  // namespace engine::bundles
