#pragma once
// Resources by path: object templates (builder functions), text assets, sprites and audio clips.
// Paths are relative, with '/' separators; nothing outside the content folder is ever read.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class GameObject;
class Transform;
class World;

using TemplateBuilder = std::function<void(GameObject& root)>;

struct Template {
    std::string path;
    std::string name;  // last segment of the path
    TemplateBuilder build;
};

// A named asset: a sprite or a clip. `file` is empty when only the name is known.
struct Asset {
    std::string path;
    std::string name;
    std::string file;
    bool loaded = false;  // a file asset whose data has been asked for and not released since
};
using Sprite = Asset;
using AudioClip = Asset;

class Resources {
public:
    Resources(World& w, std::string contentDir);

    const std::string& ContentDir() const { return contentDir; }
    // The file for a relative path inside the content folder; none for unsafe paths.
    std::optional<std::string> ContentFile(const std::string& relative) const;
    static bool IsSafeRelativePath(const std::string& path);

    void RegisterTemplate(const std::string& path, TemplateBuilder builder);
    bool HasTemplate(const std::string& path) const { return templates.count(path) > 0; }
    // Every registered template path, in name order (the model list walks them all).
    std::vector<std::string> TemplatePaths() const;
    // Logs an error and returns null when there is no such template.
    const Template* LoadTemplate(const std::string& path);
    // A copy named after the template with the copy suffix, at the root of the active scene or
    // under `parent` (the template's placement taken as local to the parent).
    GameObject* Instantiate(const Template& t, Transform* parent = nullptr);
    GameObject* Instantiate(const std::string& path, Transform* parent = nullptr);
    static constexpr const char* kCopySuffix = "(Clone)";

    // Text assets: registered texts first, then content/<path>, <path>.json or <path>.txt.
    void RegisterText(const std::string& path, std::string text);
    // Whether a text was registered under `path` (content files are not looked at).
    bool HasRegisteredText(const std::string& path) const { return texts.count(path) > 0; }
    std::optional<std::string> LoadText(const std::string& path);

    // Sprites: registered names, or files content/sprites/<path>.png.
    void RegisterSprite(const std::string& path);
    const Sprite* LoadSprite(const std::string& path);
    // Every sprite directly inside `folder`, by name order.
    std::vector<const Sprite*> LoadAllSprites(const std::string& folder);
    // Audio clips: registered names, or files content/<path>.wav / .ogg.
    void RegisterClip(const std::string& path);
    const AudioClip* LoadClip(const std::string& path);
    // The same without the error line: for callers to whom a missing clip is ordinary.
    const AudioClip* FindClip(const std::string& path);

    // Releases the data of every loaded file asset that nothing holds (no live Image,
    // SpriteRenderer or AudioSource, no sounding voice): each goes to the release listeners
    // (the renderer's pictures, the mixer's samples) and reads as not loaded until asked for
    // again. Its name entry stays, so a pointer handed out earlier never dangles.
    void UnloadUnusedAssets();
    int UnloadCount() const { return unloadCount; }
    bool IsLoaded(const std::string& path) const;
    int AddReleaseListener(std::function<void(const Asset&)> onRelease);
    void RemoveReleaseListener(int token);

private:
    const Asset* FindAsset(std::map<std::string, Asset>& table, const std::string& path,
                           const std::vector<std::string>& fileForms, const char* kind, bool quiet = false);
    World& world;
    std::string contentDir;
    std::map<std::string, Template> templates;
    std::map<std::string, std::string> texts;
    std::map<std::string, Asset> sprites;
    std::map<std::string, Asset> clips;
    int unloadCount = 0;
    std::map<int, std::function<void(const Asset&)>> releaseListeners;
    int nextListener = 1;
};

// The content folder: $VEXMORA_CONTENT_DIR, else the source tree's content/, else ./content.
std::string DefaultContentDir();
// The user's data folder: $XDG_DATA_HOME/vexmora, else ~/.local/share/vexmora.
std::string DefaultDataDir();

}  // namespace engine
