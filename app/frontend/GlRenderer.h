#pragma once
// Drawing on OpenGL 3.3 core, in a context the caller made current: a frame drawn into an
// offscreen target of the game's screen size (so it can be read back and shown letterboxed),
// 2D quads batched by texture and clip in window pixels (rows running down), and lit 3D meshes
// with a depth buffer. Knows nothing of the game; the front end feeds it.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Math.h"
#include "engine/camera/Geometry.h"

namespace frontend {

struct GlTexture {
    unsigned id = 0;
    int w = 0, h = 0;
};

struct Vertex2D {
    float x, y;      // window pixels, rows down
    float u, v;      // texture, (0, 0) the picture's upper left
    uint8_t r, g, b, a;
};

struct Vertex3D {
    float px, py, pz;
    float nx, ny, nz;
    float u, v;
};

// A mesh on the GPU: triangles of indexed vertices.
struct GlMesh {
    unsigned vao = 0, vbo = 0, ibo = 0;
    int indices = 0;
};

class GlRenderer {
public:
    GlRenderer() = default;
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Compiles the shaders; false with a reason when the context is older than 3.3 or a shader
    // does not build.
    bool Init(std::string& error);
    bool Ready() const { return ready; }

    // A frame of the screen's size, cleared to `clear`.
    void BeginFrame(int width, int height, engine::Color clear);
    // Shows the frame in the window's drawable, scaled to fit and centred.
    void Present(int drawableW, int drawableH);
    // Waits until the frame is drawn (no window shows it).
    void Finish();
    // The frame's pixels as RGBA rows top to bottom.
    bool ReadPixels(int& width, int& height, std::vector<uint8_t>& rgba);
    int Width() const { return frameW; }
    int Height() const { return frameH; }

    // ---- textures ----
    // From RGBA rows top to bottom; `smooth` filters when drawn at another size.
    GlTexture* CreateTexture(int w, int h, const uint8_t* rgba, bool smooth);
    void DestroyTexture(GlTexture* t);
    // Small pictures (texts) share one texture, so a screen of them is one draw: false when the
    // shared texture is full (ResetAtlas empties it); `uv` gets u0, v0, u1, v1.
    bool AddToAtlas(int w, int h, const uint8_t* rgba, float uv[4]);
    void ResetAtlas();
    const GlTexture* Atlas() const { return &atlas; }

    // ---- 2D ----
    // Clip to a window rectangle (rows down); null: none.
    void SetClip(const int* xywh);
    void Quad(const Vertex2D v[4], const GlTexture* texture);
    void Triangles(const Vertex2D* v, size_t count, const GlTexture* texture);
    void FillRect(float x, float y, float w, float h, engine::Color c);
    void Flush();

    // ---- 3D ----
    GlMesh Upload(const std::vector<Vertex3D>& vertices, const std::vector<uint32_t>& indices);
    void Release(GlMesh& mesh);
    // A camera's view: the pixel rectangle it draws to (origin lower left), its depth cleared,
    // the background filled when `clearColour`.
    void BeginView(const engine::Rect& pixels, const engine::Mat4& viewProjection, bool clearColour, engine::Color background);
    void EndView();
    struct Material {
        engine::Color colour{1, 1, 1, 1};
        const GlTexture* texture = nullptr;
        bool lit = true;
        bool closed = false;  // a closed solid: its far faces are skipped
    };
    void DrawMesh(const GlMesh& mesh, const engine::Mat4& model, const Material& material);
    // Flat shapes in the scene (shadows, particles, markers) in world space, blended, over what
    // is already drawn.
    struct FlatVertex {
        float x, y, z;
        uint8_t r, g, b, a;
    };
    void SceneTriangles(const std::vector<FlatVertex>& triangles, bool depthTest);
    // Coloured triangles kept on the GPU (a map's walls and ground, lit in their colours), drawn
    // by ranges of (first vertex, count) with their outward faces only; `alpha` under 1 blends
    // them over the scene, `besideFigures` leaves out what MarkFigures drew.
    GlMesh UploadFlat(const std::vector<FlatVertex>& triangles);
    void DrawFlatRanges(const GlMesh& mesh, const std::vector<std::pair<int, int>>& ranges, float alpha, bool besideFigures);
    // While on, what is drawn marks its pixels as figures (models and stand-ins).
    void MarkFigures(bool on);
    // The sun's direction, and how lit a face of normal `n` is under it (1: turned up).
    static engine::Vec3 Sun();
    static float Shade(const engine::Vec3& n);
    // Draw calls since the frame began.
    int DrawCalls() const { return drawCalls; }

private:
    void Batch(const GlTexture* texture, const Vertex2D* v, size_t n);
    bool ready = false;
    int frameW = 0, frameH = 0;
    unsigned fbo = 0, colourRb = 0, depthRb = 0;
    unsigned prog2d = 0, prog3d = 0, progFlat = 0;
    int u2dScreen = -1, u3dMvp = -1, u3dModel = -1, u3dColour = -1, u3dTextured = -1, u3dLit = -1, u3dLight = -1;
    int uFlatMvp = -1, uFlatAlpha = -1;
    unsigned vao2d = 0, vbo2d = 0;
    unsigned vaoFlat = 0, vboFlat = 0;
    GlTexture white;
    GlTexture atlas;
    int shelfX = 0, shelfY = 0, shelfH = 0;
    float whiteU = 0, whiteV = 0;  // a white texel of the atlas, for fills in the same batch
    std::vector<Vertex2D> pending;
    const GlTexture* pendingTexture = nullptr;
    bool in3d = false;
    engine::Mat4 viewProj{1.0f};
    int drawCalls = 0;
};

}  // namespace frontend
