/*
 * Reads and writes the bundle file form and answers lookups in its payload. Parse goes from the
 * outside in: magic line, header fields, digest of the body, then the payload's shape, and a
 * Bundle is handed out only when all of them hold. The lookups rely on that: they index the three
 * sections and read the texts without checking again. Encode is the counterpart and hashes the
 * very bytes it appends.
 */
#include "engine/bundles/Bundle.h"

#include <openssl/evp.h>

namespace engine::bundles {

std::string Sha256Hex(std::string_view bytes) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(bytes.data(), bytes.size(), md, &len, EVP_sha256(), nullptr);
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < len; ++i) {
        // High half first, so the byte 0xAF becomes "af"; the 32 bytes of a digest give 64
        // characters.
        out += hex[md[i] >> 4];
        out += hex[md[i] & 15];
    }
    return out;
}

// Returns false so that a check can fail in one expression; `error` may be null when the caller
// wants no reason.
static bool Fail(std::string* error, const char* text) {
    if (error) *error = text;
    return false;
}

std::optional<Bundle> Bundle::Parse(std::string_view file, std::string* error) {
    size_t first = file.find('\n');
    if (first == std::string_view::npos || file.substr(0, first) != kMagic) {
        Fail(error, "Bundle is not in the bundle format");
        return std::nullopt;
    }
    size_t second = file.find('\n', first + 1);
    if (second == std::string_view::npos) {
        Fail(error, "Bundle header is malformed");
        return std::nullopt;
    }
    // With exceptions turned off, bad JSON yields a discarded value, which the is_object test
    // below refuses like any other wrong header.
    auto header = nlohmann::json::parse(file.substr(first + 1, second - first - 1), nullptr, false);
    if (!header.is_object() || !header.contains("name") || !header["name"].is_string() ||
        !header.contains("version") || !header["version"].is_number_integer() || !header.contains("sha256") ||
        !header["sha256"].is_string() || (header.contains("type") && !header["type"].is_string())) {
        Fail(error, "Bundle header is malformed");
        return std::nullopt;
    }
    std::string_view body = file.substr(second + 1);
    // Compared before the payload is parsed, so a damaged body never reaches the JSON reader. The
    // comparison is exact text: a header digest in upper-case hex does not match.
    if (Sha256Hex(body) != header["sha256"].get<std::string>()) {
        Fail(error, "Bundle digest does not match");
        return std::nullopt;
    }
    auto payload = nlohmann::ordered_json::parse(body, nullptr, false);
    bool ok = payload.is_object();
    if (ok) {
        for (const char* part : {"texts", "templates", "scenes"}) {
            // A missing section is added as an empty object. The const lookups below index all
            // three by name, and on a const JSON object that requires the key to exist.
            if (!payload.contains(part)) payload[part] = nlohmann::ordered_json::object();
            if (!payload[part].is_object()) ok = false;
        }
    }
    if (ok) {
        // Texts must be strings and the other entries objects; one wrong entry refuses the whole
        // bundle.
        for (auto& [k, v] : payload["texts"].items()) ok = ok && v.is_string();
        for (auto& [k, v] : payload["templates"].items()) ok = ok && v.is_object();
        for (auto& [k, v] : payload["scenes"].items()) ok = ok && v.is_object();
    }
    if (!ok) {
        Fail(error, "Bundle payload is malformed");
        return std::nullopt;
    }
    Bundle b;
    b.name = header["name"].get<std::string>();
    b.version = header["version"].get<int>();
    b.type = header.value("type", std::string());
    b.digest = header["sha256"].get<std::string>();
    b.payload = std::move(payload);
    return b;
}

std::string Bundle::Encode(const std::string& name, int version, const std::string& type,
                           const nlohmann::ordered_json& payload) {
    // Dumped once, and the same string is hashed and appended; a second dump with other spacing
    // would break the digest. A dump without indentation holds no raw line break, so the header
    // also stays on its single line.
    std::string body = payload.dump();
    nlohmann::ordered_json header;
    header["name"] = name;
    header["version"] = version;
    header["type"] = type;
    header["sha256"] = Sha256Hex(body);
    return std::string(kMagic) + "\n" + header.dump() + "\n" + body;
}

bool Bundle::Contains(const std::string& assetName) const {
    // Scenes are not assets here: a scene's name is found through SceneNames and SceneDescription
    // only.
    return payload["texts"].contains(assetName) || payload["templates"].contains(assetName);
}

std::vector<std::string> Bundle::AssetNames() const {
    std::vector<std::string> out;
    for (auto& [k, v] : payload["texts"].items()) out.push_back(k);
    for (auto& [k, v] : payload["templates"].items()) out.push_back(k);
    return out;
}

std::vector<std::string> Bundle::SceneNames() const {
    std::vector<std::string> out;
    for (auto& [k, v] : payload["scenes"].items()) out.push_back(k);
    return out;
}

std::optional<std::string> Bundle::LoadText(const std::string& assetName) const {
    auto& t = payload["texts"];
    auto it = t.find(assetName);
    if (it == t.end()) return std::nullopt;
    // Parse has checked that every text is a string, so this conversion can not throw for a parsed
    // bundle.
    return it->get<std::string>();
}

const nlohmann::ordered_json* Bundle::TemplateDescription(const std::string& assetName) const {
    auto& t = payload["templates"];
    auto it = t.find(assetName);
    // Points into this bundle's payload, so the result must not be used after the bundle is gone.
    return it == t.end() ? nullptr : &*it;
}

const nlohmann::ordered_json* Bundle::SceneDescription(const std::string& sceneName) const {
    auto& t = payload["scenes"];
    auto it = t.find(sceneName);
    return it == t.end() ? nullptr : &*it;
}

}  // namespace engine::bundles
