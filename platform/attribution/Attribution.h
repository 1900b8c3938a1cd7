#pragma once
// Install-attribution sandbox of one world (`world.Service<platform::attribution::Attribution>()`):
// named events with text values, kept in memory and appended as JSON lines
// ({"event":name,"values":{...}}) to attribution.jsonl in the data folder.
#include <map>
#include <string>
#include <vector>

namespace engine {
class World;
}

namespace platform::attribution {

struct AttributionEvent {
    std::string name;
    std::map<std::string, std::string> values;
};

class Attribution {
public:
    explicit Attribution(engine::World& world);

    void TrackEvent(const std::string& name, const std::map<std::string, std::string>& values = {});

    const std::vector<AttributionEvent>& Events() const { return events; }
    int Count(const std::string& name) const;
    const AttributionEvent* Last(const std::string& name) const;
    // Empty when the world has no data folder.
    const std::string& FilePath() const { return path; }

private:
    engine::World& world;
    std::string path;
    std::vector<AttributionEvent> events;
};

}  // namespace platform::attribution
