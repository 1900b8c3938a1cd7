/*
 * Keeps typed settings in one JSON object, loaded at construction and written back by Save.
 * Setters and deletions change only memory and set the dirty flag, which makes the destructor
 * save. Getters return the caller's default when a key is absent or holds another type.
 */
#include "engine/Preferences.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/Log.h"

namespace engine {

using json = nlohmann::ordered_json;

struct Preferences::Values {
    json doc = json::object();
};

Preferences::Preferences(Log& l, std::string filePath)
    : log(l), path(std::move(filePath)), values(std::make_unique<Values>()) {
    // An empty path means memory only: nothing is loaded, and Save succeeds without writing.
    if (path.empty() || !std::filesystem::exists(path)) return;
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    // With exceptions turned off, bad text yields a discarded value, tested below. Valid JSON that
    // is not an object is refused too, since the rest of the class looks values up by key.
    json parsed = json::parse(ss.str(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        log.Warning("Preferences file " + path + " is unreadable; starting from defaults");
        // Makes the destructor write a fresh file even if no setting is changed.
        dirty = true;
        return;
    }
    values->doc = std::move(parsed);
}

Preferences::~Preferences() {
    if (dirty) Save();
}

int Preferences::GetInt(const std::string& key, int defaultValue) const {
    auto it = values->doc.find(key);
    if (it == values->doc.end() || !it->is_number_integer()) return defaultValue;
    // A hand-edited or damaged file may hold numbers an int cannot: those read as the default.
    if (it->is_number_unsigned()) {
        uint64_t u = it->get<uint64_t>();
        return u <= uint64_t(std::numeric_limits<int>::max()) ? int(u) : defaultValue;
    }
    int64_t v = it->get<int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return defaultValue;
    return int(v);
}

float Preferences::GetFloat(const std::string& key, float defaultValue) const {
    auto it = values->doc.find(key);
    // Only numbers stored as floating point count: a file entry of 1 gives the default, while 1.0
    // is read.
    if (it == values->doc.end() || !it->is_number_float()) return defaultValue;
    double v = it->get<double>();
    // A double such as 1e300 is finite but does not fit a float, so it is refused before the cast.
    if (!std::isfinite(v) || std::fabs(v) > double(std::numeric_limits<float>::max())) return defaultValue;
    return float(v);
}

std::string Preferences::GetString(const std::string& key, const std::string& defaultValue) const {
    auto it = values->doc.find(key);
    if (it == values->doc.end() || !it->is_string()) return defaultValue;
    return it->get<std::string>();
}

void Preferences::SetInt(const std::string& key, int value) {
    values->doc[key] = value;
    dirty = true;
}

void Preferences::SetFloat(const std::string& key, float value) {
    values->doc[key] = double(value);
    dirty = true;
}

void Preferences::SetString(const std::string& key, const std::string& value) {
    values->doc[key] = value;
    dirty = true;
}

// True for a value of any type, so a typed getter may still return its default for this key.
bool Preferences::HasKey(const std::string& key) const { return values->doc.contains(key); }

void Preferences::DeleteKey(const std::string& key) {
    values->doc.erase(key);
    dirty = true;
}

void Preferences::DeleteAll() {
    values->doc = json::object();
    dirty = true;
}

bool Preferences::Save() {
    dirty = false;
    if (path.empty()) return true;
    // Write beside the file and rename, so a crash never leaves half a file.
    std::string tmp = path + ".tmp";
    {
        // The inner scope closes the stream, flushing its buffer, before the rename puts the file
        // in place.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) {
            log.Error("Can not write preferences to " + path);
            return false;
        }
        out << values->doc.dump(1);
    }
    std::error_code ec;
    // The error_code form reports failure through ec instead of throwing, which matters because
    // the destructor calls Save.
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        log.Error("Can not write preferences to " + path + ": " + ec.message());
        return false;
    }
    return true;
}

}  // namespace engine
