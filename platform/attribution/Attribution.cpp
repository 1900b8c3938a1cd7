/*
 * Keeps tracked events in memory and, when the world has a data folder, appends each one to a file
 * at once. Count and Last look only at memory, so lines left in the file by an earlier run do not
 * show up there.
 */
#include "platform/attribution/Attribution.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/World.h"

namespace platform::attribution {

Attribution::Attribution(engine::World& w) : world(w) {
    if (!world.Options().dataDir.empty())
        path = (std::filesystem::path(world.Options().dataDir) / "attribution.jsonl").string();
}

void Attribution::TrackEvent(const std::string& name, const std::map<std::string, std::string>& values) {
    events.push_back({name, values});
    if (path.empty()) return;
    nlohmann::ordered_json line;
    line["event"] = name;
    line["values"] = nlohmann::ordered_json::object();
    for (auto& [k, v] : values) line["values"][k] = v;
    std::ofstream out(path, std::ios::app | std::ios::binary);
    // The replace handler swaps invalid UTF-8 bytes for a substitute character; with the default
    // handler dump would throw.
    out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    if (!out) world.GetLog().Error("Attribution: can not write " + path);
}

int Attribution::Count(const std::string& name) const {
    int n = 0;
    for (auto& e : events) n += e.name == name;
    return n;
}

// The pointer goes into the events vector, so a later TrackEvent may leave it dangling.
const AttributionEvent* Attribution::Last(const std::string& name) const {
    for (auto it = events.rbegin(); it != events.rend(); ++it)
        if (it->name == name) return &*it;
    return nullptr;
}

}  // namespace platform::attribution
