// Draws every picture, synthesizes every sound and builds every model the game names into a
// content folder:
//   artgen [--content DIR] [--out DIR] [--list] [--sheet FILE]
// The content folder's title data, maps, countries and languages decide the names; the output
// folder (the content folder itself by default) gets sprites/, sounds/ and models/ (a .glb a
// mesh name, materials.json and the palette), and files that no name asks for any more are
// removed from them. --sheet draws every picture into
// one PNG, side by side, to look them over.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "engine/Resources.h"
#include "engine/device/Device.h"
#include "tools/art/ArtNames.h"
#include "tools/art/ModelArt.h"
#include "tools/art/SoundArt.h"
#include "tools/art/SpriteArt.h"

namespace fs = std::filesystem;

namespace {

// Creates missing parent folders first, because an ofstream makes the file but not its folder. An
// error there is not looked at directly: if the folder is still missing, the open fails, the write
// does nothing and the result is false. An existing file is replaced whole.
bool WriteFile(const fs::path& file, const std::string& bytes) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}

// Removes files under `dir` with extension `ext` that are not in `keep`, then empty folders.
int RemoveStale(const fs::path& root, const fs::path& dir, const char* ext, const std::set<std::string>& keep) {
    int removed = 0;
    std::error_code ec;
    // A folder that does not exist has nothing stale in it, so the count is 0 and the directory
    // walk is not started.
    if (!fs::is_directory(dir, ec)) return 0;
    // The paths are gathered before anything is deleted, since it is unspecified whether an
    // iterator notices files removed during its walk.
    std::vector<fs::path> files;
    for (auto& e : fs::recursive_directory_iterator(dir, ec))
        if (e.is_regular_file() && e.path().extension() == ext) files.push_back(e.path());
    // `keep` holds paths relative to `root` with forward slashes, so each file is brought to that
    // same form before the lookup. On Windows the native separators would match nothing and every
    // file would count as stale.
    for (const auto& f : files)
        if (!keep.count(fs::relative(f, root).generic_string())) {
            std::printf("artgen: removing %s\n", f.string().c_str());
            fs::remove(f, ec);
            ++removed;
        }
    return removed;
}

// Every picture scaled into a 100 x 100 cell (nearest pixel), ten to a row, on a dark ground.
bool WriteSheet(const std::string& file, const std::vector<std::string>& names) {
    const int cell = 100, perRow = 10;
    // Rounds up, so 23 names give (23 + 9) / 10 = 3 rows. With no names the height below still
    // allows one row, which keeps the image from being empty.
    const int rows = int((names.size() + perRow - 1) / perRow);
    const int w = cell * perRow, h = cell * std::max(1, rows);
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4, 0);
    // Alpha is set to opaque once here; the blending below writes only the three colour channels,
    // so it stays 255.
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    for (size_t i = 0; i < px.size(); i += 4) px[i] = px[i + 1] = 40, px[i + 2] = 48;
    for (size_t n = 0; n < names.size(); ++n) {
        art::Picture p = art::DrawSprite(names[n]);
        // The longer side is fitted to 96 pixels, leaving a 2 pixel margin, and the proportions
        // are kept. A 192 x 96 picture gets scale 0.5 and covers 96 x 48 at the top left of its
        // cell.
        float scale = float(cell - 4) / float(std::max(p.width, p.height));
        int ox = int(n % perRow) * cell + 2, oy = int(n / perRow) * cell + 2;
        for (int y = 0; y < int(float(p.height) * scale); ++y)
            for (int x = 0; x < int(float(p.width) * scale); ++x) {
                // Walks the target pixels and divides by the scale to find the source, so
                // enlarging leaves no holes. At scale 0.5, target column 95 reads source column
                // 190.
                const uint8_t* s = &p.rgba[(size_t(int(float(y) / scale)) * size_t(p.width) + size_t(int(float(x) / scale))) * 4];
                uint8_t* d = &px[(size_t(oy + y) * size_t(w) + size_t(ox + x)) * 4];
                // Blends by the source alpha over what is already there: 200 at alpha 128 over the
                // ground's 40 gives (200 * 128 + 40 * 127) / 255 = 120.
                for (int k = 0; k < 3; ++k) d[k] = uint8_t((s[k] * s[3] + d[k] * (255 - s[3])) / 255);
            }
    }
    return engine::WritePng(file, w, h, px);
}

}  // namespace

int main(int argc, char** argv) {
    std::string content = engine::DefaultContentDir(), out;
    bool list = false;
    std::string sheet;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An option that needs a value but comes last fails the `i + 1 < argc` test and falls
        // through to the usage message with exit code 2.
        if ((a == "--content" || a == "--out") && i + 1 < argc) (a == "--content" ? content : out) = argv[++i];
        else if (a == "--list") list = true;
        else if (a == "--sheet" && i + 1 < argc) sheet = argv[++i];
        else {
            std::fprintf(stderr, "usage: artgen [--content DIR] [--out DIR] [--list] [--sheet FILE]\n");
            return 2;
        }
    }
    // Resolved after the whole command line is read, so `--content` and `--out` may come in either
    // order.
    if (out.empty()) out = content;
    const auto sprites = art::SpriteNames(content);
    const auto clips = art::ClipNames(content);
    // Listing returns before anything is written or removed, and wins over `--sheet` if both are
    // given.
    if (list) {
        for (const auto& s : sprites) std::printf("sprite %-15s %s\n", art::KindName(art::KindOf(s)), s.c_str());
        for (const auto& c : clips) std::printf("sound  %-15s %s\n", art::SoundKindOf(c).c_str(), c.c_str());
        for (const auto& m : art::ModelNames(content)) std::printf("model  %s\n", m.c_str());
        return 0;
    }
    if (!sheet.empty()) return WriteSheet(sheet, sprites) ? 0 : 1;
    // Collects the output path of each wanted file across the three loops below; RemoveStale at
    // the end deletes what is not in it, so a new kind of output in those folders with a matching
    // extension must be added here too.
    std::set<std::string> keep;
    int failed = 0;
    for (const auto& name : sprites) {
        // A skipped name is neither kept nor counted as a failure, so it does not change the exit
        // code.
        if (!engine::Resources::IsSafeRelativePath(name)) {
            std::fprintf(stderr, "artgen: skipping the unsafe sprite name \"%s\"\n", name.c_str());
            continue;
        }
        art::Picture p = art::DrawSprite(name);
        std::string png = engine::EncodePng(p.width, p.height, 4, {reinterpret_cast<const char*>(p.rgba.data()), p.rgba.size()});
        std::string rel = art::SpriteFile(name);
        // Entered before the write, so a failed write does not also make the file count as stale.
        keep.insert(rel);
        if (png.empty() || !WriteFile(fs::path(out) / rel, png)) ++failed, std::fprintf(stderr, "artgen: can not write %s\n", rel.c_str());
    }
    for (const auto& path : clips) {
        std::string rel = art::ClipFile(path);
        keep.insert(rel);
        if (!WriteFile(fs::path(out) / rel, art::EncodeWav(art::SynthClip(path))))
            ++failed, std::fprintf(stderr, "artgen: can not write %s\n", rel.c_str());
    }
    const auto models = art::ModelNames(content);
    for (const auto& mesh : models) {
        if (!engine::Resources::IsSafeRelativePath(mesh)) {
            std::fprintf(stderr, "artgen: skipping the unsafe mesh name \"%s\"\n", mesh.c_str());
            continue;
        }
        const std::string rel = art::ModelFile(mesh);
        // Must come before the check for an artist's file: that branch leaves the loop early, and
        // without this entry RemoveStale would delete the very file it meant to keep.
        keep.insert(rel);
        std::error_code ec;
        // An existing model is overwritten only if IsGeneratedGlb recognises its bytes. The stream
        // lives in this block, so it is closed before WriteFile opens the same path.
        if (fs::exists(fs::path(out) / rel, ec)) {
            std::ifstream in(fs::path(out) / rel, std::ios::binary);
            const std::string old{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            if (!art::IsGeneratedGlb(old)) {
                std::printf("artgen: keeping the artist's %s\n", rel.c_str());
                continue;
            }
        }
        const std::string glb = art::EncodeGlb(art::BuildModel(mesh, content));
        if (glb.empty() || !WriteFile(fs::path(out) / rel, glb)) ++failed, std::fprintf(stderr, "artgen: can not write %s\n", rel.c_str());
    }
    const art::Picture palette = art::PaletteTexture();
    // These two files are not in `keep`; they survive the cleanup because it looks only at .glb
    // files in models. If the palette fails, the materials are not attempted, and the pair counts
    // as one failure.
    if (!WriteFile(fs::path(out) / "models" / art::kPaletteFile,
                   engine::EncodePng(palette.width, palette.height, 4,
                                     {reinterpret_cast<const char*>(palette.rgba.data()), palette.rgba.size()})) ||
        !WriteFile(fs::path(out) / "models" / "materials.json", art::MaterialsJson(content)))
        ++failed, std::fprintf(stderr, "artgen: can not write the models' materials\n");
    // The root is `out` rather than the subfolder, so the relative paths start with sprites/,
    // sounds/ or models/ like the entries in `keep`.
    int removed = RemoveStale(out, fs::path(out) / "sprites", ".png", keep) + RemoveStale(out, fs::path(out) / "sounds", ".wav", keep) +
                  RemoveStale(out, fs::path(out) / "models", ".glb", keep);
    // The totals count names asked for, including skipped ones and models left to the artist, not
    // files written.
    std::printf("artgen: %zu pictures, %zu sounds and %zu models in %s (%d removed)\n", sprites.size(), clips.size(), models.size(),
                out.c_str(), removed);
    return failed ? 1 : 0;
}
