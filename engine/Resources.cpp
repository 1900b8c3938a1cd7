/*
 * Serves templates, texts, sprites and clips from maps keyed by path, falling back to files under
 * the content folder for the last three. Instantiate looks a template up and runs its builder on a
 * fresh object. Sprites and clips share one lookup, which adds an entry for a file it finds;
 * entries are not erased, so pointers handed out stay valid as long as the Resources object lives.
 * UnloadUnusedAssets clears loaded flags and tells the listeners, and the next lookup sets the
 * flag again.
 */
#include "engine/Resources.h"

#include <set>

#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/audio/Audio.h"
#include "engine/ui/Graphic.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/World.h"
#include "engine/GameObject.h"

namespace fs = std::filesystem;

namespace engine {

std::string DefaultContentDir() {
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("VEXMORA_CONTENT_DIR"); env && *env) return env;
#ifdef VEXMORA_SOURCE_DIR
    fs::path src = fs::path(VEXMORA_SOURCE_DIR) / "content";
    if (fs::exists(src)) return src.string();
#endif
    return "content";
}

std::string DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return (fs::path(xdg) / "vexmora").string();
    const char* home = std::getenv("HOME");
    // With neither variable set, the folder ends up below the current directory.
    return (fs::path(home && *home ? home : ".") / ".local" / "share" / "vexmora").string();
}

Resources::Resources(World& w, std::string dir) : world(w), contentDir(std::move(dir)) {}

// Judges the text alone, without touching the disk. Parts are compared whole, so "a/../b" is
// refused although it would stay inside, while "a..b" passes.
bool Resources::IsSafeRelativePath(const std::string& path) {
    if (path.empty() || path[0] == '/' || path[0] == '\\') return false;
    // An embedded null character would cut the path short once it reaches the system as a C
    // string.
    if (path.find('\\') != std::string::npos || path.find('\0') != std::string::npos) return false;
    fs::path p(path);
    for (const auto& part : p)
        if (part == ".." || part.string().find(':') != std::string::npos) return false;
    return true;
}

std::optional<std::string> Resources::ContentFile(const std::string& relative) const {
    if (!IsSafeRelativePath(relative)) return std::nullopt;
    return (fs::path(contentDir) / relative).string();
}

// "ui/star" gives "star"; a path without a slash is returned whole.
static std::string LastSegment(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Registering a path again replaces the entry in place, so a pointer obtained earlier from
// LoadTemplate then shows the new builder.
void Resources::RegisterTemplate(const std::string& path, TemplateBuilder builder) {
    templates[path] = Template{path, LastSegment(path), std::move(builder)};
}

const Template* Resources::LoadTemplate(const std::string& path) {
    auto it = templates.find(path);
    if (it == templates.end()) {
        world.GetLog().Error("Resources: no template at \"" + path + "\"");
        return nullptr;
    }
    return &it->second;
}

// The object is created and built inside one batch, with this world in scope. A template without a
// builder gives a bare object.
GameObject* Resources::Instantiate(const Template& t, Transform* parent) {
    World::Scope scope(world);
    world.BeginBatch();
    GameObject* go = world.CreateObject(t.name, parent);
    if (t.build) t.build(*go);
    // Named after the builder has run, so the suffixed template name wins over a name set by the
    // builder.
    go->SetName(t.name + kCopySuffix);
    world.EndBatch();
    return go;
}

std::vector<std::string> Resources::TemplatePaths() const {
    std::vector<std::string> paths;
    paths.reserve(templates.size());
    for (const auto& entry : templates) paths.push_back(entry.first);
    return paths;
}

GameObject* Resources::Instantiate(const std::string& path, Transform* parent) {
    const Template* t = LoadTemplate(path);
    return t ? Instantiate(*t, parent) : nullptr;
}

void Resources::RegisterText(const std::string& path, std::string text) { texts[path] = std::move(text); }

// A registered text hides a file of the same path. Otherwise the exact name is tried before the
// extensions, so "levels" prefers levels.json to levels.csv.
std::optional<std::string> Resources::LoadText(const std::string& path) {
    if (auto it = texts.find(path); it != texts.end()) return it->second;
    if (IsSafeRelativePath(path)) {
        for (const char* ext : {"", ".json", ".txt", ".csv"}) {
            fs::path file = fs::path(contentDir) / (path + ext);
            // With an error code, a missing or unreadable path counts as not found instead of
            // throwing.
            std::error_code ec;
            if (fs::is_regular_file(file, ec)) {
                // Binary mode keeps line endings as they are in the file.
                std::ifstream in(file, std::ios::binary);
                std::stringstream ss;
                ss << in.rdbuf();
                return ss.str();
            }
        }
    }
    world.GetLog().Error("Resources: no text asset at \"" + path + "\"");
    return std::nullopt;
}

// The empty file marks a name-only entry, which FindAsset returns without ever marking it loaded.
void Resources::RegisterSprite(const std::string& path) { sprites[path] = Asset{path, LastSegment(path), ""}; }
void Resources::RegisterClip(const std::string& path) { clips[path] = Asset{path, LastSegment(path), ""}; }

// The table is asked first, so a known path causes no disk access. For a new one the forms are
// folder prefixes tried in order: with "" and "sounds/", the clip "hit" is sought in the content
// root before sounds/.
const Asset* Resources::FindAsset(std::map<std::string, Asset>& table, const std::string& path,
                                  const std::vector<std::string>& fileForms, const char* kind, bool quiet) {
    if (auto it = table.find(path); it != table.end()) {
        // Being asked for counts as loading again, which undoes an earlier UnloadUnusedAssets for
        // assets that have a file.
        it->second.loaded = !it->second.file.empty();
        return &it->second;
    }
    if (IsSafeRelativePath(path)) {
        for (const auto& form : fileForms) {
            fs::path file = fs::path(contentDir) / (form + path);
            std::string f = file.string();
            for (const char* ext : {".png", ".wav", ".ogg"}) {
                std::error_code ec;
                if (fs::is_regular_file(f + ext, ec)) {
                    // Stored under the requested path, not the file name, so the next request hits
                    // the table.
                    auto [it, _] = table.emplace(path, Asset{path, LastSegment(path), f + ext, true});
                    return &it->second;
                }
            }
        }
    }
    if (!quiet) world.GetLog().Error(std::string("Resources: no ") + kind + " at \"" + path + "\"");
    return nullptr;
}

const Sprite* Resources::LoadSprite(const std::string& path) { return FindAsset(sprites, path, {"sprites/"}, "sprite"); }

const AudioClip* Resources::LoadClip(const std::string& path) { return FindAsset(clips, path, {"", "sounds/"}, "audio clip"); }
const AudioClip* Resources::FindClip(const std::string& path) {
    return FindAsset(clips, path, {"", "sounds/"}, "audio clip", true);
}

// Files found on disk are first added to the table, then the answer is read from the table, which
// merges in registered names and gives the name order. For "ui", "ui/star" is returned but
// "ui/icons/star" is not, having a further slash.
std::vector<const Sprite*> Resources::LoadAllSprites(const std::string& folder) {
    std::vector<const Sprite*> out;
    std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    if (IsSafeRelativePath(folder)) {
        std::error_code ec;
        fs::path dir = fs::path(contentDir) / "sprites" / folder;
        if (fs::is_directory(dir, ec))
            for (auto& e : fs::directory_iterator(dir, ec))
                if (e.path().extension() == ".png") {
                    // New entries start as not loaded, since listing a folder does not ask for the
                    // data. Known entries are left alone, keeping their flag.
                    std::string p = prefix + e.path().stem().string();
                    if (!sprites.count(p)) sprites.emplace(p, Asset{p, e.path().stem().string(), e.path().string()});
                }
    }
    for (auto& [p, a] : sprites)
        if (p.size() > prefix.size() && p.compare(0, prefix.size(), prefix) == 0 &&
            p.find('/', prefix.size()) == std::string::npos)
            out.push_back(&a);
    return out;
}

// Works in two passes: gather what live components and sounding voices use, then release the
// loaded rest. Components hold assets by pointer, whereas voices name their clip by path, hence
// the two sets.
void Resources::UnloadUnusedAssets() {
    ++unloadCount;
    std::set<const Asset*> held;
    std::set<std::string> sounding;
    world.ForEachObject(
        [&](GameObject& go) {
            for (const auto& c : go.Components()) {
                if (!c->IsAlive()) continue;
                if (auto* image = dynamic_cast<const Image*>(c.get())) held.insert(image->GetSprite());
                else if (auto* sr = dynamic_cast<const SpriteRenderer*>(c.get())) held.insert(sr->sprite);
                else if (auto* source = dynamic_cast<const AudioSource*>(c.get())) held.insert(source->clip);
            }
            return true;
        },
        true);
    if (AudioRecorder* rec = world.FindService<AudioRecorder>())
        for (const Voice& v : rec->Voices()) sounding.insert(v.clip);
    for (auto* table : {&sprites, &clips})
        for (auto& [path, asset] : *table) {
            if (!asset.loaded || held.count(&asset) || sounding.count(path)) continue;
            // Cleared before the listeners run, so IsLoaded already answers false for this asset
            // inside them. The listener list is copied anew for each asset, so one that removes
            // itself misses the assets that follow.
            asset.loaded = false;
            auto listeners = releaseListeners;  // a listener may remove itself
            for (auto& [token, fn] : listeners) fn(asset);
        }
}

bool Resources::IsLoaded(const std::string& path) const {
    for (const auto* table : {&sprites, &clips})
        if (auto it = table->find(path); it != table->end() && it->second.loaded) return true;
    return false;
}

// Tokens count upward and are not reused, so a stale token cannot remove a later listener.
// Listeners are called in token order.
int Resources::AddReleaseListener(std::function<void(const Asset&)> onRelease) {
    int token = nextListener++;
    releaseListeners[token] = std::move(onRelease);
    return token;
}

void Resources::RemoveReleaseListener(int token) { releaseListeners.erase(token); }

}  // namespace engine
