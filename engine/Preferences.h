#pragma once
// Local preferences of one world: int, float and text values kept in a JSON file.
#include <nlohmann/json.hpp>
#include <string>

namespace engine {

class Log;

class Preferences {
public:
    Preferences(Log& log, std::string filePath);  // empty path: kept in memory only
    ~Preferences();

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
    Log& log;
    std::string path;
    nlohmann::ordered_json values = nlohmann::ordered_json::object();
    bool dirty = false;
};

}  // namespace engine
