#pragma once
// The version cache of downloaded bundles, in <data folder>/bundles/. An entry is keyed by the
// bundle's address and version; its file name is made from a digest of the address, never
// from anything the bundle says about itself. Without a data folder it is kept in memory.
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace engine {
class Log;
}

namespace engine::bundles {

class BundleCache {
public:
    BundleCache(Log& log, std::string dataDir);

    bool IsCached(const std::string& address, int version) const;
    std::optional<std::string> Read(const std::string& address, int version) const;
    // Stores the file and drops other versions of the same address; false when it fails.
    bool Store(const std::string& address, int version, const std::string& bytes);
    void Remove(const std::string& address, int version);
    // Every entry; the cache then reads as empty.
    void Clear();
    const std::string& Folder() const { return folder; }

private:
    std::string FileFor(const std::string& address, int version) const;
    static std::string Stem(const std::string& address);
    Log& log;
    std::string folder;  // empty: memory only
    std::map<std::pair<std::string, int>, std::string> memory;
};

}  // namespace engine::bundles
