/*
 * Reads a CSV table of translated terms, picks a current language and tells listeners when it
 * changes. The header row gives the languages, and each accepted later row becomes a list of
 * values in the same column order, so current indexes both. Public lookups call EnsureLoaded
 * first, which loads the default table unless a table was already loaded by hand. Localize
 * components subscribe while enabled and fetch their term again on each change.
 */
#include "platform/i18n/Localization.h"

#include <algorithm>
#include <cctype>

#include "engine/World.h"
#include "engine/device/Device.h"
#include "engine/ui/Graphic.h"
#include "engine/GameObject.h"
#include "engine/Preferences.h"

namespace platform {

using engine::World;

// Walks the text once, with quoted telling whether commas and line ends are data. For example,
// k,"a ""b"",c" gives two cells: k and a "b",c. Blank lines give no row but are counted, so
// lineOfRow holds the line where each row starts in the file. On failure, rows keeps what was
// finished before the open quote.
bool ParseCsv(const std::string& text, std::vector<std::vector<std::string>>& rows, std::vector<int>& lineOfRow, int& badLine) {
    rows.clear();
    lineOfRow.clear();
    size_t i = 0;
    // A UTF-8 byte order mark would otherwise join the first cell and stop a quote there from
    // opening.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) i = 3;
    int line = 1;
    std::vector<std::string> row;
    std::string cell;
    // any marks a row that has begun even if its cell is empty: a line holding only "" is a row
    // with one empty cell, while a blank line is none.
    bool quoted = false, any = false;
    int rowLine = 1;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (quoted) {
            if (c == '"') {
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    cell += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                if (c == '\n') ++line;
                cell += c;
            }
            continue;
        }
        // A quote opens a quoted part only while the cell is empty; in ab"c it is an ordinary
        // character.
        if (c == '"' && cell.empty()) {
            quoted = true;
            any = true;
        } else if (c == ',') {
            row.push_back(std::move(cell));
            cell.clear();
            any = true;
        } else if (c == '\n' || c == '\r') {
            // Takes CR LF as one line end, so the line count rises once.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            if (any || !cell.empty()) {
                row.push_back(std::move(cell));
                rows.push_back(std::move(row));
                lineOfRow.push_back(rowLine);
            }
            row.clear();
            cell.clear();
            any = false;
            ++line;
            rowLine = line;
        } else {
            cell += c;
            any = true;
        }
    }
    if (quoted) {
        // Reports where the row began, since the scan itself only stopped at the end of the text.
        badLine = rowLine;
        return false;
    }
    // The last row may lack a line end.
    if (any || !cell.empty()) {
        row.push_back(std::move(cell));
        rows.push_back(std::move(row));
        lineOfRow.push_back(rowLine);
    }
    return true;
}

namespace {
std::string Lower(std::string s) {
    // The cast matters: tolower is undefined for negative char values, which UTF-8 bytes can be.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}
}  // namespace

Localization::Localization(World& w) : world(w) {}

bool Localization::Load(const std::string& csv, const std::string& source) {
    // Set before anything can fail, so a rejected table is not replaced by the default one on the
    // next lookup. After a failure no languages or terms remain, and GetTerm returns its keys.
    loaded = true;
    languages.clear();
    terms.clear();
    warned.clear();
    current = -1;
    std::vector<std::vector<std::string>> rows;
    std::vector<int> lines;
    int bad = 0;
    if (!ParseCsv(csv, rows, lines, bad)) {
        world.GetLog().Error("Localization: " + source + " line " + std::to_string(bad) + ": a quoted cell is not closed");
        return false;
    }
    if (rows.empty() || rows[0].size() < 2) {
        world.GetLog().Error("Localization: " + source + " has no language columns");
        return false;
    }
    for (size_t c = 1; c < rows[0].size(); ++c) {
        std::string h = Trim(rows[0][c]);
        Language lang;
        // "English [en]" has its brackets at 8 and 11, giving the name English and the
        // two-character code en. Without brackets the whole header is the name and the code stays
        // empty.
        size_t open = h.find('['), close = h.rfind(']');
        if (open != std::string::npos && close != std::string::npos && close > open) {
            lang.name = Trim(h.substr(0, open));
            lang.code = Trim(h.substr(open + 1, close - open - 1));
        } else {
            lang.name = h;
        }
        if (lang.name.empty()) {
            world.GetLog().Error("Localization: " + source + " column " + std::to_string(c + 1) + " has no language name");
            // Drops the columns already read, so a failed load leaves no partial language list.
            languages.clear();
            return false;
        }
        languages.push_back(lang);
    }
    for (size_t r = 1; r < rows.size(); ++r) {
        auto& row = rows[r];
        // row[0] exists because ParseCsv stores no row without a cell.
        std::string key = Trim(row[0]);
        if (key.empty()) continue;
        if (row.size() > languages.size() + 1) {
            world.GetLog().Error("Localization: " + source + " line " + std::to_string(lines[r]) + ": more cells than languages");
            continue;
        }
        if (terms.count(key)) {
            world.GetLog().Warning("Localization: " + source + " line " + std::to_string(lines[r]) + ": term \"" + key + "\" again; the first stays");
            continue;
        }
        std::vector<std::string> values(row.begin() + 1, row.end());
        // Short rows are padded with empty values, which GetTerm treats as untranslated.
        values.resize(languages.size());
        terms.emplace(key, std::move(values));
    }
    // The saved choice, else the system language, else the first column.
    std::string saved = world.Prefs().GetString(kLanguagePreference);
    // The saved name must match a column fully, while the system language may also match without
    // its region.
    current = saved.empty() ? -1 : Find(saved, false);
    if (current < 0) current = Find(world.Service<engine::Device>().systemLanguage, true);
    if (current < 0) current = 0;
    return true;
}

void Localization::EnsureLoaded() {
    if (loaded) return;
    // Set before the read, so a missing table is looked for once and not on every lookup.
    loaded = true;
    auto text = world.GetResources().LoadText(kTableResource);
    if (text) Load(*text, kTableResource);
}

const std::vector<Language>& Localization::Languages() {
    EnsureLoaded();
    return languages;
}

// Tries the full name, then shorter forms: "English (US)" also tries English, and en-US also tries
// en. Each form is tested on all columns before the next, so a full match in a later column beats
// a shortened one in an earlier column. Only the requested name is shortened: en does not find a
// column coded en-US.
int Localization::Find(const std::string& name, bool ignoreRegion) {
    std::vector<std::string> candidates{Trim(name)};
    if (ignoreRegion) {
        std::string n = Trim(name);
        if (size_t p = n.find(" ("); p != std::string::npos) candidates.push_back(Trim(n.substr(0, p)));
        if (size_t p = n.find_first_of("-_"); p != std::string::npos) candidates.push_back(n.substr(0, p));
    }
    for (auto& c : candidates) {
        std::string lc = Lower(c);
        if (lc.empty()) continue;
        for (size_t i = 0; i < languages.size(); ++i)
            if (Lower(languages[i].name) == lc || (!languages[i].code.empty() && Lower(languages[i].code) == lc)) return int(i);
    }
    return -1;
}

bool Localization::HasLanguage(const std::string& name, bool ignoreRegion) {
    EnsureLoaded();
    return Find(name, ignoreRegion) >= 0;
}

const std::string& Localization::CurrentLanguage() {
    EnsureLoaded();
    // The result is a reference, so the empty answer needs an object that outlives the call.
    static const std::string none;
    return current >= 0 && current < int(languages.size()) ? languages[size_t(current)].name : none;
}

std::string Localization::CurrentLanguageCode() {
    EnsureLoaded();
    return current >= 0 && current < int(languages.size()) ? languages[size_t(current)].code : std::string();
}

bool Localization::SetCurrentLanguage(const std::string& name) {
    EnsureLoaded();
    int i = Find(name, true);
    if (i < 0) {
        world.GetLog().Warning("Localization: no language \"" + name + "\"");
        return false;
    }
    bool changed = i != current;
    current = i;
    // Saves the table's own name rather than the requested text, so that Load's strict lookup can
    // find it. This happens even when the language is unchanged, which turns a system default into
    // a saved choice.
    world.Prefs().SetString(kLanguagePreference, languages[size_t(i)].name);
    if (changed) {
        // Callbacks may subscribe or unsubscribe, which would invalidate a loop over listeners
        // itself. One removed during the round is still called from the copy.
        auto copy = listeners;
        for (auto& [t, fn] : copy) fn();
    }
    return true;
}

std::string Localization::GetTerm(const std::string& key) {
    EnsureLoaded();
    auto it = terms.find(key);
    if (it != terms.end()) {
        const auto& v = it->second;
        if (current >= 0 && size_t(current) < v.size() && !v[size_t(current)].empty()) return v[size_t(current)];
        // Falls back to the first column: with English and French, the row ok,OK holds "OK" and
        // "", so French shows OK.
        if (!v.empty() && !v[0].empty()) return v[0];
    }
    // insert reports true only for a new key, so each key is warned about once per loaded table.
    if (warned.insert(key).second) world.GetLog().Warning("Localization: missing term \"" + key + "\"");
    return key;
}

bool Localization::HasTerm(const std::string& key) {
    EnsureLoaded();
    return terms.count(key) > 0;
}

size_t Localization::TermCount() {
    EnsureLoaded();
    return terms.size();
}

int Localization::SubscribeLanguageChanged(std::function<void()> fn) {
    // Tokens count upward and are not handed out again after Unsubscribe.
    int t = nextToken++;
    listeners.emplace_back(t, std::move(fn));
    return t;
}

void Localization::Unsubscribe(int token) {
    std::erase_if(listeners, [token](auto& p) { return p.first == token; });
}

// ---- components ----

void Localize::SetTerm(std::string t) {
    term = std::move(t);
    Apply();
}

void Localize::Apply() {
    if (term.empty()) return;
    if (auto* text = GetComponent<engine::Text>()) text->SetText(GetWorld().Service<Localization>().GetTerm(term));
}

void Localize::OnEnable() {
    engine::Ref<Localize> self(this);
    token = GetWorld().Service<Localization>().SubscribeLanguageChanged([self] {
        // The listener round works on a copy, so this can run after OnDisable; the component is
        // checked before use.
        if (Localize* l = self.Get()) l->Apply();
    });
    // Catches up with a language change made while the component was disabled.
    Apply();
}

void Localize::OnDisable() {
    // Without a service there is no subscription to remove.
    if (auto* loc = GetWorld().FindService<Localization>()) loc->Unsubscribe(token);
}

void SetLanguage::ApplyLanguage() {
    // An empty name leaves both the language and the saved choice as they are.
    if (!languageName.empty()) GetWorld().Service<Localization>().SetCurrentLanguage(languageName);
}

}  // namespace platform
