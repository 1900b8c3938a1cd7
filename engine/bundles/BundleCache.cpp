/*
 * Stores bundle files by address and version, on disk when there is a data folder and otherwise in
 * a map; each operation picks its side by whether `folder` is empty. Storing a version pushes out
 * the others of the same address, so normally one is kept per address. Disk calls take an error
 * code instead of throwing, and failures surface as "not cached", an empty result or false.
 */
#include "engine/bundles/BundleCache.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/Log.h"
#include "engine/bundles/Bundle.h"

namespace fs = std::filesystem;

namespace engine::bundles {

BundleCache::BundleCache(Log& l, std::string dataDir) : log(l) {
    if (!dataDir.empty()) folder = (fs::path(dataDir) / "bundles").string();
}

// The first 32 of 64 hex digits give a file name of fixed length, whatever characters the address
// contains.
std::string BundleCache::Stem(const std::string& address) { return Sha256Hex(address).substr(0, 32); }

std::string BundleCache::FileFor(const std::string& address, int version) const {
    return (fs::path(folder) / (Stem(address) + "-" + std::to_string(version) + ".bundle")).string();
}

bool BundleCache::IsCached(const std::string& address, int version) const {
    if (folder.empty()) return memory.count({address, version}) > 0;
    std::error_code ec;
    return fs::is_regular_file(FileFor(address, version), ec);
}

std::optional<std::string> BundleCache::Read(const std::string& address, int version) const {
    if (folder.empty()) {
        auto it = memory.find({address, version});
        if (it == memory.end()) return std::nullopt;
        return it->second;
    }
    std::ifstream in(FileFor(address, version), std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool BundleCache::Store(const std::string& address, int version, const std::string& bytes) {
    if (folder.empty()) {
        // Drops every version of the address, the requested one included, before the new bytes go
        // in.
        std::erase_if(memory, [&](const auto& e) { return e.first.first == address; });
        memory[{address, version}] = bytes;
        return true;
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    std::string file = FileFor(address, version);
    std::string temp = file + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        if (!out) {
            log.Error("Bundles: can not write the cache file " + temp);
            fs::remove(temp, ec);
            return false;
        }
    }
    // Written whole, then renamed: a crash never leaves a half file under the real name.
    fs::rename(temp, file, ec);
    if (ec) {
        // Logged before the removal, which overwrites `ec`.
        log.Error("Bundles: can not store the cache file " + file + ": " + ec.message());
        fs::remove(temp, ec);
        return false;
    }
    // The prefix finds this address's other versions and also their leftover ".part" files. With
    // version 3 just stored, "<stem>-2.bundle" goes and "<stem>-3.bundle" is kept.
    std::string prefix = Stem(address) + "-";
    std::string keep = fs::path(file).filename().string();
    // Collected first and removed afterwards, so the folder does not change while it is being
    // iterated.
    std::vector<fs::path> old;
    for (auto& e : fs::directory_iterator(folder, ec)) {
        std::string n = e.path().filename().string();
        if (n != keep && n.compare(0, prefix.size(), prefix) == 0) old.push_back(e.path());
    }
    for (auto& p : old) fs::remove(p, ec);
    return true;
}

void BundleCache::Remove(const std::string& address, int version) {
    if (folder.empty()) {
        memory.erase({address, version});
        return;
    }
    std::error_code ec;
    fs::remove(FileFor(address, version), ec);
}

void BundleCache::Clear() {
    memory.clear();
    if (folder.empty()) return;
    std::error_code ec;
    std::vector<fs::path> files;
    for (auto& e : fs::directory_iterator(folder, ec))
        if (e.path().extension() == ".bundle" || e.path().extension() == ".part") files.push_back(e.path());
    for (auto& p : files) fs::remove(p, ec);
}

}  // namespace engine::bundles
