#pragma once
// Per-world log: every line is kept for tests and optionally echoed to stderr and a file.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    Log() = default;
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    void Info(std::string_view text) { Write(LogLevel::Info, text); }
    void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    void Error(std::string_view text) { Write(LogLevel::Error, text); }
    void Write(LogLevel level, std::string_view text);

    const std::vector<LogLine>& Lines() const { return lines; }
    // True when some line equals `text` exactly (any level, or the given one).
    bool Has(std::string_view text) const;
    bool Has(LogLevel level, std::string_view text) const;
    // True when some line contains `part`.
    bool HasPart(std::string_view part) const;
    int Count(LogLevel level) const;
    void Clear() { lines.clear(); }

    void SetEcho(bool toStderr) { echo = toStderr; }
    // Appends every later line to this file; false when it cannot be opened.
    bool SetFile(const std::string& path);
    // Caps the number of kept lines (the oldest go first); 0 keeps all.
    void SetLimit(size_t maxLines) { limit = maxLines; }

private:
    std::vector<LogLine> lines;
    bool echo = false;
    std::FILE* file = nullptr;
    size_t limit = 20000;
};

// Writes to the log of the current world (nothing when no world is current).
void LogInfo(std::string_view text);
void LogWarning(std::string_view text);
void LogError(std::string_view text);

}  // namespace engine
