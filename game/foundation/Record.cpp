/*
 * Reads and checks single JSON values for the record templates, and turns numbers and whole JSON
 * trees into text. A reader that fails puts its message in the ReadError and returns false; the
 * templates then add the path from the inside out, or turn the failure into a warning with
 * FailureToWarning and read on. FromJson logs the warnings of a successful read through
 * ReportWarnings, which puts the thread's innermost live WarningPrefix in front.
 */
#include "game/foundation/Record.h"

#include <algorithm>
#include <cctype>

#include "engine/Log.h"

namespace game {
namespace record {

Json FloatJson(double value, bool single) {
    // JSON has no numbers for these, so they are written as texts. ReadJsonDouble takes the texts
    // back, while ReadJsonReal, which serves record fields, refuses them.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (!single) return value;
    // The double nearest to the float's shortest decimal form: the writer then prints those
    // digits, not the float's full binary expansion (0.1f is "0.1", not "0.10000000149011612").
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, static_cast<float>(value));
    double d = value;
    std::from_chars(buf, res.ptr, d);
    return d;
}

std::string FloatText(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value);  // shortest that reads back
    std::string text(buf, res.ptr);
    // An exponent form gets its decimal before the e: "1e+20" has no point, so it becomes
    // "1.0e+20", while "1.5e+20" stays as it is.
    size_t e = text.find('e');
    if (e == std::string::npos) {
        if (text.find('.') == std::string::npos) text += ".0";
    } else if (text.find('.') == std::string::npos) {
        text.insert(e, ".0");
    }
    return text;
}

std::string DoubleText(double value) {
    // The isfinite test comes first because FloatJson makes a text of an infinity, on which
    // get<double> would throw. 0.1 equals what FloatJson returns for 0.1f and prints as "0.1";
    // 0.10000000149011612 does not, and keeps all its digits.
    if (float f = static_cast<float>(value); std::isfinite(f) && FloatJson(f, true).get<double>() == value)
        return FloatText(f);  // a float's value: its own shortest digits read back the same
    Json j = FloatJson(value, false);
    return j.is_string() ? j.get<std::string>() : j.dump();
}

bool ParseInteger(std::string_view text, int64_t& out) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    auto res = std::from_chars(text.data(), text.data() + text.size(), out);
    // Both tests are needed: "12x" parses as 12 without an error but stops before the end. It has
    // then already put 12 in out, so out counts only when the result is true.
    return res.ec == std::errc() && res.ptr == text.data() + text.size();
}

bool ParseDouble(std::string_view text, double& out) {
    if (text == "NaN") {
        out = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    if (text == "Infinity") {
        out = std::numeric_limits<double>::infinity();
        return true;
    }
    if (text == "-Infinity") {
        out = -std::numeric_limits<double>::infinity();
        return true;
    }
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    // from_chars would also take "inf", "nan" and such in any spelling; only the forms above count.
    for (char c : text)
        if (std::isalpha(static_cast<unsigned char>(c)) && c != 'e' && c != 'E') return false;
    auto res = std::from_chars(text.data(), text.data() + text.size(), out);
    return res.ec == std::errc() && res.ptr == text.data() + text.size() && std::isfinite(out);
}

const char* JsonTypeName(const Json& j) { return j.type_name(); }

bool ReadJsonBool(const Json& j, bool& out, ReadError& err) {
    if (j.is_boolean()) {
        out = j.get<bool>();
        return true;
    }
    if (j.is_number_integer()) {
        out = j.get<int64_t>() != 0;
        return true;
    }
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (s == "true" || s == "false") {
            out = s == "true";
            return true;
        }
        err.message = "expected a flag, found the text \"" + j.get<std::string>() + "\"";
        return false;
    }
    err.message = std::string("expected a flag, found ") + JsonTypeName(j);
    return false;
}

bool ReadJsonInteger(const Json& j, int64_t min, int64_t max, int64_t& out, ReadError& err) {
    int64_t v = 0;
    // Goes first because is_number_integer is also true for unsigned values, and reading one above
    // the int64_t maximum as int64_t would wrap.
    if (j.is_number_unsigned()) {
        uint64_t u = j.get<uint64_t>();
        if (u > uint64_t(std::numeric_limits<int64_t>::max())) {
            err.message = "integer out of range: " + j.dump();
            return false;
        }
        v = int64_t(u);
    } else if (j.is_number_integer()) {
        v = j.get<int64_t>();
    } else if (j.is_number_float()) {
        // A number with a fraction goes to the nearest integer, halves to even.
        double d = std::nearbyint(j.get<double>());
        // Written as a negated range so that NaN fails too. The limits lie just inside those of
        // int64_t, about 9.22e18, which keeps the cast below defined.
        if (!(d >= -9.2e18 && d <= 9.2e18)) {
            err.message = "integer out of range: " + j.dump();
            return false;
        }
        v = int64_t(d);
    } else if (j.is_string()) {
        if (!ParseInteger(j.get<std::string>(), v)) {
            err.message = "expected an integer, found the text \"" + j.get<std::string>() + "\"";
            return false;
        }
    } else {
        err.message = std::string("expected an integer, found ") + JsonTypeName(j);
        return false;
    }
    // ReadJson passes the limits of the field's type or enumeration, so its later cast to that
    // type keeps the value.
    if (v < min || v > max) {
        err.message = "value out of range: " + std::to_string(v);
        return false;
    }
    out = v;
    return true;
}

bool ReadJsonDouble(const Json& j, double& out, ReadError& err) {
    if (j.is_number()) {
        out = j.get<double>();
        return true;
    }
    if (j.is_string()) {
        if (ParseDouble(j.get<std::string>(), out)) return true;
        err.message = "expected a number, found the text \"" + j.get<std::string>() + "\"";
        return false;
    }
    err.message = std::string("expected a number, found ") + JsonTypeName(j);
    return false;
}

bool ReadJsonReal(const Json& j, bool single, double& out, ReadError& err) {
    double v = 0;
    if (!ReadJsonDouble(j, v, err)) return false;
    if (!std::isfinite(v)) {
        err.message = "expected a finite number, found " + DoubleText(v);
        return false;
    }
    // Beyond this a double rounds to a float infinity.
    if (single && !(std::fabs(v) < 0x1.ffffffp+127)) {
        err.message = "number too large for a float: " + DoubleText(v);
        return false;
    }
    out = v;
    return true;
}

namespace {

// 5 -> "5", 0.25 -> "0.25", 1e9 -> "1000000000".
std::string NumberText(double v) {
    // 9e15 lies just under 2^53, up to which a double holds each whole number exactly, so the cast
    // loses nothing. A larger value such as 1e20 goes to DoubleText and prints as "1.0e+20".
    if (std::fabs(v) < 9e15 && v == std::trunc(v)) return std::to_string(static_cast<int64_t>(v));
    return DoubleText(v);
}

}  // namespace

bool NumberInBounds(double value, const Bounds& b, ReadError& err) {
    if (!b.set || (value >= b.min && value <= b.max)) return true;
    err.message = NumberText(value) + " is out of range " + NumberText(b.min) + " to " + NumberText(b.max);
    return false;
}

bool RowsInBounds(size_t rows, const Bounds& b, ReadError& err) {
    if (!b.set || (double(rows) >= b.min && double(rows) <= b.max)) return true;
    if (rows == 0) err.message = "no rows, at least " + NumberText(b.min) + " needed";
    else err.message = std::to_string(rows) + " rows, allowed " + NumberText(b.min) + " to " + NumberText(b.max);
    return false;
}

// The caller takes `first` from the warning count before a nested read, so earlier warnings keep
// the paths they have. Steps arrive from the inside out: "Price" becomes "[2].Price", then
// "listGun[2].Price".
void WarningsInside(ReadError& err, size_t first, std::string_view step) {
    for (size_t i = first; i < err.warnings.size(); ++i) err.warnings[i].Inside(step);
}

void FailureToWarning(ReadError& err, std::string_view then) {
    ReadError w{std::move(err.path), std::move(err.message) + "; " + std::string(then), {}, false};
    // A moved-from string has no guaranteed content, and a path left here would end up in the next
    // failure's path. The new warning holds only the inner path, so the templates call
    // WarningsInside afterwards to add the outer step.
    err.path.clear();
    err.message.clear();
    err.warnings.push_back(std::move(w));
}

void ReportWarnings(const std::vector<ReadError>& warnings) {
    const std::string* prefix = WarningPrefix::Current();
    for (const ReadError& w : warnings) engine::LogWarning((prefix ? *prefix : std::string()) + w.Text());
}

// Flags and numbers are taken as text too: true gives "True", 12 gives "12". A null fails here, so
// the field, list and map reads deal with nulls before calling.
bool ReadJsonString(const Json& j, std::string& out, ReadError& err) {
    if (j.is_string()) out = j.get<std::string>();
    else if (j.is_boolean()) out = j.get<bool>() ? "True" : "False";
    else if (j.is_number()) out = j.dump();
    else {
        err.message = std::string("expected a text, found ") + JsonTypeName(j);
        return false;
    }
    return true;
}

}  // namespace record

namespace {
thread_local const WarningPrefix* currentPrefix = nullptr;
}

// Live prefixes form a stack on each thread, linked through outer. They must be destroyed in
// reverse order on the thread that made them, as scoped locals are, or currentPrefix would point
// to a dead one.
WarningPrefix::WarningPrefix(std::string text) : text(std::move(text)), outer(currentPrefix) { currentPrefix = this; }
WarningPrefix::~WarningPrefix() { currentPrefix = outer; }
const std::string* WarningPrefix::Current() { return currentPrefix ? &currentPrefix->text : nullptr; }

static void DumpTo(const Json& j, std::string& out) {
    switch (j.type()) {
        case Json::value_t::object: {
            out += '{';
            bool first = true;
            for (auto it = j.begin(); it != j.end(); ++it) {
                if (!first) out += ',';
                first = false;
                out += Json(it.key()).dump(-1, ' ', false, Json::error_handler_t::replace);
                out += ':';
                DumpTo(*it, out);
            }
            out += '}';
            break;
        }
        case Json::value_t::array: {
            out += '[';
            for (size_t i = 0; i < j.size(); ++i) {
                if (i) out += ',';
                DumpTo(j[i], out);
            }
            out += ']';
            break;
        }
        case Json::value_t::number_float: {
            double d = j.get<double>();
            // FloatJson has already turned a record's non-finite numbers into texts, so null is
            // for those put into the tree directly.
            if (std::isfinite(d)) out += record::DoubleText(d);
            else out += "null";
            break;
        }
        default: out += j.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
}

std::string DumpJson(const Json& json) {
    std::string out;
    DumpTo(json, out);
    return out;
}

std::optional<Json> ParseJson(std::string_view text, std::string* error) {
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::exception& e) {
        if (error) *error = e.what();
    }
    return std::nullopt;
}

}  // namespace game
