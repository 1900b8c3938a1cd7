/*
 * Opens an SDL window with an OpenGL 3.3 context, turns SDL events into engine input, draws the
 * world and its interface, and plays the world's voices through an SDL audio device. Open creates
 * the window, context, renderer and scene in that order, and the destructor releases them in
 * reverse. Each Draw paints the map or 3D scene, then the widgets, then screen texts and overlays,
 * and last stores the letterbox that maps later mouse events back. The game's screen has y upwards
 * from the lower left while the renderer's has y downwards, so positions cross over by subtracting
 * from outH. Pictures, texts, fonts and sound clips are cached on first use; a release listener
 * and a periodic sweep of old texts empty parts of these caches.
 */
#include "app/frontend/SdlFrontend.h"
#include "app/frontend/GlRenderer.h"
#include "app/frontend/PngImage.h"
#include "app/frontend/SceneView.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <set>

#include "engine/Engine.h"
#include "engine/audio/Audio.h"
#include "engine/device/Device.h"
#include "engine/device/Screen.h"
#include "engine/camera/Camera.h"
#include "engine/input/Input.h"
#include "engine/map/MapScene.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Ui.h"
#include "game/battle/ItemInMatchUI.h"

namespace frontend {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

// Takes the first path that exists. An empty result is not an error: Open logs a warning and Font
// then returns null, which makes the text methods skip their work.
std::string DefaultFontFile() {
    for (const char* f : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/dejavu/DejaVuSans.ttf"})
        if (std::filesystem::exists(f)) return f;
    return {};
}

namespace {

// Rounds halves up, as lround does for these non-negative values, without the library call.
Uint8 Byte(float v) { return v > 0 ? Uint8(std::min(v, 1.0f) * 255.0f + 0.5f) : 0; }

// Channels are clamped on the way: 0.5 becomes 128, anything above 1 becomes 255, and zero or less
// becomes 0.
SDL_Color ToSdl(const Color& c) { return SDL_Color{Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}; }

Color Mul(const Color& a, const Color& b) { return Color(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a); }

// A stable colour per sprite name, so placeholder images of one sprite look alike.
Color NameColor(const std::string& name) {
    // The 32-bit FNV-1a hash. Unlike std::hash it gives the same value on every platform, and the
    // unsigned char keeps bytes above 127 from being sign-extended into the upper bits.
    uint32_t h = 2166136261u;
    for (unsigned char ch : name) h = (h ^ ch) * 16777619u;
    // One hash byte for each channel: 0 gives 0.35 and 255 gives about 0.75, so placeholders stay
    // in the middle tones, neither black nor white. The top byte is not used.
    return Color(0.35f + float(h & 0xff) / 640.0f, 0.35f + float((h >> 8) & 0xff) / 640.0f,
                 0.35f + float((h >> 16) & 0xff) / 640.0f, 1);
}

// Translates an SDL key into the name the engine's input expects, or null for a key without one.
// Letters and digits are built in `buf`, so the returned pointer holds only while the caller keeps
// that string alive and unchanged.
const char* KeyName(SDL_Keycode k, std::string& buf) {
    switch (k) {
    case SDLK_ESCAPE: return "Escape";
    case SDLK_RETURN: case SDLK_KP_ENTER: return "Return";
    case SDLK_BACKSPACE: return "Backspace";
    case SDLK_SPACE: return "Space";
    case SDLK_TAB: return "Tab";
    case SDLK_UP: return "UpArrow";
    case SDLK_DOWN: return "DownArrow";
    case SDLK_LEFT: return "LeftArrow";
    case SDLK_RIGHT: return "RightArrow";
    case SDLK_DELETE: return "Delete";
    case SDLK_LSHIFT: case SDLK_RSHIFT: return "Shift";
    case SDLK_LCTRL: case SDLK_RCTRL: return "Control";
    default: break;
    }
    // SDL's letter codes are consecutive lower-case ASCII, so SDLK_d is 3 past SDLK_a and gives
    // 'A' + 3, the name "D".
    if (k >= SDLK_a && k <= SDLK_z) { buf = std::string(1, char('A' + (k - SDLK_a))); return buf.c_str(); }
    if (k >= SDLK_0 && k <= SDLK_9) { buf = std::string(1, char('0' + (k - SDLK_0))); return buf.c_str(); }
    return nullptr;
}

}  // namespace

// ---- sound: a small mixer of the clips that sound on the world's sources ----

struct SdlFrontend::Sound {
    // Zero is what SDL returns when no device could be opened.
    SDL_AudioDeviceID device = 0;
    SDL_AudioSpec format{};  // what the device plays
    struct Playing {
        // Interleaved 16-bit samples, already in the device's format. `pos` counts single samples,
        // so a stereo frame moves it by two.
        std::shared_ptr<std::vector<int16_t>> samples;
        size_t pos = 0;
        float volume = 1;
        bool loop = false;
        // The key UpdateAudio built for the voice; when the game no longer lists that key, the
        // entry is removed.
        std::string key;
    };
    // Guards `playing`, the one container the callback touches. `clips` and `known` are used
    // outside the lock, so the callback must not start reading them.
    std::mutex mutex;  // the callback runs on SDL's audio thread
    std::vector<Playing> playing;
    std::map<std::string, std::shared_ptr<std::vector<int16_t>>> clips;  // by file; null when unreadable
    // A one-shot can finish in the mixer while the game still lists its voice. Its key stays here
    // for that time, which keeps the next update from starting it again.
    std::set<std::string> known;  // voices already started

    // Fills one device buffer, with `len` in bytes: 1024 stereo frames of 16 bits are 4096 bytes,
    // so n is 2048. Voices are summed as floats and clamped once at the end: two samples of 30000
    // add up to 60000 and come out as 32767 instead of wrapping to a negative value. With nothing
    // playing the buffer is still written, as silence.
    static void Callback(void* self, Uint8* stream, int len) {
        auto* s = static_cast<Sound*>(self);
        auto* out = reinterpret_cast<int16_t*>(stream);
        size_t n = size_t(len) / sizeof(int16_t);
        std::vector<float> mix(n, 0.0f);
        std::lock_guard lock(s->mutex);
        for (auto& p : s->playing) {
            const auto& src = *p.samples;
            // Without the empty test a looping clip of no samples would reset pos to 0 and then
            // read past the end of its vector.
            for (size_t i = 0; i < n && !src.empty(); ++i) {
                if (p.pos >= src.size()) {
                    if (!p.loop) break;
                    p.pos = 0;
                }
                mix[i] += float(src[p.pos++]) * p.volume;
            }
        }
        // Finished one-shots leave here, under the same lock. Looping voices stay until
        // UpdateAudio finds that their key is gone.
        std::erase_if(s->playing, [](const Playing& p) { return !p.loop && p.pos >= p.samples->size(); });
        for (size_t i = 0; i < n; ++i) out[i] = int16_t(std::clamp(mix[i], -32768.0f, 32767.0f));
    }

    // Decodes a WAV file into the device's format, which must be known by then because the
    // conversion is built from `format`. The result is cached by file name, null included, so an
    // unreadable file is not opened again for each voice.
    std::shared_ptr<std::vector<int16_t>> Load(const std::string& file) {
        auto it = clips.find(file);
        if (it != clips.end()) return it->second;
        std::shared_ptr<std::vector<int16_t>> data;
        SDL_AudioSpec wav{};
        Uint8* buf = nullptr;
        Uint32 len = 0;
        if (SDL_LoadWAV(file.c_str(), &wav, &buf, &len)) {
            SDL_AudioCVT cvt;
            if (SDL_BuildAudioCVT(&cvt, wav.format, wav.channels, wav.freq, format.format, format.channels, format.freq) >= 0) {
                // SDL converts in place and needs room for the largest intermediate result, len
                // times len_mult; mono turned into stereo, for one, takes twice the bytes.
                std::vector<Uint8> work(size_t(len) * size_t(cvt.len_mult));
                std::copy(buf, buf + len, work.begin());
                cvt.buf = work.data();
                cvt.len = int(len);
                // When the file already matches the device there is nothing to convert and len_cvt
                // is not filled in, so the length then comes from the file's own byte count.
                if (cvt.needed == 0 || SDL_ConvertAudio(&cvt) == 0) {
                    int outLen = cvt.needed ? cvt.len_cvt : int(len);
                    data = std::make_shared<std::vector<int16_t>>(size_t(outLen) / sizeof(int16_t));
                    std::memcpy(data->data(), work.data(), data->size() * sizeof(int16_t));
                }
            }
            SDL_FreeWAV(buf);
        }
        clips[file] = data;
        return data;
    }
};

// Touches no SDL at all; that waits for Open. The listener captures `this`, so its token is kept
// and the destructor must hand it back.
SdlFrontend::SdlFrontend(engine::World& w) : world(w) {
    // Assets the game released are dropped from the picture and sample caches too.
    releaseToken = world.GetResources().AddReleaseListener([this](const engine::Asset& asset) {
        // The entry goes even when it is null, so a picture that could not be read is tried again
        // if the file is asked for later.
        if (auto it = pictures.find(asset.file); it != pictures.end()) {
            if (it->second && gl) gl->DestroyTexture(it->second);
            pictures.erase(it);
        }
        if (sound) sound->clips.erase(asset.file);  // a voice still sounding keeps its own samples
    });
}

// Works with a half-opened object too: each resource is released only if its own pointer or flag
// says that it was made.
SdlFrontend::~SdlFrontend() {
    {
        // The item bar holds a callback that captures this object, so it is cleared before
        // anything the callback reads goes away.
        engine::World::Scope scope(world);
        game::ItemInMatchUI::S().screenRay = nullptr;
    }
    world.GetResources().RemoveReleaseListener(releaseToken);
    // Textures are destroyed through the renderer, so this comes before gl.reset().
    if (gl) {
        for (auto& [k, t] : texts) gl->DestroyTexture(t.texture);
        for (auto& [k, t] : pictures) gl->DestroyTexture(t);
    }
    for (auto& [k, f] : fonts) TTF_CloseFont(f);
    // The audio thread calls back with a pointer to the Sound object. Closing the device ends
    // those calls, so it has to come before the object is freed.
    if (sound && sound->device) SDL_CloseAudioDevice(sound->device);
    sound.reset();
    scene.reset();
    gl.reset();  // their objects go while the context is still there
    if (glContext) SDL_GL_DeleteContext(glContext);
    if (window) SDL_DestroyWindow(window);
    if (ttfStarted) TTF_Quit();
    if (videoStarted) SDL_Quit();
}

// Returns false with `error` filled when there is no video, window, context or renderer. What was
// created up to then stays in the members for the destructor. A missing font or sound device does
// not fail it: the game then runs without texts or silent.
bool SdlFrontend::Open(const FrontendOptions& options, std::string& error) {
    opts = options;
    Uint32 systems = SDL_INIT_VIDEO | SDL_INIT_EVENTS;
    if (SDL_Init(systems) != 0) {
        error = std::string("no video: ") + SDL_GetError();
        return false;
    }
    // Set right after SDL_Init, so that SDL_Quit still runs when a later step fails.
    videoStarted = true;
    // OpenGL 3.3 core; offscreen SDL makes it through EGL (Mesa's llvmpipe without a GPU).
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the frame has its own depth buffer
    // With high-DPI allowed, the drawable can have more pixels than the window has points. Draw
    // therefore asks for both sizes: pixels to present the frame, points to map the mouse.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                   (opts.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    window = SDL_CreateWindow(opts.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, opts.width, opts.height, flags);
    if (!window) {
        error = std::string("no OpenGL window: ") + SDL_GetError();
        return false;
    }
    glContext = SDL_GL_CreateContext(window);
    if (!glContext) {
        error = std::string("no OpenGL 3.3 context: ") + SDL_GetError();
        return false;
    }
    SDL_GL_MakeCurrent(window, glContext);
    SDL_GL_SetSwapInterval(0);  // the game loop paces the frames
    gl = std::make_unique<GlRenderer>();
    // On failure the renderer goes before the context, as its GL objects belong to it, and
    // glContext is nulled so the destructor does not delete it a second time.
    if (!gl->Init(error)) {
        error = "no OpenGL 3.3 drawing: " + error;
        gl.reset();
        SDL_GL_DeleteContext(glContext);
        glContext = nullptr;
        return false;
    }
    scene = std::make_unique<SceneView>(world, *gl, (std::filesystem::path(world.GetResources().ContentDir()) / "models").string());
    if (TTF_Init() == 0) ttfStarted = true;
    if (opts.fontFile.empty()) opts.fontFile = DefaultFontFile();
    if (opts.fontFile.empty()) world.GetLog().Warning("frontend: no DejaVu font found; texts are not drawn");
    // Makes SDL send SDL_TEXTINPUT events, from which PumpEvents takes typed characters; key
    // events alone carry no composed text.
    SDL_StartTextInput();

    if (opts.sound) OpenSound();

    // The game lays out for a fixed landscape screen of the opening size; a resized window shows
    // it scaled to fit, letterboxed, as a phone of another size would (the mouse maps back).
    SyncScreen();
    InstallItemAim();
    world.Service<engine::Device>().framePixels = [this](int& w, int& h, std::vector<uint8_t>& rgba) {
        return ReadPixels(w, h, rgba);
    };
    world.Service<engine::Device>().opener = [](const std::string& url) { engine::OpenWithSystem(url); };
    return true;
}

// Takes the opening size, not the window's current one, for both the drawn frame and the engine's
// Screen. The two must agree, because every y flip in this class subtracts from outH.
void SdlFrontend::SyncScreen() {
    outW = opts.width;
    outH = opts.height;
    auto& screen = world.Service<engine::Screen>();
    screen.width = outW;
    screen.height = outH;
}

// Undoes the letterbox stored by the last Draw. With a scale of 1.125, viewX 80, viewY 0 and outH
// 800, the window point (80, 900) gives x = 0 and sy = 800, so y = 0: the game's lower left
// corner. Points on the bars give values outside the screen and are not clamped.
Vec2 SdlFrontend::ToScreen(int x, int y) const {
    // The game's screen pixels, origin at the lower left.
    const float sx = (float(x) - viewX) / viewScale, sy = (float(y) - viewY) / viewScale;
    return {sx, float(outH) - sy};
}

// Feeds one key change twice over: as a named key, and as the state of the two sticks. Names
// follow the keyboard layout, while sticks go by scancode, so the four movement keys keep their
// physical place on other layouts.
void SdlFrontend::FeedKey(int sym, int scancode, bool down) {
    auto& in = world.Service<engine::Input>();
    std::string buf;
    // A key without a name sends no key event but is still recorded as held.
    if (const char* name = KeyName(sym, buf)) down ? in.KeyDown(name) : in.KeyUp(name);
    if (down) heldKeys.insert(scancode);
    else heldKeys.erase(scancode);
    // The two sticks: W A S D move, the arrow keys aim (and fire, as the attack stick does).
    auto held = [&](SDL_Scancode k) { return heldKeys.count(int(k)) ? 1.0f : 0.0f; };
    // Opposite keys cancel: both held gives 1 - 1 = 0.
    auto axis = [&](SDL_Scancode neg, SDL_Scancode pos) { return held(pos) - held(neg); };
    in.FeedAxis("Horizontal_Movement", axis(SDL_SCANCODE_A, SDL_SCANCODE_D));
    in.FeedAxis("Vertical_Movement", axis(SDL_SCANCODE_S, SDL_SCANCODE_W));
    FeedSticks(true);
    // In a match the number keys press the item bar (a bomb or rocket aims at the pointer
    // while the key is held) and Space the power-up.
    if (sym >= SDLK_1 && sym <= SDLK_9) UseItemKey(sym - SDLK_1, down);
    if (down && sym == SDLK_SPACE) PressPowerUpButton(world);
    // Escape reaches the game as a key: it closes the top dialog or opens a match's settings.
}

// Writes a direction of length one towards the pointer, in the ground plane. It returns false
// without an own fighter or when the pointer's ray does not reach the ground, and FeedSticks then
// stops the mouse fire.
bool SdlFrontend::AimFromMouse(float& x, float& z) {
    Vec3 at;
    Vec2 facing;
    if (!OwnFighter(world, at, facing)) return false;
    float dx = 0, dz = 0;
    engine::Camera* cam = view3d && scene ? scene->ViewCamera() : nullptr;
    if (cam) {
        // Towards the ground point under the pointer.
        const engine::Ray ray = cam->ScreenPointToRay(mouseAt);
        // A nearly level ray meets the ground very far away or not at all, and the next line would
        // divide by almost zero.
        if (std::abs(ray.direction.y) < 1e-4f) return false;
        // Distance along the ray to the plane at the fighter's height: from y = 10 down to y = 0
        // with direction.y = -0.5, t is -10 / -0.5 = 20. A t of zero or less puts the plane behind
        // the ray's start.
        const float t = (at.y - ray.origin.y) / ray.direction.y;
        if (t <= 0) return false;
        const Vec3 hit = ray.origin + ray.direction * t;
        dx = hit.x - at.x, dz = hit.z - at.z;
        const float len = std::sqrt(dx * dx + dz * dz);
        // Almost on the fighter there is no usable direction and dividing by len could be a
        // division by zero, so the present facing is kept. Its y component holds the world's z.
        if (len < 0.1f) x = facing.x, z = facing.y;
        else x = dx / len, z = dz / len;
        return true;
    }
    // On the flat map the aim is worked out in pixels. MapPoint gives y downwards and mouseAt has
    // y upwards, so p.y is flipped first; up the screen is +z, so the difference serves as dz as
    // it is.
    const Vec2 p = MapPoint(at);
    dx = mouseAt.x - p.x, dz = mouseAt.y - (float(outH) - p.y);
    const float len = std::sqrt(dx * dx + dz * dz);
    // On the figure itself the aim stays where it is.
    if (len < 4) x = facing.x, z = facing.y;
    else x = dx / len, z = dz / len;
    return true;
}

// Works out the aiming stick from the arrow keys or the mouse. FeedKey calls it with true after a
// key change and PumpEvents with false once per pump, because the direction to a resting pointer
// changes as the fighter walks.
void SdlFrontend::FeedSticks(bool keysChanged) {
    auto held = [&](SDL_Scancode k) { return heldKeys.count(int(k)) ? 1.0f : 0.0f; };
    float x = held(SDL_SCANCODE_RIGHT) - held(SDL_SCANCODE_LEFT), z = held(SDL_SCANCODE_UP) - held(SDL_SCANCODE_DOWN);
    // The arrows win over the mouse; the mouse aims while its button is held on the ground.
    if (x == 0 && z == 0 && mouseFiring && !AimFromMouse(x, z)) mouseFiring = false;
    // Between key changes the axes are sent only when the value differs from the last one sent,
    // kept in shootFed.
    if (!keysChanged && x == shootFed.x && z == shootFed.y) return;
    shootFed = Vec2(x, z);
    auto& in = world.Service<engine::Input>();
    in.FeedAxis("Horizontal_Shoot", x);
    in.FeedAxis("Vertical_Shoot", z);
}

// Presses and releases an item slot counted from 0, so key 1 is slot 0. heldItemSlot is negative
// while no slot is held, and a press that PressItemButton refuses leaves it so.
void SdlFrontend::UseItemKey(int slot, bool down) {
    if (down) {
        if (heldItemSlot >= 0) return;  // one aim at a time
        if (PressItemButton(world, slot, mouseAt, true)) heldItemSlot = slot;
        return;
    }
    // Letting go of a key whose press was ignored, because another slot was being aimed, must not
    // end that other aim.
    if (slot != heldItemSlot) return;
    heldItemSlot = -1;
    PressItemButton(world, slot, mouseAt, false);
}

void SdlFrontend::InstallItemAim() {
    // The item bar aims straight down onto the map point drawn under the pointer.
    engine::World::Scope scope(world);
    game::ItemInMatchUI::S().screenRay = [this](Vec2 p) -> std::optional<engine::Ray> {
        // The ray must fit the view on screen: the camera's in 3D, and on the flat map the reverse
        // of MapPoint.
        if (view3d && scene)
            if (engine::Camera* cam = scene->ViewCamera()) return cam->ScreenPointToRay(p);
        if (mapScale <= 0) return std::nullopt;
        // With mapScale 20, mapOriginX 640, mapOriginZ 360 and outH 720, the point (740, 460)
        // gives x = 100 / 20 = 5. Its y is 260 from the top, so z = (360 - 260) / 20 = 5.
        const float x = (p.x - mapOriginX) / mapScale, z = (mapOriginZ - (float(outH) - p.y)) / mapScale;
        return engine::Ray{Vec3(x, groundY + 100, z), Vec3(0, -1, 0)};
    };
}

// Handles every waiting event, then updates the aim once. A quit request makes the result false,
// but the rest of the queue is still processed.
bool SdlFrontend::PumpEvents() {
    auto& in = world.Service<engine::Input>();
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT: open = false; break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) in.ApplicationFocus(true);
            else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) in.ApplicationFocus(false);
            else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) in.ApplicationPause(true);
            else if (e.window.event == SDL_WINDOWEVENT_RESTORED) in.ApplicationPause(false);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // SDL also makes mouse events out of touches and marks them with this id; they are
            // skipped here and in the motion case.
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            bool down = e.type == SDL_MOUSEBUTTONDOWN;
            Vec2 p = ToScreen(e.button.x, e.button.y);
            // SDL counts left, middle, right as 1, 2, 3, while this gives 0 for left, 1 for right
            // and 2 for everything else.
            int button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
            in.MouseMove(p);
            // The left button is touch 0 only (the widgets would take a mouse click as a second
            // press); with Ctrl held it is a second finger instead. The others stay mouse buttons.
            if (button != 0) {
                in.MouseButton(button, down);
                break;
            }
            mouseAt = p;
            mouseSeen = true;
            if (down) {
                // The finger is chosen at the press and remembered, so moves and the release reach
                // the same touch even if Ctrl changes in between.
                touchFinger = (SDL_GetModState() & KMOD_CTRL) ? kSecondTouch : 0;
                in.TouchDown(touchFinger, p);
                mouseTouchDown = true;
                // A press on the ground of a match (not on a widget such as a stick or a
                // button) is the attack stick pushed towards the pointer.
                Vec3 at;
                Vec2 facing;
                engine::World::Scope scope(world);  // widget hits read the world's physics
                mouseFiring = touchFinger == 0 && OwnFighter(world, at, facing) &&
                              !world.Service<engine::UiSystem>().RaycastUi(p);
            } else if (mouseTouchDown) {
                // Reached only when the press was seen here too, so no touch ends that did not
                // begin.
                in.TouchUp(touchFinger, p);
                mouseTouchDown = false;
                mouseFiring = false;
            }
            break;
        }
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            Vec2 p = ToScreen(e.motion.x, e.motion.y);
            in.MouseMove(p);
            mouseAt = p;
            mouseSeen = true;
            if (mouseTouchDown) in.TouchMove(touchFinger, p);
            // While an item key is held the pointer drags that item's aim, with no mouse button
            // needed.
            if (heldItemSlot >= 0) DragItemButton(world, heldItemSlot, p);
            break;
        }
        case SDL_MOUSEWHEEL: in.MouseScroll({float(e.wheel.x), float(e.wheel.y)}); break;
        case SDL_KEYDOWN:
            // Auto-repeat is dropped for other keys, so holding one counts as a single press.
            // Backspace repeats to delete on; repeated letters arrive as text input.
            if (!e.key.repeat) FeedKey(e.key.keysym.sym, e.key.keysym.scancode, true);
            else if (e.key.keysym.sym == SDLK_BACKSPACE) in.KeyDown("Backspace");
            break;
        case SDL_KEYUP: FeedKey(e.key.keysym.sym, e.key.keysym.scancode, false); break;
        case SDL_TEXTINPUT: in.TypeText(e.text.text); break;
        default: break;
        }
    }
    // The fighter moves under a held pointer: the aim follows every frame.
    FeedSticks(false);
    return open;
}

// ---- drawing ----

void SdlFrontend::Draw() {
    // Without a successful Open there is no renderer and drawing does nothing.
    if (!gl) return;
    // The counter stamps each text with the frame it was last used in, which EvictTexts compares.
    ++frame;
    SDL_GL_MakeCurrent(window, glContext);
    gl->BeginFrame(outW, outH, Color(24 / 255.0f, 26 / 255.0f, 32 / 255.0f));
    // The reset waits for the start of a frame, before any text is drawn: within a frame, DrawText
    // holds pointers into `texts`, and quads already issued refer to places in the old atlas.
    if (atlasFull) {
        // The shared texture filled up: the texts in use come back into a fresh one.
        for (auto& [k, t] : texts) gl->DestroyTexture(t.texture);
        texts.clear();
        gl->ResetAtlas();
        atlasFull = false;
    }
    clipOn = false;
    // Later layers cover earlier ones: the map or scene, then the widgets, then screen texts and
    // overlays. DrawUi also needs the head offsets that DrawMatch collects.
    DrawMap();
    DrawUi();
    DrawGui();
    SetClip(nullptr);
    EvictTexts();
    // The mouse maps back through the same letterbox (window points, not drawable pixels).
    int dw = 0, dh = 0, ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    SDL_GetWindowSize(window, &ww, &wh);
    // A window reported with no size keeps the last mapping, which avoids a viewScale of zero that
    // ToScreen would divide by.
    if (ww > 0 && wh > 0 && outW > 0 && outH > 0) {
        // The smaller ratio makes the whole frame fit. For 1280 by 800 in a window of 1600 by 900
        // the ratios are 1.25 and 1.125; at 1.125 the picture is 1440 wide, leaving bars of 80 at
        // the left and right and none above or below.
        viewScale = std::min(float(ww) / float(outW), float(wh) / float(outH));
        viewX = (float(ww) - float(outW) * viewScale) * 0.5f;
        viewY = (float(wh) - float(outH) * viewScale) * 0.5f;
    }
    if (opts.hidden) {
        // Nobody sees a hidden window: the frame stays in its target, finished.
        gl->Finish();
        return;
    }
    gl->Present(dw, dh);
    SDL_GL_SwapWindow(window);
}

int SdlFrontend::DrawCalls() const { return gl ? gl->DrawCalls() : 0; }

// Null means no clipping. The last rectangle is remembered, and an equal one returns at once.
void SdlFrontend::SetClip(const SDL_Rect* r) {
    // Only changes reach GL: each one ends a batch.
    if (!r ? !clipOn : clipOn && r->x == clipRect[0] && r->y == clipRect[1] && r->w == clipRect[2] && r->h == clipRect[3])
        return;
    clipOn = r != nullptr;
    if (r) clipRect[0] = r->x, clipRect[1] = r->y, clipRect[2] = r->w, clipRect[3] = r->h;
    gl->SetClip(r ? clipRect : nullptr);
}

void SdlFrontend::FillRect(const SDL_FRect& r, SDL_Color c) {
    // Whole pixels, at least one, as the widgets were always laid out.
    const float x = std::floor(r.x), y = std::floor(r.y);
    // Position and size are floored separately: x = 10.7 with w = 2.6 covers pixels 10 and 11. A
    // bar of width 0.4 is still drawn one pixel wide.
    const float w = std::max(std::floor(r.w), 1.0f), h = std::max(std::floor(r.h), 1.0f);
    gl->FillRect(x, y, w, h, Color(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f));
}

// Finds what part of the ground the flat map should show: its centre and its height in world
// units. It returns false when there is neither a rig nor a main camera, and DrawMap then fits all
// colliders instead.
bool SdlFrontend::FollowCamera(float& centreX, float& centreZ, float& viewHeight) {
    // The map's camera rig (the map file names it); else the main camera of the scene.
    GameObject* rig = nullptr;
    const engine::MapDefinition* map = world.Service<engine::MapScenes>().Current();
    if (map) rig = world.Find(map->cameraName);
    engine::Camera* cam = rig ? rig->GetComponentInChildren<engine::Camera>() : engine::Camera::Main(world);
    if (!rig && cam) rig = &cam->GetGameObject();
    if (!rig) return false;
    // From above, centred where the camera looks at the ground, showing about what it sees there;
    // a rig without a camera of its own sees as a default camera would.
    const float groundY = map ? map->groundCenter.y : 0.0f;
    Vec3 pos = rig->GetTransform().Position();
    Vec3 fwd = rig->GetTransform().Forward();
    float distance = std::abs(pos.y - groundY);
    centreX = pos.x, centreZ = pos.z;
    // Only a view tilted clearly downwards is followed to the ground; a level or rising one would
    // meet it far off or never, so the centre stays below the rig. From height 10 with forward (0,
    // -0.8, 0.6), t is 12.5 and the centre moves 7.5 along z.
    if (fwd.y < -0.05f) {
        float t = (groundY - pos.y) / fwd.y;
        centreX = pos.x + fwd.x * t, centreZ = pos.z + fwd.z * t;
        distance = t;
    }
    constexpr float kDefaultFieldOfView = 60;
    const float fov = cam ? cam->fieldOfView : kDefaultFieldOfView;
    // An orthographic size is half the height seen. In perspective the height grows with distance:
    // 12.5 away at 60 degrees shows 2 * 12.5 * tan(30°), about 14.4 units.
    viewHeight = cam && cam->orthographic ? 2 * cam->orthographicSize
                                          : 2 * distance * std::tan(fov * 0.5f * 3.14159265f / 180.0f);
    // Keeps the scale finite when the camera sits at ground level, as DrawMap divides by this
    // height.
    viewHeight = std::max(viewHeight, 4.0f);
    return true;
}

// Returns pixels with y downwards, ready for the fill methods, in either view. It depends on
// view3d and the map origin set by the last DrawMap.
Vec2 SdlFrontend::MapPoint(const Vec3& p) const {
    if (view3d && scene)
        if (engine::Camera* cam = scene->ViewCamera()) {
            const Vec3 s = cam->WorldToScreenPoint(p);
            return {s.x, float(outH) - s.y};
        }
    return {mapOriginX + p.x * mapScale, mapOriginZ - p.z * mapScale};
}

// Picks the view for this frame. The 3D scene is used whenever a camera is active; otherwise the
// colliders are painted as rectangles from above with the match's marks over them. Head offsets
// and marks are rebuilt from nothing each time.
void SdlFrontend::DrawMap() {
    // From above: x to the right, z upwards.
    headShift.clear();
    match = MatchScene{};
    // Stored because the mouse aim, the item ray and MapPoint must use the same projection as the
    // picture on screen.
    view3d = scene && scene->ViewCamera();
    if (view3d) {
        DrawScene();
        return;
    }
    std::vector<engine::Collider*> colliders;
    for (engine::Collider* c : world.FindObjectsOfType<engine::Collider>()) colliders.push_back(c);
    if (colliders.empty()) return;  // no map: no match either
    ReadMatch(world, match);
    const engine::MapDefinition* map = world.Service<engine::MapScenes>().Current();
    groundY = map ? map->groundCenter.y : 0.0f;
    float cx = 0, cz = 0, viewHeight = 0;
    if (FollowCamera(cx, cz, viewHeight)) {
        // Pixels per world unit: a frame 720 high that shows 14.4 units gives 50.
        mapScale = float(outH) / viewHeight;
    } else {
        // No camera: everything that collides, fitted to the screen.
        float minX = 1e30f, maxX = -1e30f, minZ = 1e30f, maxZ = -1e30f;
        for (auto* c : colliders) {
            auto b = c->GetBounds();
            minX = std::min(minX, b.Min().x), maxX = std::max(maxX, b.Max().x);
            minZ = std::min(minZ, b.Min().z), maxZ = std::max(maxZ, b.Max().z);
        }
        // A single point or a line of colliders has no span, so at least one unit is assumed
        // before dividing.
        float spanX = std::max(maxX - minX, 1.0f), spanZ = std::max(maxZ - minZ, 1.0f);
        // The tighter direction decides, less 5 percent for a margin: 40 by 20 units on 1280 by
        // 720 gives min(32, 36) * 0.95 = 30.4.
        mapScale = std::min(float(outW) / spanX, float(outH) / spanZ) * 0.95f;
        cx = (minX + maxX) * 0.5f, cz = (minZ + maxZ) * 0.5f;
    }
    // The pixel where world (0, 0) falls, chosen so that (cx, cz) lands mid-screen. The z term is
    // added rather than subtracted because screen y grows downwards.
    mapOriginX = float(outW) * 0.5f - cx * mapScale;
    mapOriginZ = float(outH) * 0.5f + cz * mapScale;
    const float scale = mapScale, ox = mapOriginX, oz = mapOriginZ;
    // Ground first (the flat and wide), then obstacles, then what moves or carries a tag.
    std::stable_sort(colliders.begin(), colliders.end(), [](engine::Collider* a, engine::Collider* b) {
        auto ba = a->GetBounds(), bb = b->GetBounds();
        // Largest footprint first, so small things are painted over what they stand on. The stable
        // sort leaves equal footprints in the order they were found.
        return ba.extents.x * ba.extents.z > bb.extents.x * bb.extents.z;
    });
    for (auto* c : colliders) {
        // What the match draws as itself needs no outline.
        if (match.Covers(c->GetGameObject())) continue;
        auto b = c->GetBounds();
        // The rectangle's top is the far side, Max().z, since +z points up the screen.
        SDL_FRect r{ox + b.Min().x * scale, oz - b.Max().z * scale, (b.Max().x - b.Min().x) * scale,
                    (b.Max().z - b.Min().z) * scale};
        const std::string& tag = c->GetGameObject().Tag();
        // Ground is flat both ways; a long wall is thin only one way.
        bool ground = b.extents.y < 0.2f * std::min(b.extents.x, b.extents.z) && b.extents.x * b.extents.z > 4;
        Color col = ground ? Color(0.22f, 0.32f, 0.22f) : c->isTrigger ? Color(0.9f, 0.8f, 0.2f, 0.6f)
                  : (tag.empty() || tag == "Untagged") ? Color(0.45f, 0.45f, 0.5f) : NameColor(tag);
        FillRect(r, ToSdl(col));
        // A fighter's bounds look the same whichever way it faces: a dark mark shows its front.
        if (tag == "Player" && !c->isTrigger) {
            const engine::Transform& t = c->GetGameObject().GetTransform();
            const Vec3 nose = t.Position() + t.Forward() * std::max(b.extents.x, b.extents.z) * 0.6f;
            const float half = std::max(b.extents.x, b.extents.z) * 0.35f * scale;
            FillRect(SDL_FRect{ox + nose.x * scale - half, oz - nose.z * scale - half, 2 * half, 2 * half},
                     ToSdl(Color(0.1f, 0.1f, 0.12f)));
        }
    }
    DrawMatch();
}

// Turns the match's marks into shapes for the 3D view and hands them over in one call. A mark
// whose object shows a model is left out together with its rings.
void SdlFrontend::DrawScene() {
    ReadMatch(world, match);
    const engine::MapDefinition* map = world.Service<engine::MapScenes>().Current();
    groundY = map ? map->groundCenter.y : 0.0f;
    using Kind = MatchMark::Kind;
    std::vector<SceneShape> shapes;
    for (const MatchMark& m : match.marks) {
        // A model stands where it has one; the mark only for what has none.
        if (m.object && (m.kind == Kind::Fighter || m.kind == Kind::Zombie || m.kind == Kind::Item || m.kind == Kind::Coin ||
                         m.kind == Kind::Pickup || m.kind == Kind::Bullet) &&
            scene->HasModel(*m.object))
            continue;
        SceneShape s;
        s.at = m.at;
        s.colour = m.colour;
        s.radius = m.radius;
        switch (m.kind) {
        case Kind::Fighter:
        case Kind::Zombie: {
            s.kind = SceneShape::Kind::Column;
            s.height = m.kind == Kind::Zombie ? kZombieMarkHeight : kFighterMarkHeight;
            // Facing is kept in two components, the second being the world's z.
            s.facing = Vec3(m.facing.x, 0, m.facing.y);
            s.shadow = true;
            // A dead figure keeps 40 percent of its colour over a grey of 0.3 and turns
            // see-through: a full red channel becomes 0.7, an empty one 0.3.
            if (m.dead) s.colour = Color(s.colour.r * 0.4f + 0.3f, s.colour.g * 0.4f + 0.3f, s.colour.b * 0.4f + 0.3f, 0.55f);
            // A flat disc wider than the figure, whose body hides the middle so that the rest
            // reads as a ring. The radii differ, 1.5, 1.7 and 1.9 times the body's, so that all
            // three can be told apart when they apply together.
            auto ring = [&](float r, Color c) {
                SceneShape d;
                d.kind = SceneShape::Kind::Disc;
                d.at = m.at;
                d.radius = r;
                d.colour = c;
                shapes.push_back(d);
            };
            if (m.own) ring(m.radius * 1.5f, Color(1, 1, 1, 0.5f));
            if (m.poweredUp) ring(m.radius * 1.9f, Color(1.0f, 0.82f, 0.16f, 0.6f));
            if (m.shielded) ring(m.radius * 1.7f, Color(0.43f, 0.9f, 1.0f, 0.6f));
            break;
        }
        case Kind::Bullet:
        case Kind::Item:
            s.kind = SceneShape::Kind::Ball;
            s.glow = m.kind == Kind::Bullet;  // tracers light themselves
            s.shadow = m.kind == Kind::Item;
            break;
        case Kind::Beam:
            s.kind = SceneShape::Kind::Band;
            s.to = m.to;
            break;
        case Kind::Pickup:
            s.kind = SceneShape::Kind::Column;
            s.height = 0.25f;
            break;
        case Kind::Coin:
            s.kind = SceneShape::Kind::Column;
            // A coin whose position lies below the ground is raised to it so that it stays
            // visible.
            s.at.y = std::max(s.at.y, groundY);
            s.height = 0.08f;
            s.shadow = true;
            break;
        case Kind::Burst:
            // The item bar's aim lies on the ground; effects puff up.
            s.kind = m.colour.a < 0.4f ? SceneShape::Kind::Disc : SceneShape::Kind::Puff;
            s.phase = std::clamp(m.phase, 0.0f, 1.0f);
            s.look = m.look;
            s.facing = Vec3(m.facing.x, 0, m.facing.y);
            break;
        }
        shapes.push_back(s);
    }
    // The match's own objects already appear as marks or models, so their colliders are left out
    // of the map's boxes.
    scene->Draw(shapes, [this](const GameObject& go) { return match.Covers(go); });
}

void SdlFrontend::FillDisc(float cx, float cy, float r, SDL_Color c) {
    // Row by row: the same whole pixels at any size.
    if (r <= 0.5f) {
        FillRect(SDL_FRect{cx - 0.5f, cy - 0.5f, 1, 1}, c);
        return;
    }
    const int top = int(std::floor(cy - r)), bottom = int(std::ceil(cy + r));
    for (int y = top; y < bottom; ++y) {
        // The row is measured at its pixel centre. For cx = 20, cy = 10, r = 3 the row y = 8 has
        // dy = -1.5 and half = 2.6, so it runs from 17 to 23, six pixels wide.
        const float dy = float(y) + 0.5f - cy;
        if (dy * dy >= r * r) continue;
        const float half = std::sqrt(r * r - dy * dy);
        FillRect(SDL_FRect{std::round(cx - half), float(y), std::max(1.0f, std::round(cx + half) - std::round(cx - half)), 1}, c);
    }
}

// Each row is either one run, above and below the hole, or two runs beside it, so what was drawn
// under the middle stays visible.
void SdlFrontend::FillRing(float cx, float cy, float outer, float inner, SDL_Color c) {
    const int top = int(std::floor(cy - outer)), bottom = int(std::ceil(cy + outer));
    for (int y = top; y < bottom; ++y) {
        const float dy = float(y) + 0.5f - cy;
        if (dy * dy >= outer * outer) continue;
        const float o = std::round(std::sqrt(outer * outer - dy * dy));
        // Zero marks a row that misses the hole. With outer 10 and inner 8 the row at dy = 0.5 has
        // o = 10 and i = 8: two runs of two pixels.
        const float i = dy * dy < inner * inner ? std::round(std::sqrt(inner * inner - dy * dy)) : 0;
        if (i <= 0) {
            FillRect(SDL_FRect{std::round(cx) - o, float(y), 2 * o, 1}, c);
            continue;
        }
        if (o > i) {
            FillRect(SDL_FRect{std::round(cx) - o, float(y), o - i, 1}, c);
            FillRect(SDL_FRect{std::round(cx) + i, float(y), o - i, 1}, c);
        }
    }
}

// A beam as one quad: both ends are moved sideways by half the width along the line's normal. From
// (0, 0) to (10, 0) with width 4 the offset is (0, 2), giving corners at y = 2 and y = -2. Very
// short beams are dropped, which also avoids dividing by a zero length.
void SdlFrontend::FillBand(Vec2Px from, Vec2Px to, float width, SDL_Color c) {
    const float dx = to.x - from.x, dy = to.y - from.y;
    const float len = std::sqrt(dx * dx + dy * dy);
    if (len < 0.5f) return;
    const float nx = -dy / len * width * 0.5f, ny = dx / len * width * 0.5f;
    const Vertex2D v[4] = {{from.x + nx, from.y + ny, 0, 0, c.r, c.g, c.b, c.a}, {to.x + nx, to.y + ny, 0, 0, c.r, c.g, c.b, c.a},
                           {to.x - nx, to.y - ny, 0, 0, c.r, c.g, c.b, c.a}, {from.x - nx, from.y - ny, 0, 0, c.r, c.g, c.b, c.a}};
    gl->Quad(v, nullptr);
}

// Draws the marks for the flat map, in their list order; DrawMap does not get here in 3D. Within a
// mark the parts are layered by call order, with rims and shadows before the body.
void SdlFrontend::DrawMatch() {
    if (match.Empty()) return;
    using Kind = MatchMark::Kind;
    const float scale = mapScale;
    const SDL_Color shadow{0, 0, 0, 90};
    for (const MatchMark& m : match.marks) {
        const Vec2 p = MapPoint(m.at);
        // Height shows as a lift up the screen over a shadow on the ground: a thrown bomb's arc.
        const float lift = std::max(0.0f, m.at.y - groundY) * scale;
        // Never below two pixels, so marks stay visible when the map is zoomed far out.
        const float r = std::max(m.radius * scale, 2.0f);
        switch (m.kind) {
        case Kind::Fighter: {
            Color body = m.colour;
            if (m.dead) body = Color(body.r * 0.4f + 0.3f, body.g * 0.4f + 0.3f, body.b * 0.4f + 0.3f, 0.55f);
            if (m.poweredUp) FillRing(p.x, p.y, r * 1.7f, r * 1.35f, SDL_Color{255, 210, 40, 200});
            if (m.shielded) FillRing(p.x, p.y, r * 1.45f, r * 1.25f, SDL_Color{110, 230, 255, 220});
            // The aim: a barrel from the middle out past the body.
            const Vec2 dir(m.facing.x, -m.facing.y);
            // The barrel is drawn before the rim and the body, which then lie over its inner part.
            FillBand({p.x, p.y}, {p.x + dir.x * r * 1.9f, p.y + dir.y * r * 1.9f}, std::max(r * 0.45f, 3.0f),
                     SDL_Color{30, 30, 36, Uint8(m.dead ? 120 : 255)});
            // The rim is a slightly larger disc under the body, white for the player's own fighter
            // and dark for others.
            FillDisc(p.x, p.y, r + std::max(1.5f, r * 0.12f), m.own ? SDL_Color{255, 255, 255, 255} : SDL_Color{20, 20, 26, 255});
            FillDisc(p.x, p.y, r, ToSdl(body));
            // A lighter front half-disc shows the facing at a glance, even under the head element.
            FillDisc(p.x + dir.x * r * 0.45f, p.y + dir.y * r * 0.45f, r * 0.35f,
                     ToSdl(Color(std::min(1.0f, body.r + 0.3f), std::min(1.0f, body.g + 0.3f), std::min(1.0f, body.b + 0.3f), body.a)));
            if (m.head) {
                // The head element follows the figure on this map rather than the game camera.
                const Vec3 at = m.head->GetTransform().Position();
                // How far the element must move to sit on the figure. Widgets have y upwards, so
                // p.y is flipped first; DrawUi adds the offset to what hangs below this object.
                headShift.emplace_back(m.head, Vec2(p.x - at.x, (float(outH) - p.y) - at.y));
            }
            break;
        }
        case Kind::Zombie: {
            Color body = m.colour;
            if (m.dead) body = Color(body.r * 0.5f, body.g * 0.5f, body.b * 0.5f, 0.5f);
            const Vec2 dir(m.facing.x, -m.facing.y);
            // Two arms reaching forward, a dark rim, the body.
            for (float side : {-1.0f, 1.0f}) {
                // The facing turned by a right angle, so the arms start to the left and right of
                // the middle.
                const Vec2 off(-dir.y * side * r * 0.6f, dir.x * side * r * 0.6f);
                FillBand({p.x + off.x, p.y + off.y}, {p.x + off.x + dir.x * r * 1.5f, p.y + off.y + dir.y * r * 1.5f},
                         std::max(r * 0.3f, 2.0f), ToSdl(body));
            }
            FillDisc(p.x, p.y, r + std::max(1.5f, r * 0.12f), SDL_Color{40, 20, 20, Uint8(m.dead ? 120 : 255)});
            FillDisc(p.x, p.y, r, ToSdl(body));
            break;
        }
        case Kind::Bullet:
            FillDisc(p.x, p.y - lift, std::max(r, 3.0f), ToSdl(m.colour));
            break;
        case Kind::Beam: {
            const Vec2 q = MapPoint(m.to);
            // Each end is lifted by its own height, so a beam between different heights slants on
            // screen.
            const float beamLift = std::max(0.0f, m.to.y - groundY) * scale;
            FillBand({p.x, p.y - lift}, {q.x, q.y - beamLift}, std::max(2 * r, 3.0f), ToSdl(m.colour));
            FillDisc(q.x, q.y - beamLift, std::max(r * 2, 4.0f), SDL_Color{220, 255, 255, 230});
            break;
        }
        case Kind::Item:
            // The shadow appears once the item has risen by more than its radius; lower down the
            // item itself would cover most of it.
            if (lift > r) FillDisc(p.x, p.y, r * 0.8f, shadow);
            FillDisc(p.x, p.y - lift, r + 1.5f, SDL_Color{240, 240, 240, 255});
            FillDisc(p.x, p.y - lift, r, ToSdl(m.colour));
            break;
        case Kind::Pickup: {
            FillDisc(p.x, p.y, r, ToSdl(m.colour));
            // Without a picture, or with one that can not be read, the coloured disc stands alone.
            if (GlTexture* icon = m.picture.empty() ? nullptr : Picture(m.picture))
                Blit(icon, p.x - r * 0.8f, p.y - r * 0.8f, r * 1.6f, r * 1.6f, 255);
            break;
        }
        case Kind::Coin:
            FillDisc(p.x, p.y - lift, r, SDL_Color{170, 120, 10, 255});
            FillDisc(p.x, p.y - lift, r * 0.7f, ToSdl(m.colour));
            break;
        case Kind::Burst:
            FillDisc(p.x, p.y - lift, r, ToSdl(m.colour));
            break;
        }
    }
}

// Draws the interface in the order the UI system lists it, with each item's own clip. Text goes to
// DrawText and every other graphic to DrawQuad.
void SdlFrontend::DrawUi() {
    auto& ui = world.Service<engine::UiSystem>();
    for (const engine::DrawItem& item : ui.DrawList()) {
        if (!item.graphic) continue;
        if (item.clipped) {
            // Flipped to y downwards: the upper edge of the clip, YMax, becomes the rectangle's y.
            SDL_Rect clip{int(std::floor(item.clip.x)), int(std::floor(float(outH) - item.clip.YMax())),
                          int(std::ceil(item.clip.width)), int(std::ceil(item.clip.height))};
            SetClip(&clip);
        } else {
            SetClip(nullptr);
        }
        const engine::DrawItem* drawn = &item;
        engine::DrawItem moved;
        if (!headShift.empty()) {
            // A fighter's head element goes where the match drew its fighter.
            for (const engine::Transform* t = &item.graphic->GetGameObject().GetTransform(); t; t = t->Parent()) {
                auto it = std::find_if(headShift.begin(), headShift.end(),
                                       [&](const auto& h) { return h.first == &t->GetGameObject(); });
                if (it == headShift.end()) continue;
                // The shift goes into a copy, so the UI system's own item keeps its place. The
                // search climbs from the graphic to its parents, and the nearest match ends it, so
                // an offset is applied once.
                moved = item;
                moved.world[3][0] += it->second.x;
                moved.world[3][1] += it->second.y;
                drawn = &moved;
                break;
            }
        }
        if (auto* text = dynamic_cast<engine::Text*>(drawn->graphic)) DrawText(*text, *drawn);
        else DrawQuad(*drawn);
    }
    SetClip(nullptr);
}

// Draws a graphic's mesh as quads of four vertices each; a remainder of fewer than four is
// ignored. A sprite without a readable picture becomes a coloured placeholder, labelled with its
// name where there is room.
void SdlFrontend::DrawQuad(const engine::DrawItem& item) {
    engine::Graphic& g = *item.graphic;
    const auto& mesh = g.Mesh(item.rect);
    if (mesh.size() < 4) return;
    Color tint = g.tint;
    tint.a *= g.crossFadeAlpha * item.alpha;
    auto* image = dynamic_cast<engine::Image*>(&g);
    std::string spriteName = image ? image->SpriteName() : std::string();
    const engine::Sprite* sprite = image ? image->GetSprite() : nullptr;
    GlTexture* picture = sprite && !sprite->file.empty() ? Picture(sprite->file) : nullptr;
    // Without a picture file a sprite shows as a rectangle of its own shade under the colour.
    Color base = spriteName.empty() || picture ? Color() : NameColor(spriteName);
    Vertex2D v[4];
    float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
    for (size_t q = 0; q + 3 < mesh.size(); q += 4) {
        for (int i = 0; i < 4; ++i) {
            const auto& m = mesh[q + size_t(i)];
            engine::Vec4 p = item.world * engine::Vec4(m.position, 1.0f);
            const SDL_Color c = ToSdl(Mul(Mul(m.color, tint), base));
            // Both y and the texture's v are turned over, since the widgets count upwards and the
            // renderer and its pictures count downwards.
            v[i] = Vertex2D{p.x, float(outH) - p.y, m.uv.x, 1 - m.uv.y, c.r, c.g, c.b, c.a};
            minX = std::min(minX, v[i].x), maxX = std::max(maxX, v[i].x);
            minY = std::min(minY, v[i].y), maxY = std::max(maxY, v[i].y);
        }
        gl->Quad(v, picture);
    }
    // The label needs a placeholder at least 24 wide and 12 high. Its size is a quarter of the
    // height within 9 to 14, so 40 pixels give 10, and alignment 4 centres it.
    if (!picture && !spriteName.empty() && maxY - minY >= 12 && maxX - minX >= 24) {
        Color label(0, 0, 0, 0.55f * tint.a * g.GetColor().a);
        DrawLabel(spriteName, std::clamp(int((maxY - minY) / 4), 9, 14), label, minX, minY, maxX - minX, maxY - minY, 4);
    }
}

void SdlFrontend::Blit(GlTexture* t, float x, float y, float w, float h, uint8_t alpha) {
    const Vertex2D v[4] = {{x, y, 0, 0, 255, 255, 255, alpha}, {x + w, y, 1, 0, 255, 255, 255, alpha},
                           {x + w, y + h, 1, 1, 255, 255, 255, alpha}, {x, y + h, 0, 1, 255, 255, 255, alpha}};
    gl->Quad(v, t);
}

// Loads a picture at its first use. A failure is stored as null, so callers must expect null, and
// the file is not read again until its asset is released.
GlTexture* SdlFrontend::Picture(const std::string& file) {
    auto it = pictures.find(file);
    if (it != pictures.end()) return it->second;
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    std::string error;
    GlTexture* t = nullptr;
    if (ReadPng(file, w, h, rgba, error)) {
        // Pictures are drawn larger and smaller than they are: smooth, not blocky.
        t = gl->CreateTexture(w, h, rgba.data(), true);
    } else {
        // Once per file: the sprite then shows as its placeholder.
        world.GetLog().Warning("frontend: sprite picture " + file + ": " + error);
    }
    pictures[file] = t;
    return t;
}

TTF_Font* SdlFrontend::Font(int size, bool bold, bool italic) {
    if (!ttfStarted || opts.fontFile.empty()) return nullptr;
    size = std::clamp(size, 4, 200);
    // Size and style packed into one number, with the two lowest bits for bold and italic: size 14
    // in bold is 56 + 1 = 57.
    uint64_t key = uint64_t(size) << 2 | (bold ? 1 : 0) | (italic ? 2 : 0);
    auto it = fonts.find(key);
    if (it != fonts.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(opts.fontFile.c_str(), size);
    if (f) TTF_SetFontStyle(f, (bold ? TTF_STYLE_BOLD : 0) | (italic ? TTF_STYLE_ITALIC : 0));
    fonts[key] = f;
    return f;
}

// Finds or makes the drawn form of a string, and returns null for empty text, a missing font or a
// failed rendering. DrawText holds several of these pointers while asking for more, so `texts`
// must keep its elements in place when it grows, and nothing may evict during a draw.
SdlFrontend::CachedText* SdlFrontend::Rendered(const std::string& s, int size, bool bold, bool italic, Color c) {
    if (s.empty()) return nullptr;
    SDL_Color sc = ToSdl(c);
    // Colour and alpha are part of the key, as raw bytes before the text, so a text that fades
    // gets an entry for each alpha step.
    std::string key = std::to_string(size) + (bold ? "b" : "-") + (italic ? "i" : "-") + char(sc.r) + char(sc.g) +
                      char(sc.b) + char(sc.a) + s;
    auto it = texts.find(key);
    if (it != texts.end()) {
        it->second.usedFrame = frame;
        return &it->second;
    }
    TTF_Font* f = Font(size, bold, italic);
    if (!f) return nullptr;
    // Rendered opaque; the alpha is kept in the entry and applied when the quad is drawn.
    SDL_Surface* surf = TTF_RenderUTF8_Blended(f, s.c_str(), SDL_Color{sc.r, sc.g, sc.b, 255});
    if (!surf) return nullptr;
    CachedText t;
    t.w = surf->w;
    t.h = surf->h;
    t.usedFrame = frame;
    t.alpha = sc.a;
    if (SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surf, SDL_PIXELFORMAT_ABGR8888, 0)) {
        std::vector<uint8_t> rows(size_t(t.w) * size_t(t.h) * 4);
        // Copied row by row because a surface's pitch can be wider than its pixels, while the
        // renderer is given tightly packed rows.
        for (int y = 0; y < t.h; ++y)
            std::memcpy(rows.data() + size_t(y) * size_t(t.w) * 4, static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * size_t(rgba->pitch),
                        size_t(t.w) * 4);
        // Drawn at its own size on whole pixels: sharp.
        t.shared = !atlasFull && gl->AddToAtlas(t.w, t.h, rows.data(), t.uv);
        // A text the atlas could not take gets a texture of its own. The flag stops further
        // attempts in this frame and makes the next Draw start a fresh atlas.
        if (!t.shared) {
            atlasFull = true;
            t.texture = gl->CreateTexture(t.w, t.h, rows.data(), false);
        }
        SDL_FreeSurface(rgba);
    }
    SDL_FreeSurface(surf);
    if (!t.texture && !t.shared) return nullptr;
    return &(texts[key] = t);
}

void SdlFrontend::EvictTexts() {
    // Texts not drawn for a few seconds go; a screen shown again renders them anew.
    if (frame % 60 != 0) return;
    for (auto it = texts.begin(); it != texts.end();) {
        // The sweep runs on every 60th frame, so removal comes a little after the limit: a text
        // last used in frame 1000 survives at 1080, 80 frames old, and goes at 1140, 140 frames
        // old.
        if (frame - it->second.usedFrame > 120) {
            gl->DestroyTexture(it->second.texture);
            it = texts.erase(it);
        } else {
            ++it;
        }
    }
}

void SdlFrontend::DrawCached(const CachedText& t, float x, float y) {
    // On whole pixels, as the text was rendered.
    x = std::floor(x), y = std::floor(y);
    if (!t.shared) {
        Blit(t.texture, x, y, float(t.w), float(t.h), t.alpha);
        return;
    }
    // The four uv values are the left, top, right and bottom of the text's place in the shared
    // atlas.
    const float w = float(t.w), h = float(t.h);
    const uint8_t a = t.alpha;
    const Vertex2D v[4] = {{x, y, t.uv[0], t.uv[1], 255, 255, 255, a}, {x + w, y, t.uv[2], t.uv[1], 255, 255, 255, a},
                           {x + w, y + h, t.uv[2], t.uv[3], 255, 255, 255, a}, {x, y + h, t.uv[0], t.uv[3], 255, 255, 255, a}};
    gl->Quad(v, gl->Atlas());
}

// Draws one unwrapped line in a box. The alignment numbers a grid of three by three: the remainder
// by 3 picks left, centre or right, the quotient top, middle or bottom. So 5 means right and
// middle.
void SdlFrontend::DrawLabel(const std::string& s, int size, Color c, float x, float y, float w, float h, int align) {
    CachedText* t = Rendered(s, size, false, false, c);
    if (!t) return;
    float tx = align % 3 == 0 ? x : align % 3 == 1 ? x + (w - float(t->w)) * 0.5f : x + w - float(t->w);
    float ty = align / 3 == 0 ? y : align / 3 == 1 ? y + (h - float(t->h)) * 0.5f : y + h - float(t->h);
    DrawCached(*t, tx, ty);
}

// Lays out marked-up text in four steps: spans are split at line breaks, lines that are too wide
// are wrapped, line heights are added up, and the block is aligned in the rectangle. All measuring
// is in screen pixels, as fonts are rendered at their final size.
void SdlFrontend::DrawText(engine::Text& text, const engine::DrawItem& item) {
    if (text.GetText().empty()) return;
    Color tint = text.tint;
    tint.a *= text.crossFadeAlpha * item.alpha;
    // The text's rectangle on screen (SDL's y downwards).
    engine::Vec4 a = item.world * engine::Vec4(item.rect.XMin(), item.rect.YMin(), 0, 1);
    engine::Vec4 b = item.world * engine::Vec4(item.rect.XMax(), item.rect.YMax(), 0, 1);
    // A turned or mirrored item can swap the two corners, so they are sorted for each axis.
    float x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
    float y0 = float(outH) - std::max(a.y, b.y), y1 = float(outH) - std::min(a.y, b.y);
    // The length of the text's up axis on screen: turned texts (a spinning wheel's counts) keep
    // their size.
    engine::Vec4 up = item.world * engine::Vec4(0, 1, 0, 0);
    // With a fourth component of 0 the matrix's translation drops out. An item scaled by 2 and
    // turned by 90 degrees gives an up vector along x, still of length 2.
    float scale = std::hypot(up.x, up.y);
    if (!std::isfinite(scale) || scale <= 0) scale = 1;

    // Runs of mark-up split into lines; a line wider than the rectangle wraps between words.
    // Each line is laid out left to right, then aligned.
    struct Style { int size; bool bold, italic; Color colour; };
    struct Segment { std::string text; size_t style; };
    std::vector<Style> styles;
    // Starts with one line and gains one for each line break, so blank lines survive: "a", two
    // breaks and "b" make three lines, the middle one empty.
    std::vector<std::vector<Segment>> hard(1);
    for (const engine::TextSpan& span : text.Spans()) {
        // One style for each span; segments keep its index, so a line can mix sizes and colours. A
        // span without a size of its own uses the text's.
        styles.push_back({int(std::lround(float(span.size > 0 ? span.size : text.fontSize) * scale)), span.bold, span.italic,
                          Mul(span.color, tint)});
        size_t start = 0;
        while (start <= span.text.size()) {
            size_t nl = span.text.find('\n', start);
            std::string part = span.text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
            if (!part.empty()) hard.back().push_back({std::move(part), styles.size() - 1});
            if (nl == std::string::npos) break;
            hard.emplace_back();
            start = nl + 1;
        }
    }
    auto render = [&](const Segment& seg) {
        const Style& st = styles[seg.style];
        return Rendered(seg.text, st.size, st.bold, st.italic, st.colour);
    };
    const float boxW = x1 - x0;
    std::vector<std::vector<CachedText*>> lines;
    for (const auto& segments : hard) {
        std::vector<CachedText*> whole;
        float width = 0;
        // The unwrapped line is rendered first to learn its width. If it fits, with half a pixel
        // allowed for rounding, the same cached pieces are used and no word is measured.
        for (const Segment& seg : segments)
            if (CachedText* t = render(seg)) whole.push_back(t), width += float(t->w);
        if (width <= boxW + 0.5f) {
            lines.push_back(std::move(whole));
            continue;
        }
        // Words (each with the spaces after it) filled greedily; a word wider than the
        // rectangle stands alone and overflows.
        std::vector<std::vector<Segment>> wrapped(1);
        float used = 0;
        for (const Segment& seg : segments) {
            const Style& st = styles[seg.style];
            TTF_Font* f = Font(st.size, st.bold, st.italic);
            if (!f) continue;
            size_t pos = 0;
            while (pos < seg.text.size()) {
                size_t end = seg.text.find(' ', pos);
                // A word takes its following spaces with it: "go  home" splits into "go  " and
                // "home".
                end = end == std::string::npos ? seg.text.size() : seg.text.find_first_not_of(' ', end);
                if (end == std::string::npos) end = seg.text.size();
                std::string word = seg.text.substr(pos, end - pos);
                pos = end;
                size_t visible = word.find_last_not_of(' ');
                int w = 0, h = 0, wv = 0;
                TTF_SizeUTF8(f, word.c_str(), &w, &h);
                if (visible != std::string::npos) TTF_SizeUTF8(f, word.substr(0, visible + 1).c_str(), &wv, &h);
                // Fit is judged without the spaces at the end. In a box of 100 with 70 used, a
                // word 28 wide, or 34 with its space, still fits, and used becomes 104, so the
                // next visible word starts a new line. The first word of a line is placed whatever
                // its width.
                if (used > 0 && used + float(wv) > boxW) {
                    wrapped.emplace_back();
                    used = 0;
                }
                auto& line = wrapped.back();
                // Neighbouring words of one style are joined, so they are rendered as one text
                // with a single cache entry.
                if (!line.empty() && line.back().style == seg.style) line.back().text += word;
                else line.push_back({std::move(word), seg.style});
                used += float(w);
            }
        }
        for (auto& line : wrapped) {
            // Spaces at the end of a wrapped line take no room.
            if (!line.empty()) {
                std::string& last = line.back().text;
                // For a piece made of spaces alone the search returns npos, and npos + 1 wraps to
                // 0, which erases the whole piece.
                last.erase(last.find_last_not_of(' ') + 1);
            }
            std::vector<CachedText*> out;
            for (const Segment& seg : line)
                if (CachedText* t = render(seg)) out.push_back(t);
            lines.push_back(std::move(out));
        }
    }
    int lineH = 0;
    // The font's line spacing at the base size is the least height of a line, which is what gives
    // an empty line its room.
    if (TTF_Font* f = Font(int(std::lround(float(text.fontSize) * scale)), false, false)) lineH = TTF_FontLineSkip(f);
    float total = 0;
    std::vector<float> heights;
    for (auto& line : lines) {
        int h = lineH;
        for (auto* t : line) h = std::max(h, t->h);
        heights.push_back(float(h));
        total += float(h);
    }
    int align = int(text.alignment);
    // Text taller than the rectangle is not cut: it runs over below, on both sides or above,
    // depending on the alignment.
    float y = align / 3 == 0 ? y0 : align / 3 == 1 ? y0 + (y1 - y0 - total) * 0.5f : y1 - total;
    for (size_t l = 0; l < lines.size(); ++l) {
        float width = 0;
        for (auto* t : lines[l]) width += float(t->w);
        float x = align % 3 == 0 ? x0 : align % 3 == 1 ? x0 + (x1 - x0 - width) * 0.5f : x1 - width;
        for (auto* t : lines[l]) {
            // Pieces of different sizes in one line share their bottom edge, so smaller ones are
            // moved down by the difference in height.
            DrawCached(*t, x, y + heights[l] - float(t->h));
            x += float(t->w);
        }
        y += heights[l];
    }
}

void SdlFrontend::DrawGui() {
    // Legacy screen texts: the anchor of the text sits at its screen point.
    for (engine::ScreenText* st : world.FindObjectsOfType<engine::ScreenText>()) {
        if (!st->IsActiveAndEnabled() || st->text.empty()) continue;
        Vec2 p = st->ScreenPosition();
        int align = int(st->anchor);
        CachedText* t = Rendered(st->text, st->fontSize > 0 ? st->fontSize : 14, false, false, st->color);
        if (!t) continue;
        // The anchor counts as in DrawLabel, but here it moves the text around a point: column 1
        // shifts it left by half its width, column 2 by all of it, and the row does the same
        // upwards.
        float x = p.x - float(t->w) * float(align % 3) * 0.5f;
        float y = (float(outH) - p.y) - float(t->h) * float(align / 3) * 0.5f;
        DrawCached(*t, x, y);
    }
    // Immediate-mode overlays: upper-left origin already.
    for (const engine::GuiCommand& c : world.Service<engine::Gui>().Commands()) {
        if (c.kind == engine::GuiCommand::Kind::Label) {
            DrawLabel(c.text, c.style.fontSize > 0 ? c.style.fontSize : 14, c.style.textColor, c.rect.x, c.rect.y,
                      c.rect.width, c.rect.height, int(c.style.alignment));
        } else {
            // Commands other than labels show as a rectangle in the shade of their texture's name,
            // slightly see-through; the texture itself is not loaded.
            SDL_Color sc = ToSdl(NameColor(c.texture));
            sc.a = 200;
            FillRect(SDL_FRect{c.rect.x, c.rect.y, c.rect.width, c.rect.height}, sc);
        }
    }
}

// Reads the frame back through the renderer; false before Open has made one. The context is made
// current first, as GL reads from whichever context is current.
bool SdlFrontend::ReadPixels(int& width, int& height, std::vector<uint8_t>& rgba) {
    if (!gl) return false;
    SDL_GL_MakeCurrent(window, glContext);
    return gl->ReadPixels(width, height, rgba);
}

bool SdlFrontend::Screenshot(const std::string& path) {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    if (!ReadPixels(w, h, rgba)) return false;
    return engine::WritePng(path, w, h, rgba);
}

namespace {
// Keeps the sound libraries' own lines (ALSA's "cannot find card" and the like) off stderr while
// SDL looks for a device; the game says in one line what came of it.
class QuietStderr {
public:
    // Redirects the file descriptor rather than the stream, because libraries may write to it
    // directly. The flush sends earlier buffered lines to the real output first. If duplicating
    // fails, `saved` stays negative and nothing is redirected or restored.
    QuietStderr() {
        std::fflush(stderr);
        saved = dup(STDERR_FILENO);
        int null = open("/dev/null", O_WRONLY);
        if (saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        // Descriptor 2 has its own reference to the null device after dup2, so this one can be
        // closed.
        if (null >= 0) close(null);
    }
    ~QuietStderr() {
        // What was buffered in the meantime must go to the null device before the real output is
        // back.
        std::fflush(stderr);
        if (saved >= 0) {
            dup2(saved, STDERR_FILENO);
            close(saved);
        }
    }
    // A copy would restore and close the same saved descriptor a second time.
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved = -1;
};
}  // namespace

// Tries to open the default playback device. On failure `sound` stays null, UpdateAudio then does
// nothing, and the reason is logged once the quiet scope has ended and stderr works again.
void SdlFrontend::OpenSound() {
    std::string why;
    {
        QuietStderr quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            why = SDL_GetError();
        } else {
            // Made before the device is opened, because SDL receives its address for the callback.
            sound = std::make_unique<Sound>();
            SDL_AudioSpec want{};
            want.freq = 44100;
            want.format = AUDIO_S16SYS;
            want.channels = 2;
            want.samples = 1024;
            want.callback = &Sound::Callback;
            want.userdata = sound.get();
            // The last argument allows no changes, so SDL converts for the hardware itself and the
            // callback can rely on signed 16-bit stereo.
            sound->device = SDL_OpenAudioDevice(nullptr, 0, &want, &sound->format, 0);
            if (sound->device) {
                // SDL opens a device paused; this starts the callbacks.
                SDL_PauseAudioDevice(sound->device, 0);
            } else {
                why = SDL_GetError();
                sound.reset();
                SDL_QuitSubSystem(SDL_INIT_AUDIO);
            }
        }
    }
    if (!sound) world.GetLog().Info("frontend: no sound device (" + (why.empty() ? std::string("none found") : why) + "); the game runs silent");
}

// Brings the mixer in line with the game's list of voices: new keys start, vanished ones stop, and
// known ones play on. Volume and looping are taken when a voice starts and not read again
// afterwards.
void SdlFrontend::UpdateAudio() {
    if (!sound) return;
    auto& rec = world.Service<engine::AudioRecorder>();
    std::set<std::string> now;
    std::vector<Sound::Playing> started;
    for (const engine::Voice& v : rec.Voices()) {
        engine::AudioSource* src = v.source.Get();
        // The start time is part of the key, so the same clip played again on the same source
        // counts as a new voice. A voice whose source is gone uses 0.
        std::string key = std::to_string(src ? src->InstanceId() : 0) + "|" + v.clip + "|" + std::to_string(v.startedAt);
        now.insert(key);
        if (sound->known.count(key)) continue;
        const engine::AudioClip* clip = world.GetResources().FindClip(v.clip);
        if (!clip || clip->file.empty()) continue;  // no file: silent
        // Asked before Load, which adds an entry even when it fails; afterwards a first failure
        // could not be told from a repeated one.
        const bool tried = sound->clips.count(clip->file) != 0;
        auto samples = sound->Load(clip->file);
        if (!samples) {
            // Once per file; the clip then stays silent (the mixer reads WAV files).
            if (!tried) world.GetLog().Warning("frontend: sound clip " + clip->file + " can not be played: " + SDL_GetError());
            continue;
        }
        started.push_back({samples, 0, std::max(v.volume, 0.0f), v.loop, key});
    }
    // Taken only after the files have been read and converted, so the audio thread does not wait
    // for the disk.
    std::lock_guard lock(sound->mutex);
    // Voices that ended in the game (stopped, cut, their source gone) stop sounding.
    std::erase_if(sound->playing, [&](const Sound::Playing& p) { return !now.count(p.key); });
    for (auto& p : started) sound->playing.push_back(std::move(p));
    // Replaced rather than extended, so keys of ended voices do not pile up. Voices that could not
    // be loaded are included and are not tried again while they last.
    sound->known = std::move(now);
}

}  // namespace frontend
