#pragma once
// Localisation terms: the table content/i18n/terms.csv (first column the term key, then one
// column per language headed "Name[code]", e.g. "English[en]"), the language list in table
// order, the current language (kept in the preferences), and term lookup.
//
//   auto& loc = world.Service<platform::Localization>();
//   text->SetText(loc.GetTerm("AlertDialog/Connect fail"));
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/Component.h"

namespace engine {
class World;
}

namespace platform {

struct Language {
    std::string name;
    std::string code;
};

class Localization {
public:
    static constexpr const char* kTableResource = "i18n/terms.csv";
    static constexpr const char* kLanguagePreference = "Localization.Language";

    explicit Localization(engine::World& w);

    // Replaces the table with `csv`; malformed rows are logged (naming `source` and the line)
    // and skipped. False when the header is unusable.
    bool Load(const std::string& csv, const std::string& source = "terms");

    const std::vector<Language>& Languages();
    const std::string& CurrentLanguage();
    std::string CurrentLanguageCode();
    // A match by name or code, case ignored; with ignoreRegion "English (Canada)", "en-GB"
    // and "en_US" also match English.
    bool HasLanguage(const std::string& name, bool ignoreRegion = true);
    // Makes the language current and keeps the choice; false (and a warning) when unknown.
    bool SetCurrentLanguage(const std::string& name);

    // The term in the current language, else in the first language; a missing term gives its
    // key and logs a warning once per key.
    std::string GetTerm(const std::string& key);
    bool HasTerm(const std::string& key);
    size_t TermCount();

    int SubscribeLanguageChanged(std::function<void()> fn);
    void Unsubscribe(int token);

private:
    void EnsureLoaded();
    int Find(const std::string& name, bool ignoreRegion);
    engine::World& world;
    bool loaded = false;
    std::vector<Language> languages;
    std::map<std::string, std::vector<std::string>, std::less<>> terms;
    int current = -1;
    std::set<std::string, std::less<>> warned;
    std::vector<std::pair<int, std::function<void()>>> listeners;
    int nextToken = 1;
};

// Puts a term into the Text on its object, again whenever the language changes.
class Localize : public engine::Component {
    VEX_COMPONENT(Localize, engine::Component)
public:
    std::string term;
    void SetTerm(std::string t);
    void Apply();
    void OnEnable() override;
    void OnDisable() override;

private:
    int token = 0;
};

// Applies its language when clicked (bound to the row's button as "ApplyLanguage").
class SetLanguage : public engine::Component {
    VEX_COMPONENT(SetLanguage, engine::Component)
public:
    static void RegisterOps(engine::OpRegistrar<SetLanguage>& ops) { ops.Add("ApplyLanguage", &SetLanguage::ApplyLanguage); }
    std::string languageName;
    void ApplyLanguage();
};

// Splits CSV text into rows of cells (quotes, doubled quotes, CRLF); false and the line
// number on an unterminated quote.
bool ParseCsv(const std::string& text, std::vector<std::vector<std::string>>& rows, std::vector<int>& lineOfRow, int& badLine);

}  // namespace platform
