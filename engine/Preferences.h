#pragma once
// Local preferences of one world: int, float and text values kept in a JSON file.
#include <memory>
#include <string>

namespace engine {

class Log;

class Preferences {
public:
    Preferences(Log& log, std::string filePath);  // empty path: kept in memory only
    ~Preferences();
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    int GetInt(const std::string& key, int defaultValue = 0) const;
    float GetFloat(const std::string& key, float defaultValue = 0) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();
    // Writes the file now; false (and an error line) when it cannot be written.
    bool Save();
    const std::string& FilePath() const { return path; }

private:
    struct Values;  // the JSON document, kept out of this header
    Log& log;
    std::string path;
    std::unique_ptr<Values> values;
    bool dirty = false;
};

}  // namespace engine
