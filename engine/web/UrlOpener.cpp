/*
 * Checks a URL's prefix and characters, then records and logs it and passes it to the handler if
 * one is set.
 */
#include "engine/web/UrlOpener.h"

#include "engine/World.h"

namespace engine::web {

bool UrlOpener::OpenURL(const std::string& url) {
    bool web = url.compare(0, 7, "http://") == 0 || url.compare(0, 8, "https://") == 0 ||
               url.compare(0, 9, "market://") == 0;
    // The explicit length keeps the leading zero byte in the set.
    bool clean = url.find_first_of(std::string("\0\r\n\t ", 5)) == std::string::npos;
    if (!web || !clean) {
        world.GetLog().Warning("OpenURL: refused \"" + url + "\" (only http, https and store links open)");
        return false;
    }
    opened.push_back(url);
    world.GetLog().Info("OpenURL: " + url);
    if (handler) handler(url);
    return true;
}

}  // namespace engine::web
