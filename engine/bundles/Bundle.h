#pragma once
// Our downloadable asset bundle: named text assets, object template descriptions and scene
// descriptions, under a name, a version and the SHA-256 digest of the payload.
//
// File form (UTF-8 text):
//   VEXBUNDLE 1\n
//   {"name":"JSON","version":3,"type":"Assets","sha256":"<64 hex digits>"}\n
//   {"texts":{"ZombieMatchBaseData":"..."},"templates":{"Zombie_01":{...}},"scenes":{...}}
// The digest covers exactly the bytes after the second line break, so a truncated or altered
// download is refused before anything reads it.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::bundles {

// Lower-case hex SHA-256 of the bytes.
std::string Sha256Hex(std::string_view bytes);

class Bundle {
public:
    static constexpr std::string_view kMagic = "VEXBUNDLE 1";

    // The bundle in `file`, or none with the reason in `error`.
    static std::optional<Bundle> Parse(std::string_view file, std::string* error = nullptr);
    // A bundle file for the payload ({"texts":{}, "templates":{}, "scenes":{}}, each optional).
    static std::string Encode(const std::string& name, int version, const std::string& type,
                              const nlohmann::ordered_json& payload);

    const std::string& Name() const { return name; }
    int Version() const { return version; }
    const std::string& Type() const { return type; }
    const std::string& Digest() const { return digest; }
    // A bundle of scenes: its type says so, or it holds scenes.
    bool IsSceneBundle() const { return type == "Scene" || !payload["scenes"].empty(); }

    bool Contains(const std::string& assetName) const;
    std::vector<std::string> AssetNames() const;  // texts, then templates, by name
    std::vector<std::string> SceneNames() const;
    std::optional<std::string> LoadText(const std::string& assetName) const;
    const nlohmann::ordered_json* TemplateDescription(const std::string& assetName) const;
    const nlohmann::ordered_json* SceneDescription(const std::string& sceneName) const;

private:
    std::string name;
    int version = 0;
    std::string type;
    std::string digest;
    nlohmann::ordered_json payload;
};

}  // namespace engine::bundles
