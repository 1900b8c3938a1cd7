#pragma once
// The device the game runs on: a stable identifier, system language and region, version and
// product name, opening links and screen captures.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class World;

class Device {
public:
    explicit Device(World& w);

    // Made once and kept in the data folder ("device_id"); without a data folder it lasts as
    // long as the world.
    const std::string& UniqueIdentifier();

    // The system's language by English name ("English", "Hebrew", "ChineseSimplified") and its
    // region as two upper-case letters. Front ends set them; ReadEnvironment reads LANG.
    std::string systemLanguage = "English";
    std::string regionCode = "US";
    void ReadEnvironment();

    std::string applicationVersion;  // the build's version text
    std::string productName = "Vexmora";

    // Records the link; when an opener is set (the desktop front end), an http or https link
    // is handed to it. Anything else is only recorded and logged.
    void OpenURL(const std::string& url);
    const std::vector<std::string>& OpenedUrls() const { return opened; }
    std::function<void(const std::string& url)> opener;

    // Writes the screen to a PNG file inside the data folder (a relative name). The renderer
    // may supply the pixels; headless the image is black, of the screen's size. False (and a
    // log line) when the name is unsafe or the file can not be written.
    bool CaptureScreenshot(const std::string& fileName);
    // Fills width, height and RGBA rows top to bottom.
    std::function<bool(int& width, int& height, std::vector<uint8_t>& rgba)> framePixels;

    static bool IsWebLink(const std::string& url);

private:
    World& world;
    std::string id;
    std::vector<std::string> opened;
};

// Hands an http(s) link to the desktop's opener (xdg-open) as one argument, without a shell.
void OpenWithSystem(const std::string& url);
// Encodes 8-bit pixels, rows top to bottom, as compressed PNG bytes (libpng). `channels` is the
// bytes of a pixel: 1 grey, 2 grey and alpha, 3 RGB, 4 RGBA. Empty when the sizes do not match
// the pixels.
std::string EncodePng(int width, int height, int channels, std::string_view pixels);
// Writes RGBA pixels (rows top to bottom) as a PNG file; false when it can not be written.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace engine
