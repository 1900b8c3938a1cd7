/*
 * Gives a Value its type name, readable text and message size, and implements Properties as a
 * small list searched key by key. The three free functions visit the variant with one lambda per
 * alternative, and Properties builds its own text and size from them. The constructor and Merge
 * write through Set, which keeps keys unique and never stores a none value.
 */
#include "platform/rooms/Value.h"

#include <algorithm>
#include <charconv>

namespace platform::rooms {

namespace {

// Merges several lambdas into one callable, so std::visit picks the one whose parameter fits the
// held type. Keep the int, float and bool lambdas together: without the bool one, a bool would
// quietly promote to int and take that branch.
template <class... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};
// Lets Overloaded{...} deduce its base classes from the lambdas it is given.
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

std::string FloatText(float f) {
    char buf[32];
    // Without a precision, to_chars writes the shortest text that reads back as the same float,
    // whatever the locale: 0.1f gives "0.1" and 1.0f gives "1". It adds no terminator, so the
    // string must end at r.ptr. The 32 characters are more than the longest float needs.
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    return std::string(buf, r.ptr);
}

// Appends rather than chains operator+ (which trips a false -Wrestrict in g++ 12 at -O3).
std::string Join(std::initializer_list<float> parts) {
    std::string s = "(";
    bool first = true;
    for (float f : parts) {
        if (!first) s += ", ";
        s += FloatText(f);
        first = false;
    }
    s += ')';
    return s;
}

std::string VecText(const engine::Vec3& v) { return Join({v.x, v.y, v.z}); }

}  // namespace

std::string_view TypeNameOf(const Value& v) {
    return std::visit(Overloaded{
                          [](const std::monostate&) { return std::string_view("none"); },
                          [](const std::string&) { return std::string_view("text"); },
                          [](int) { return std::string_view("int"); },
                          [](float) { return std::string_view("float"); },
                          [](bool) { return std::string_view("bool"); },
                          [](const engine::Vec3&) { return std::string_view("vector"); },
                          [](const engine::Quat&) { return std::string_view("rotation"); },
                          [](const std::vector<engine::Vec3>&) { return std::string_view("vector array"); },
                          [](const Bytes&) { return std::string_view("bytes"); },
                          [](const std::vector<std::string>&) { return std::string_view("text array"); },
                      },
                      v);
}

// Each lambda must return std::string, because std::visit needs one result type. Text is neither
// quoted nor escaped, so the text "1" and the int 1 look alike; the result is for reading, not for
// parsing back.
std::string ToText(const Value& v) {
    return std::visit(Overloaded{
                          [](const std::monostate&) { return std::string("null"); },
                          [](const std::string& s) { return s; },
                          [](int i) { return std::to_string(i); },
                          [](float f) { return FloatText(f); },
                          [](bool b) { return std::string(b ? "true" : "false"); },
                          [](const engine::Vec3& p) { return VecText(p); },
                          [](const engine::Quat& q) { return Join({q.x, q.y, q.z, q.w}); },
                          [](const std::vector<engine::Vec3>& a) {
                              std::string s = "[";
                              for (size_t i = 0; i < a.size(); ++i) {
                                  if (i) s += ", ";
                                  s += VecText(a[i]);
                              }
                              s += ']';
                              return s;
                          },
                          [](const Bytes& b) {
                              // Shows only the length, so 300 bytes appear as "byte[300]" and do
                              // not flood a log.
                              std::string s = "byte[";
                              s += std::to_string(b.size());
                              s += ']';
                              return s;
                          },
                          [](const std::vector<std::string>& a) {
                              std::string s = "[";
                              for (size_t i = 0; i < a.size(); ++i) {
                                  if (i) s += ", ";
                                  s += a[i];
                              }
                              s += ']';
                              return s;
                          },
                      },
                      v);
}

// The text "ab" takes 1 + 4 + 2 = 7 bytes, and two vectors take 1 + 4 + 24 = 29. The lambdas spell
// out size_t since a plain 0 or 4 would make their result types differ, which std::visit rejects.
size_t EncodedSize(const Value& v) {
    // One type byte, then a compact body; sizes of variable parts take four bytes.
    return 1 + std::visit(Overloaded{
                              [](const std::monostate&) -> size_t { return 0; },
                              [](const std::string& s) -> size_t { return 4 + s.size(); },
                              [](int) -> size_t { return 4; },
                              [](float) -> size_t { return 4; },
                              [](bool) -> size_t { return 1; },
                              [](const engine::Vec3&) -> size_t { return 12; },
                              [](const engine::Quat&) -> size_t { return 16; },
                              [](const std::vector<engine::Vec3>& a) -> size_t { return 4 + 12 * a.size(); },
                              [](const Bytes& b) -> size_t { return 4 + b.size(); },
                              [](const std::vector<std::string>& a) -> size_t {
                                  // Four bytes for the count, then four for the length of each
                                  // text: {"a", "bc"} gives 4 + 5 + 6 = 15, or 16 with the type
                                  // byte.
                                  size_t n = 4;
                                  for (auto& s : a) n += 4 + s.size();
                                  return n;
                              },
                          },
                          v);
}

// Going through Set settles duplicates: a=1, b=2, a=3 ends as {a=3, b=2}, the last value in the
// first one's place.
Properties::Properties(std::initializer_list<Entry> list) {
    for (auto& e : list) Set(e.first, e.second);
}

void Properties::Set(std::string key, Value value) {
    if (std::holds_alternative<std::monostate>(value)) {
        Remove(key);
        return;
    }
    // A known key is replaced where it stands, and a new one goes to the end. Removing a key and
    // setting it again therefore moves it last, which also matters to operator==, as it compares
    // entries in order.
    for (auto& e : entries)
        if (e.first == key) {
            e.second = std::move(value);
            return;
        }
    entries.emplace_back(std::move(key), std::move(value));
}

void Properties::Remove(std::string_view key) {
    // Does nothing when the key is missing. The key is read during the whole pass, so it must not
    // be a view of a key stored in this object.
    std::erase_if(entries, [&](const Entry& e) { return e.first == key; });
}

// Keys already here keep their place and new ones follow in the order of changes: {a=1, b=2}
// merged with {b=5, c=3} gives {a=1, b=5, c=3}.
void Properties::Merge(const Properties& changes) {
    for (auto& e : changes.entries) Set(e.first, e.second);
}

// The pointer leads into entries, so use it before the next Set or Remove, which can move or erase
// what it points to.
const Value* Properties::Find(std::string_view key) const {
    for (auto& e : entries)
        if (e.first == key) return &e.second;
    return nullptr;
}

// An empty text and a missing key give the same result; use Has or Get to tell them apart.
std::string Properties::Text(std::string_view key) const {
    const std::string* s = Get<std::string>(key);
    return s ? *s : std::string();
}

Properties Properties::Only(const std::vector<std::string>& keys) const {
    Properties out;
    // Walking the entries rather than the keys keeps this object's order and ignores repeated or
    // unknown keys: {a=1, b=2, c=3} with keys c, a, x gives {a=1, c=3}. Appending directly is
    // enough, since the source keys are already unique.
    for (auto& e : entries)
        if (std::find(keys.begin(), keys.end(), e.first) != keys.end()) out.entries.push_back(e);
    return out;
}

size_t Properties::EncodedSize() const {
    size_t n = 4;
    // Each key costs a four-byte length plus its characters, so {a=1} takes 4 + 5 + 5 = 14 bytes.
    // The rooms:: prefix is needed because this member hides the free function of the same name.
    for (auto& e : entries) n += 4 + e.first.size() + rooms::EncodedSize(e.second);
    return n;
}

std::string Properties::ToString() const {
    std::string s = "{";
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i) s += ", ";
        s += entries[i].first;
        s += '=';
        s += ToText(entries[i].second);
    }
    s += '}';
    return s;
}

}  // namespace platform::rooms
