#pragma once
// Opening a link in the system browser or store (`world.Service<engine::web::UrlOpener>()`).
// Only http, https and store (market://) links are opened; what opens them is the front end's handler (the desktop
// front end), and every link opened is kept for tests. Headless, nothing leaves the process.
#include <functional>
#include <string>
#include <vector>

namespace engine {
class World;
}

namespace engine::web {

class UrlOpener {
public:
    explicit UrlOpener(World& world) : world(world) {}

    // False (and a warning) for an empty link or any other kind.
    bool OpenURL(const std::string& url);
    void SetHandler(std::function<void(const std::string&)> fn) { handler = std::move(fn); }
    const std::vector<std::string>& Opened() const { return opened; }

private:
    World& world;
    std::function<void(const std::string&)> handler;
    std::vector<std::string> opened;
};

}  // namespace engine::web
