#pragma once
// The desktop front end of one world: an SDL window (or an offscreen surface) with an OpenGL 3.3
// context that draws the world through its cameras and the widget tree on top, feeds mouse and
// keys into Input, and plays the clips that sound on the world's audio sources.
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/frontend/MatchView.h"
#include "engine/Math.h"

struct SDL_Window;
struct SDL_Surface;
struct SDL_Rect;
struct SDL_FRect;
struct SDL_Color;
typedef struct _TTF_Font TTF_Font;

namespace engine {
class GameObject;
class World;
class Text;
struct DrawItem;
}  // namespace engine

namespace frontend {

class GlRenderer;
class SceneView;
struct GlTexture;

struct FrontendOptions {
    int width = 1280;
    int height = 720;
    std::string title = "Vexmora";
    bool hidden = false;    // no window shown (offscreen runs, screenshots)
    bool sound = true;
    std::string fontFile;   // empty: the DejaVu font from the system
};

// The font the game's texts use, when the system has it.
std::string DefaultFontFile();

using Vec2Px = engine::Vec2;  // a window point, rows running down

class SdlFrontend {
public:
    explicit SdlFrontend(engine::World& w);
    ~SdlFrontend();
    SdlFrontend(const SdlFrontend&) = delete;
    SdlFrontend& operator=(const SdlFrontend&) = delete;

    // Opens the window and its OpenGL context; false with a reason when SDL or GL can not.
    bool Open(const FrontendOptions& options, std::string& error);
    bool IsOpen() const { return glContext != nullptr; }

    // Hands the window's events to Input; false once the window was asked to close.
    bool PumpEvents();
    // Draws the current frame (map, widgets, overlays) and shows it.
    void Draw();
    // Plays the clips newly sounding on the world's sources.
    void UpdateAudio();

    // The last drawn frame as RGBA rows top to bottom.
    bool ReadPixels(int& width, int& height, std::vector<uint8_t>& rgba);
    bool Screenshot(const std::string& path);

    // Where a point of the map was drawn in the last frame, in window pixels (y downwards).
    engine::Vec2 MapPoint(const engine::Vec3& p) const;
    // The 3D view, while the frame has a camera; null before Open.
    SceneView* Scene() { return scene.get(); }
    // GL draw calls of the last frame.
    int DrawCalls() const;

    // The modifier that turns the mouse into a second finger.
    static constexpr int kSecondTouch = 1;

private:
    // Keys held, from the key events themselves (pushed events never reach SDL's own state).
    std::set<int> heldKeys;
    int heldItemSlot = -1;  // the number key held on the item bar, or none
    void OpenSound();  // a device, or silence with one line saying why
    struct TextKey;
    struct CachedText {
        GlTexture* texture = nullptr;
        int w = 0, h = 0;
        uint8_t alpha = 255;
        bool shared = false;  // in the renderer's atlas at `uv`, not a texture of its own
        float uv[4] = {0, 0, 1, 1};
        uint64_t usedFrame = 0;
    };
    void SyncScreen();
    void SetClip(const SDL_Rect* r);  // null: none
    void FillRect(const SDL_FRect& r, SDL_Color c);
    void DrawMap();
    // The match's marks with no model of their own, as shapes in the 3D scene.
    void DrawScene();
    // The match over the map: fighters, shots, items, pickups, coins and bursts.
    void DrawMatch();
    void FillDisc(float cx, float cy, float r, SDL_Color c);
    void FillRing(float cx, float cy, float outer, float inner, SDL_Color c);
    // A band `width` pixels wide from one window point to another.
    void FillBand(Vec2Px from, Vec2Px to, float width, SDL_Color c);
    // The mouse as the attack stick while its press began on the ground, not on a widget.
    void FeedSticks(bool keysChanged);
    bool AimFromMouse(float& x, float& z);
    void UseItemKey(int slot, bool down);
    void InstallItemAim();
    // The ground point the camera looks at and the height of ground it shows; false without one.
    bool FollowCamera(float& centreX, float& centreZ, float& viewHeight);
    void DrawUi();
    void DrawGui();
    void DrawQuad(const engine::DrawItem& item);
    void DrawText(engine::Text& text, const engine::DrawItem& item);
    void DrawLabel(const std::string& s, int size, engine::Color c, float x, float y, float w, float h, int align);
    CachedText* Rendered(const std::string& s, int size, bool bold, bool italic, engine::Color c);
    TTF_Font* Font(int size, bool bold, bool italic);
    GlTexture* Picture(const std::string& file);
    void Blit(GlTexture* t, float x, float y, float w, float h, uint8_t alpha);
    void DrawCached(const CachedText& t, float x, float y);  // null when the file can not be read
    void EvictTexts();
    void FeedKey(int sym, int scancode, bool down);
    engine::Vec2 ToScreen(int x, int y) const;

    engine::World& world;
    SDL_Window* window = nullptr;
    void* glContext = nullptr;  // SDL_GLContext
    std::unique_ptr<GlRenderer> gl;
    std::unique_ptr<SceneView> scene;
    bool view3d = false;  // the last frame showed the world through its cameras
    // Where the game's screen sits in the window (letterboxed), for the mouse.
    float viewScale = 1, viewX = 0, viewY = 0;
    FrontendOptions opts;
    int outW = 0, outH = 0;
    float mapScale = 1, mapOriginX = 0, mapOriginZ = 0;  // the map's last placement
    bool ttfStarted = false;
    bool clipOn = false;
    int clipRect[4] = {};           // x, y, w, h of the renderer's clip, when on
    bool videoStarted = false;
    std::map<uint64_t, TTF_Font*> fonts;
    std::unordered_map<std::string, CachedText> texts;
    std::map<std::string, GlTexture*> pictures;  // sprite files
    int releaseToken = 0;  // the resources' release listener
    uint64_t frame = 0;
    bool atlasFull = false;  // texts start a fresh atlas next frame
    MatchScene match;  // what the match shows this frame
    float groundY = 0;
    // Head elements drawn where their fighter is on this map, by how far they move.
    std::vector<std::pair<const engine::GameObject*, engine::Vec2>> headShift;
    bool mouseFiring = false;  // the left button held down on the ground of a match
    engine::Vec2 mouseAt{0, 0};  // the pointer, origin lower left
    bool mouseSeen = false;
    engine::Vec2 shootFed{0, 0};  // the attack stick's axes as last fed
    bool secondTouchDown = false;
    bool mouseTouchDown = false;
    int touchFinger = 0;

    struct Sound;
    std::unique_ptr<Sound> sound;
};

}  // namespace frontend
