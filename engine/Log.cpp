/*
 * Collects log lines in memory and, when asked, copies them to stderr and a file. The level
 * helpers all end in Write, and the searches scan only the lines still kept. The free functions go
 * through the current world's log.
 */
#include "engine/Log.h"

#include "engine/World.h"

namespace engine {

Log::~Log() {
    if (file) std::fclose(file);
}

static const char* LevelText(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

void Log::Write(LogLevel level, std::string_view text) {
    // Dropping the older half at once keeps full logs from shifting on every write: at 20000
    // lines, 10000 go and the new one makes 10001.
    if (limit && lines.size() >= limit) lines.erase(lines.begin(), lines.begin() + lines.size() / 2);
    lines.push_back({level, std::string(text)});
    if (echo) std::fprintf(stderr, "[%s] %.*s\n", LevelText(level), int(text.size()), text.data());
    if (file) {
        // The explicit length is needed because a string_view need not end in a zero byte.
        std::fprintf(file, "[%s] %.*s\n", LevelText(level), int(text.size()), text.data());
        std::fflush(file);
    }
}

bool Log::Has(std::string_view text) const {
    for (auto& l : lines)
        if (l.text == text) return true;
    return false;
}

bool Log::Has(LogLevel level, std::string_view text) const {
    for (auto& l : lines)
        if (l.level == level && l.text == text) return true;
    return false;
}

bool Log::HasPart(std::string_view part) const {
    for (auto& l : lines)
        if (l.text.find(part) != std::string::npos) return true;
    return false;
}

int Log::Count(LogLevel level) const {
    int n = 0;
    for (auto& l : lines) n += l.level == level;
    return n;
}

bool Log::SetFile(const std::string& path) {
    // If the open below fails, file is null and Write skips it.
    if (file) std::fclose(file);
    file = std::fopen(path.c_str(), "a");
    return file != nullptr;
}

void LogInfo(std::string_view text) {
    if (World* w = World::Current()) w->GetLog().Info(text);
}
void LogWarning(std::string_view text) {
    if (World* w = World::Current()) w->GetLog().Warning(text);
}
void LogError(std::string_view text) {
    if (World* w = World::Current()) w->GetLog().Error(text);
}

}  // namespace engine
