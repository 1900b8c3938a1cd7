/*
 * Provides the device identity, locale, link opening and screen captures of one world. The data
 * folder in the world's options decides what can persist: without it the identifier lives only in
 * memory and captures are refused. Links and captures pass through optional callbacks, opener and
 * framePixels, which a front end may set; without them links are just recorded and captures come
 * out black.
 */
#include "engine/device/Device.h"

#include <spawn.h>
#include <sys/wait.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "engine/World.h"
#include "engine/device/Screen.h"
#include "engine/Resources.h"

extern char** environ;

namespace engine {

Device::Device(World& w) : world(w) {
#ifdef VEXMORA_VERSION
    applicationVersion = VEXMORA_VERSION;
#endif
}

// Looks in memory first, then in the stored file, and makes a new identifier only when both fail.
// The returned reference is to the member, so later calls give the same text without touching the
// disk.
const std::string& Device::UniqueIdentifier() {
    if (!id.empty()) return id;
    const std::string& dir = world.Options().dataDir;
    std::filesystem::path file = dir.empty() ? std::filesystem::path() : std::filesystem::path(dir) / "device_id";
    if (!dir.empty()) {
        std::ifstream in(file);
        std::string line;
        if (in && std::getline(in, line)) {
            bool ok = line.size() == 32;
            // The cast matters because isxdigit is undefined for negative char values, which bytes
            // above 0x7f can be.
            for (char c : line) ok = ok && std::isxdigit(static_cast<unsigned char>(c));
            if (ok) return id = line;
            world.GetLog().Warning("Device: the stored device id is malformed; making a new one");
        }
    }
    std::random_device rd;
    char buf[33];
    // Each pass writes 8 hex digits and a terminator, and the next pass starts on that terminator.
    // The last one lands in buf[32], giving 32 digits, the length the check on reading demands.
    for (int i = 0; i < 4; ++i) std::snprintf(buf + i * 8, 9, "%08x", unsigned(rd()));
    id = buf;
    if (!dir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        std::ofstream out(file, std::ios::trunc);
        out << id << "\n";
        // A failed write is only logged; the identifier still holds for this run.
        if (!out) world.GetLog().Error("Device: can not write " + file.string());
    }
    return id;
}

// Reads values shaped like "de_AT.UTF-8", which gives German and AT. Parts that are not recognised
// leave their current setting alone: "C" is too short to change anything, and "fr" sets the
// language but keeps the region.
void Device::ReadEnvironment() {
    const char* lang = std::getenv("LANG");
    if (!lang || std::string(lang).size() < 2) return;
    std::string l = lang;
    static constexpr std::array<std::pair<const char*, const char*>, 40> names{{
        {"af", "Afrikaans"}, {"ar", "Arabic"}, {"eu", "Basque"}, {"be", "Belarusian"}, {"bg", "Bulgarian"},
        {"ca", "Catalan"}, {"zh", "Chinese"}, {"cs", "Czech"}, {"da", "Danish"}, {"nl", "Dutch"},
        {"en", "English"}, {"et", "Estonian"}, {"fo", "Faroese"}, {"fi", "Finnish"}, {"fr", "French"},
        {"de", "German"}, {"el", "Greek"}, {"he", "Hebrew"}, {"hu", "Hungarian"}, {"is", "Icelandic"},
        {"id", "Indonesian"}, {"it", "Italian"}, {"ja", "Japanese"}, {"ko", "Korean"}, {"lv", "Latvian"},
        {"lt", "Lithuanian"}, {"nb", "Norwegian"}, {"pl", "Polish"}, {"pt", "Portuguese"}, {"ro", "Romanian"},
        {"ru", "Russian"}, {"sh", "SerboCroatian"}, {"sk", "Slovak"}, {"sl", "Slovenian"}, {"es", "Spanish"},
        {"sv", "Swedish"}, {"th", "Thai"}, {"tr", "Turkish"}, {"uk", "Ukrainian"}, {"vi", "Vietnamese"},
    }};
    std::string code = l.substr(0, 2);
    for (auto& [c, n] : names)
        if (code == c) systemLanguage = n;
    if (l.size() >= 5 && l[2] == '_' && std::isalpha(static_cast<unsigned char>(l[3])) && std::isalpha(static_cast<unsigned char>(l[4])))
        regionCode = {char(std::toupper(static_cast<unsigned char>(l[3]))), char(std::toupper(static_cast<unsigned char>(l[4])))};
}

bool Device::IsWebLink(const std::string& url) {
    auto starts = [&](const char* p) {
        std::string s = p;
        if (url.size() <= s.size()) return false;
        for (size_t i = 0; i < s.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != s[i]) return false;
        return true;
    };
    if (!starts("http://") && !starts("https://")) return false;
    for (char c : url)
        if (static_cast<unsigned char>(c) < 0x21 || c == 0x7f) return false;  // no spaces or control characters
    return true;
}

void Device::OpenURL(const std::string& url) {
    // Recorded before any check, so OpenedUrls also holds links that were refused or had no
    // opener.
    opened.push_back(url);
    world.GetLog().Info("Device: open link " + url);
    if (!opener) return;
    if (!IsWebLink(url)) {
        world.GetLog().Warning("Device: not an http or https link, not opened: " + url);
        return;
    }
    opener(url);
}

void OpenWithSystem(const std::string& url) {
    if (!Device::IsWebLink(url)) return;
    const char* argv[] = {"xdg-open", url.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) == 0) {
        int status = 0;
        // WNOHANG makes this return at once, so the caller does not wait for the opener to exit.
        waitpid(pid, &status, WNOHANG);
    }
}

bool Device::CaptureScreenshot(const std::string& fileName) {
    const std::string& dir = world.Options().dataDir;
    if (dir.empty() || !Resources::IsSafeRelativePath(fileName)) {
        world.GetLog().Error("Device: can not capture the screen to \"" + fileName + "\"");
        return false;
    }
    int w = 0, h = 0;
    std::vector<uint8_t> pixels;
    // A callback that returns false may have left partial values behind, so the fallback sets the
    // width, height and pixels afresh.
    if (!framePixels || !framePixels(w, h, pixels)) {
        const Screen& s = world.Service<Screen>();
        w = s.width;
        h = s.height;
        pixels.assign(size_t(w) * size_t(h) * 4, 0);
        // Sets every fourth byte, the alpha, to make the black image opaque.
        for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    }
    std::filesystem::path file = std::filesystem::path(dir) / fileName;
    std::error_code ec;
    // The name may contain subfolders. An error here is not checked because the write below then
    // fails and reports it.
    std::filesystem::create_directories(file.parent_path(), ec);
    if (!WritePng(file.string(), w, h, pixels)) {
        world.GetLog().Error("Device: can not write the screen capture " + file.string());
        return false;
    }
    return true;
}

}  // namespace engine
