/*
 * Draws the game's picture with OpenGL 3.3 into an offscreen framebuffer, which is then scaled to
 * the window or read back as pixels. After Init, a frame runs from BeginFrame to Present. 2D
 * triangles are queued and merged while their texture stays the same, and Flush sends them; 3D
 * draws go out at once, between BeginView and EndView. Code that changes state the queue depends
 * on, such as the clip, the viewport or atlas texels, must flush first. The draw methods put
 * depth, culling and blending state back, because later ones count on it.
 */
#include "app/frontend/GlRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace frontend {

namespace {

// Takes pixels with the origin at the top left and y down. On a 1280 x 720 screen (0, 0) becomes
// (-1, 1), (640, 360) becomes (0, 0) and (1280, 720) becomes (1, -1).
const char* k2dVertex = R"(#version 330 core
layout(location = 0) in vec2 pos;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 col;
uniform vec2 screen;
out vec2 vUv;
out vec4 vCol;
void main() {
    vUv = uv;
    vCol = col;
    gl_Position = vec4(pos.x / screen.x * 2.0 - 1.0, 1.0 - pos.y / screen.y * 2.0, 0.0, 1.0);
})";

// Has no switch for untextured shapes: they sample a white texel, which leaves the vertex colour
// as it is and lets them share a batch with atlas pictures.
const char* k2dFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vCol;
uniform sampler2D tex;
out vec4 outColour;
void main() { outColour = vCol * texture(tex, vUv); })";

// Lit per vertex: the models are low-poly with a normal per face, so it looks the same as per
// pixel and costs the software rasteriser far less. One sun from above, behind the usual camera,
// and a fill so shaded sides keep their colour; faces turned up show the material's own colour.
const char* k3dVertex = R"(#version 330 core
layout(location = 0) in vec3 pos;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 uv;
uniform mat4 mvp;
uniform mat4 model;
uniform bool lit;
uniform vec3 light;
out vec2 vUv;
out float vShade;
void main() {
    vUv = uv;
    vShade = 1.0;
    if (lit) {
        vec3 n = normalize(mat3(model) * normal);
        vShade = 0.55 + 0.45 * clamp(dot(n, -light) / max(-light.y, 0.01), 0.0, 1.0);
    }
    gl_Position = mvp * vec4(pos, 1.0);
})";

// The shade darkens the colour but not the alpha, so a see-through material is equally see-through
// on its dark side.
const char* k3dFragment = R"(#version 330 core
in vec2 vUv;
in float vShade;
uniform vec4 colour;
uniform bool textured;
uniform sampler2D tex;
out vec4 outColour;
void main() {
    vec4 c = colour;
    if (textured) c *= texture(tex, vUv);
    outColour = vec4(c.rgb * vShade, c.a);
})";

// Has no model matrix: callers pass the view projection alone as mvp, so positions are already in
// world space. alpha fades a whole draw on top of each vertex's own alpha.
const char* kFlatVertex = R"(#version 330 core
layout(location = 0) in vec3 pos;
layout(location = 1) in vec4 col;
uniform mat4 mvp;
uniform float alpha;
out vec4 vCol;
void main() {
    vCol = vec4(col.rgb, col.a * alpha);
    gl_Position = mvp * vec4(pos, 1.0);
})";

const char* kFlatFragment = R"(#version 330 core
in vec4 vCol;
out vec4 outColour;
void main() { outColour = vCol; })";

// Returns 0 with the driver's log in error when the source does not compile; on success error is
// left untouched.
unsigned Compile(GLenum type, const char* source, std::string& error) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof(log) - 1, nullptr, log);
        error = std::string("shader: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Returns 0 if either shader or the link fails, with nothing left allocated.
unsigned Program(const char* vs, const char* fs, std::string& error) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return 0;
    GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // GL keeps an attached shader until its program goes, so deleting the program later frees
    // these too.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(p, sizeof(log) - 1, nullptr, log);
        error = std::string("shader program: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// The engine's space is left-handed: its outward faces wind clockwise on screen.
const GLenum kFront = GL_CW;

// Rounds to the nearest step and clamps: 0.5 gives 128, 1.7 gives 255, and negative values or NaN
// give 0.
uint8_t Byte(float v) { return v > 0 ? uint8_t(std::min(v, 1.0f) * 255.0f + 0.5f) : 0; }

}  // namespace

// The GL context must still be current here. Textures from CreateTexture and meshes from Upload or
// UploadFlat are not freed here; they go back through DestroyTexture and Release.
GlRenderer::~GlRenderer() {
    if (!ready) return;
    glDeleteProgram(prog2d);
    glDeleteProgram(prog3d);
    glDeleteProgram(progFlat);
    glDeleteBuffers(1, &vbo2d);
    glDeleteVertexArrays(1, &vao2d);
    glDeleteBuffers(1, &vboFlat);
    glDeleteVertexArrays(1, &vaoFlat);
    glDeleteTextures(1, &white.id);
    glDeleteTextures(1, &atlas.id);
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (colourRb) glDeleteRenderbuffers(1, &colourRb);
    if (depthRb) glDeleteRenderbuffers(1, &depthRb);
}

// Needs a current GL context. On failure error says why and ready stays false, which also makes
// ReadPixels refuse.
bool GlRenderer::Init(std::string& error) {
    // epoxy packs the version as major * 10 + minor: 3.3 is 33, and 21 is reported as 2.1.
    if (epoxy_gl_version() < 33) {
        error = "OpenGL 3.3 is needed, the context offers " + std::to_string(epoxy_gl_version() / 10) + "." +
                std::to_string(epoxy_gl_version() % 10);
        return false;
    }
    prog2d = Program(k2dVertex, k2dFragment, error);
    // Each program is built only if the one before it was, so testing the last covers all three
    // and error keeps the first failure.
    prog3d = prog2d ? Program(k3dVertex, k3dFragment, error) : 0;
    progFlat = prog3d ? Program(kFlatVertex, kFlatFragment, error) : 0;
    if (!progFlat) return false;
    u2dScreen = glGetUniformLocation(prog2d, "screen");
    // glUniform1i writes to the program in use, so each program is made current before its sampler
    // is set to texture unit 0.
    glUseProgram(prog2d);
    glUniform1i(glGetUniformLocation(prog2d, "tex"), 0);
    u3dMvp = glGetUniformLocation(prog3d, "mvp");
    u3dModel = glGetUniformLocation(prog3d, "model");
    u3dColour = glGetUniformLocation(prog3d, "colour");
    u3dTextured = glGetUniformLocation(prog3d, "textured");
    u3dLit = glGetUniformLocation(prog3d, "lit");
    u3dLight = glGetUniformLocation(prog3d, "light");
    glUseProgram(prog3d);
    glUniform1i(glGetUniformLocation(prog3d, "tex"), 0);
    uFlatMvp = glGetUniformLocation(progFlat, "mvp");
    uFlatAlpha = glGetUniformLocation(progFlat, "alpha");
    glUseProgram(progFlat);
    // Full alpha is the resting value: SceneTriangles relies on it, and DrawFlatRanges restores it
    // after a fade.
    glUniform1f(uFlatAlpha, 1.0f);

    glGenVertexArrays(1, &vao2d);
    glGenBuffers(1, &vbo2d);
    glBindVertexArray(vao2d);
    glBindBuffer(GL_ARRAY_BUFFER, vbo2d);
    glEnableVertexAttribArray(0);
    // The vertex array remembers the buffer bound at this moment together with the layout, so both
    // must be bound before this call.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), reinterpret_cast<void*>(offsetof(Vertex2D, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), reinterpret_cast<void*>(offsetof(Vertex2D, u)));
    glEnableVertexAttribArray(2);
    // GL_TRUE scales the colour bytes to 0..1, so 255 reaches the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex2D), reinterpret_cast<void*>(offsetof(Vertex2D, r)));

    glGenVertexArrays(1, &vaoFlat);
    glGenBuffers(1, &vboFlat);
    glBindVertexArray(vaoFlat);
    glBindBuffer(GL_ARRAY_BUFFER, vboFlat);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(FlatVertex), reinterpret_cast<void*>(offsetof(FlatVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(FlatVertex), reinterpret_cast<void*>(offsetof(FlatVertex, r)));
    glBindVertexArray(0);

    // One white texel, bound when a mesh has no texture so that the sampler still has a complete
    // texture behind it.
    const uint8_t px[4] = {255, 255, 255, 255};
    glGenTextures(1, &white.id);
    glBindTexture(GL_TEXTURE_2D, white.id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    white.w = white.h = 1;
    glGenTextures(1, &atlas.id);
    atlas.w = atlas.h = 2048;
    glBindTexture(GL_TEXTURE_2D, atlas.id);
    // Passing null reserves the storage without filling it; texels are undefined until ResetAtlas
    // or AddToAtlas writes them.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, atlas.w, atlas.h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    ResetAtlas();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL holds an error until it is asked for, so this one check covers the calls above.
    if (GLenum e = glGetError(); e != GL_NO_ERROR) {
        error = "OpenGL error " + std::to_string(e) + " while setting up";
        return false;
    }
    ready = true;
    return true;
}

// Starts a frame of width x height pixels. The buffers are remade only when the size changes, and
// they keep their names, so fbo stays valid for the object's life.
void GlRenderer::BeginFrame(int width, int height, engine::Color clear) {
    drawCalls = 0;
    if (width != frameW || height != frameH || !fbo) {
        if (!fbo) {
            glGenFramebuffers(1, &fbo);
            glGenRenderbuffers(1, &colourRb);
            glGenRenderbuffers(1, &depthRb);
        }
        frameW = width, frameH = height;
        glBindRenderbuffer(GL_RENDERBUFFER, colourRb);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, depthRb);
        // Depth and stencil share one buffer; the stencil part is what MarkFigures writes.
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colourRb);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthRb);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, frameW, frameH);
    // glClear obeys the scissor box, so a clip left from the last frame would leave the rest of
    // the picture uncleared.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque picture stays opaque: alpha 0.5 over 1 gives 0.5
    // + 1 * 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor(clear.r, clear.g, clear.b, 1);
    glClearDepth(1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Anything queued after the last flush is dropped here, not carried into the new frame.
    pending.clear();
    pendingTexture = nullptr;
}

// Copies the frame to the window's framebuffer, centred with black bars. Swapping the window's
// buffers is left to the caller.
void GlRenderer::Present(int drawableW, int drawableH) {
    Flush();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, drawableW, drawableH);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Letterboxed, as a phone of another shape would show the game's fixed screen.
    const float scale = std::min(float(drawableW) / float(std::max(frameW, 1)), float(drawableH) / float(std::max(frameH, 1)));
    // A 1280 x 720 frame in a 1000 x 1000 window: the scale is 0.78125, the picture 1000 x 562,
    // placed at x 0, y 219.
    const int w = int(float(frameW) * scale), h = int(float(frameH) * scale);
    const int x = (drawableW - w) / 2, y = (drawableH - h) / 2;
    glBlitFramebuffer(0, 0, frameW, frameH, x, y, x + w, y + h, GL_COLOR_BUFFER_BIT,
                      w == frameW && h == frameH ? GL_NEAREST : GL_LINEAR);
    // Back to the offscreen frame, so drawing or reading after this does not touch the window.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
}

// Waits until GL has carried out everything sent so far, queued 2D included.
void GlRenderer::Finish() {
    Flush();
    glFinish();
}

// Gives the frame as tightly packed RGBA, top row first. Returns false before the first
// BeginFrame, as there is no framebuffer yet.
bool GlRenderer::ReadPixels(int& width, int& height, std::vector<uint8_t>& rgba) {
    if (!ready || !fbo) return false;
    Flush();
    width = frameW, height = frameH;
    rgba.assign(size_t(width) * size_t(height) * 4, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL's rows run up.
    const size_t row = size_t(width) * 4;
    std::vector<uint8_t> tmp(row);
    // Swaps rows from the outside in. With 5 rows, 0 trades with 4 and 1 with 3, and row 2 stays.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = rgba.data() + size_t(y) * row;
        uint8_t* b = rgba.data() + size_t(height - 1 - y) * row;
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // the picture is opaque
    // The error flag may also stem from an earlier GL call that nobody checked, in which case the
    // pixels are still filled in but the result is false.
    return glGetError() == GL_NO_ERROR;
}

// rgba holds w * h * 4 bytes without row padding. The caller owns the result and returns it
// through DestroyTexture; an empty size gives null.
GlTexture* GlRenderer::CreateTexture(int w, int h, const uint8_t* rgba, bool smooth) {
    if (w <= 0 || h <= 0) return nullptr;
    auto* t = new GlTexture;
    t->w = w, t->h = h;
    glGenTextures(1, &t->id);
    glBindTexture(GL_TEXTURE_2D, t->id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
    // Without clamping, smooth filtering at an edge would mix in texels from the opposite side.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
}

// Starts packing from the top again. Texture coordinates handed out by AddToAtlas before this no
// longer hold, since new pictures will overwrite those places.
void GlRenderer::ResetAtlas() {
    Flush();
    // A white block in the corner: untextured quads sample its middle.
    std::vector<uint8_t> px(4 * 4 * 4, 255);
    glBindTexture(GL_TEXTURE_2D, atlas.id);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // Texel (2, 2) is the shared corner of four white texels, so rounding to any neighbour still
    // reads white.
    whiteU = 2.0f / float(atlas.w), whiteV = 2.0f / float(atlas.h);
    // The first shelf begins right of the 4 x 4 white block and is at least 6 high, so the next
    // shelf starts below the block.
    shelfX = 6, shelfY = 0, shelfH = 6;
}

// Packs pictures left to right on shelves, each as high as its tallest picture. Returns false if
// the picture is too big (over 2046 wide or 510 high here) or no room is left; uv is then
// untouched. On success uv is left, top, right, bottom.
bool GlRenderer::AddToAtlas(int w, int h, const uint8_t* rgba, float uv[4]) {
    if (w <= 0 || h <= 0 || w + 2 > atlas.w || h + 2 > atlas.h / 4) return false;
    // With shelfX at 2000, a picture 60 wide needs 2061 and does not fit in 2048, so it opens a
    // new shelf under the current one.
    if (shelfX + w + 1 > atlas.w) shelfX = 0, shelfY += shelfH, shelfH = 0;
    if (shelfY + h + 1 > atlas.h) return false;
    Flush();  // what is queued may sample the texels about to change
    glBindTexture(GL_TEXTURE_2D, atlas.id);
    glTexSubImage2D(GL_TEXTURE_2D, 0, shelfX, shelfY, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    uv[0] = float(shelfX) / float(atlas.w), uv[1] = float(shelfY) / float(atlas.h);
    uv[2] = float(shelfX + w) / float(atlas.w), uv[3] = float(shelfY + h) / float(atlas.h);
    // The extra texel keeps neighbours apart; the shelf height below gets the same gap.
    shelfX += w + 1;
    shelfH = std::max(shelfH, h + 1);
    return true;
}

void GlRenderer::DestroyTexture(GlTexture* t) {
    if (!t) return;
    // The queue holds a pointer, not a copy, and Flush reads the id through it, so the triangles
    // must go out before the delete.
    if (pendingTexture == t) Flush();
    glDeleteTextures(1, &t->id);
    delete t;
}

// r is x, y, width, height in frame pixels from the top left; null lifts the clip. The scissor
// acts when triangles are drawn, not when queued, hence the flush first.
void GlRenderer::SetClip(const int* r) {
    Flush();
    if (!r) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    glEnable(GL_SCISSOR_TEST);
    // GL counts y from the bottom: in a frame 720 high, a clip at y 100 with height 50 starts at
    // 720 - 100 - 50 = 570. Negative sizes would be a GL error, so they become 0.
    glScissor(r[0], frameH - r[1] - r[3], std::max(r[2], 0), std::max(r[3], 0));
}

// Appends to the queue and flushes first if the texture differs. Drawing order is kept, so
// alternating textures cost a draw call per change. A null texture counts as the atlas.
void GlRenderer::Batch(const GlTexture* texture, const Vertex2D* v, size_t n) {
    const bool plain = !texture;
    if (plain) texture = &atlas;
    if (texture != pendingTexture) Flush();
    pendingTexture = texture;
    const size_t at = pending.size();
    pending.insert(pending.end(), v, v + n);
    // Plain shapes lose the coordinates they came with; only the vertices just added are changed.
    if (plain)
        for (size_t i = at; i < pending.size(); ++i) pending[i].u = whiteU, pending[i].v = whiteV;
}

// Corners must run around the outline, since both triangles share the diagonal from v[0] to v[2].
void GlRenderer::Quad(const Vertex2D v[4], const GlTexture* texture) {
    const Vertex2D tri[6] = {v[0], v[1], v[2], v[0], v[2], v[3]};
    Batch(texture, tri, 6);
}

void GlRenderer::Triangles(const Vertex2D* v, size_t count, const GlTexture* texture) { Batch(texture, v, count); }

void GlRenderer::FillRect(float x, float y, float w, float h, engine::Color c) {
    const uint8_t r = Byte(c.r), g = Byte(c.g), b = Byte(c.b), a = Byte(c.a);
    const Vertex2D v[4] = {{x, y, 0, 0, r, g, b, a}, {x + w, y, 1, 0, r, g, b, a}, {x + w, y + h, 1, 1, r, g, b, a},
                           {x, y + h, 0, 1, r, g, b, a}};
    Quad(v, nullptr);
}

// Draws the queue with the framebuffer, viewport and scissor as they stand at this moment. With
// nothing queued it changes no GL state, so callers may flush freely.
void GlRenderer::Flush() {
    if (pending.empty()) return;
    glUseProgram(prog2d);
    glUniform2f(u2dScreen, float(frameW), float(frameH));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, pendingTexture ? pendingTexture->id : white.id);
    glBindVertexArray(vao2d);
    glBindBuffer(GL_ARRAY_BUFFER, vbo2d);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(pending.size() * sizeof(Vertex2D)), pending.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(pending.size()));
    ++drawCalls;
    pending.clear();
}

// Either list being empty gives a mesh with vao 0, which DrawMesh skips. The indices are 32-bit,
// matching GL_UNSIGNED_INT there.
GlMesh GlRenderer::Upload(const std::vector<Vertex3D>& vertices, const std::vector<uint32_t>& indices) {
    GlMesh m;
    if (vertices.empty() || indices.empty()) return m;
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ibo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(Vertex3D)), vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex3D), reinterpret_cast<void*>(offsetof(Vertex3D, px)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex3D), reinterpret_cast<void*>(offsetof(Vertex3D, nx)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex3D), reinterpret_cast<void*>(offsetof(Vertex3D, u)));
    // The index buffer's binding is stored in the vertex array, so it must be bound while m.vao
    // is, and stay bound until the array is released.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    m.indices = int(indices.size());
    return m;
}

// Resetting the handles makes a second Release do nothing.
void GlRenderer::Release(GlMesh& m) {
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
    if (m.vbo) glDeleteBuffers(1, &m.vbo);
    if (m.ibo) glDeleteBuffers(1, &m.ibo);
    m = GlMesh{};
}

// Opens a 3D view on part of the frame. Unlike SetClip, px is handed to GL unflipped, so its y
// counts from the bottom of the frame.
void GlRenderer::BeginView(const engine::Rect& px, const engine::Mat4& viewProjection, bool clearColour,
                           engine::Color background) {
    Flush();
    const int x = int(std::lround(px.x)), y = int(std::lround(px.y));
    const int w = int(std::lround(px.width)), h = int(std::lround(px.height));
    glViewport(x, y, w, h);
    // The viewport does not limit glClear; the scissor does, and so keeps the clear inside this
    // view.
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
    if (clearColour) glClearColor(background.r, background.g, background.b, 1);
    glClearStencil(0);
    // Every view starts with fresh depth and stencil, so views do not hide one another. glClear
    // obeys the depth mask, which is why each draw method sets it back to GL_TRUE.
    glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | (clearColour ? GL_COLOR_BUFFER_BIT : 0));
    glEnable(GL_DEPTH_TEST);
    // Equal depth passes, so a surface drawn later at exactly the same depth wins.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    viewProj = viewProjection;
    in3d = true;
    glUseProgram(prog3d);
    const engine::Vec3 sun = Sun();
    glUniform3f(u3dLight, sun.x, sun.y, sun.z);
}

// Restores what 2D drawing expects: the whole frame as viewport, and no depth, stencil or scissor
// test.
void GlRenderer::EndView() {
    in3d = false;
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, frameW, frameH);
}

// Does nothing outside BeginView and EndView. See-through meshes belong after the solid ones,
// because they blend with what is already there.
void GlRenderer::DrawMesh(const GlMesh& mesh, const engine::Mat4& model, const Material& m) {
    if (!mesh.vao || !in3d) return;
    // See-through: blended over what is drawn, hiding nothing behind it.
    const bool seeThrough = m.colour.a < 0.999f;
    if (seeThrough) glDepthMask(GL_FALSE);
    // The back faces of a closed body are hidden by its front, so they can be skipped; an open
    // mesh is drawn from both sides.
    if (m.closed) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(kFront);
    }
    glUseProgram(prog3d);
    // The model matrix applies first, then the view projection; swapping them would misplace the
    // mesh.
    const engine::Mat4 mvp = viewProj * model;
    glUniformMatrix4fv(u3dMvp, 1, GL_FALSE, &mvp[0][0]);
    glUniformMatrix4fv(u3dModel, 1, GL_FALSE, &model[0][0]);
    glUniform4f(u3dColour, m.colour.r, m.colour.g, m.colour.b, m.colour.a);
    glUniform1i(u3dTextured, m.texture ? 1 : 0);
    glUniform1i(u3dLit, m.lit ? 1 : 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m.texture ? m.texture->id : white.id);
    glBindVertexArray(mesh.vao);
    glDrawElements(GL_TRIANGLES, mesh.indices, GL_UNSIGNED_INT, nullptr);
    if (seeThrough) glDepthMask(GL_TRUE);
    if (m.closed) glDisable(GL_CULL_FACE);
    ++drawCalls;
}

// The direction the light travels, so y is negative; normalized it is about (0.30, -0.87, 0.39).
engine::Vec3 GlRenderer::Sun() { return glm::normalize(engine::Vec3(0.35f, -1.0f, 0.45f)); }

// The same formula as in k3dVertex, for colours worked out on the CPU; change both together. n
// must have length 1. A face turned up gives 1.0, one turned down 0.55, and one facing -z about
// 0.75.
float GlRenderer::Shade(const engine::Vec3& n) {
    const engine::Vec3 sun = Sun();
    return 0.55f + 0.45f * std::clamp(glm::dot(n, -sun) / std::max(-sun.y, 0.01f), 0.0f, 1.0f);
}

// While on, pixels that get drawn are stamped 1 in the stencil, which BeginView cleared to 0.
void GlRenderer::MarkFigures(bool on) {
    if (!in3d) return;
    if (on) {
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GL_ALWAYS, 1, 0xff);
        // The three cases are stencil failed, depth failed and both passed: a part hidden behind
        // something nearer leaves no mark.
        glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    } else {
        glDisable(GL_STENCIL_TEST);
    }
}

// For DrawFlatRanges, not DrawMesh: there is no index buffer, and indices holds the vertex count.
GlMesh GlRenderer::UploadFlat(const std::vector<FlatVertex>& v) {
    GlMesh m;
    if (v.empty()) return m;
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(FlatVertex)), v.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(FlatVertex), reinterpret_cast<void*>(offsetof(FlatVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(FlatVertex), reinterpret_cast<void*>(offsetof(FlatVertex, r)));
    glBindVertexArray(0);
    m.indices = int(v.size());
    return m;
}

// Each range is a first vertex and a vertex count, and costs one draw call. Ranges are not checked
// against the mesh, so they must lie inside it.
void GlRenderer::DrawFlatRanges(const GlMesh& mesh, const std::vector<std::pair<int, int>>& ranges, float alpha, bool besideFigures) {
    if (!mesh.vao || !in3d || ranges.empty()) return;
    glUseProgram(progFlat);
    glUniformMatrix4fv(uFlatMvp, 1, GL_FALSE, &viewProj[0][0]);
    glUniform1f(uFlatAlpha, alpha);
    const bool seeThrough = alpha < 0.999f;
    if (seeThrough) glDepthMask(GL_FALSE);
    if (besideFigures) {
        // Not over what MarkFigures drew: the figures keep their full colour.
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GL_NOTEQUAL, 1, 0xff);
        // Keeps the marks unchanged, so further calls in the same view still avoid the figures.
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    }
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(kFront);
    glBindVertexArray(mesh.vao);
    for (const auto& [first, count] : ranges) {
        glDrawArrays(GL_TRIANGLES, first, count);
        ++drawCalls;
    }
    glDisable(GL_CULL_FACE);
    // This also ends any marking in progress; call MarkFigures(true) again before drawing more
    // figures.
    if (besideFigures) glDisable(GL_STENCIL_TEST);
    if (seeThrough) glDepthMask(GL_TRUE);
    glUniform1f(uFlatAlpha, 1.0f);
}

// For triangles that change from frame to frame: they are uploaded anew on every call. Nothing is
// culled, so either winding shows. Without depthTest they appear over everything drawn so far in
// the view.
void GlRenderer::SceneTriangles(const std::vector<FlatVertex>& v, bool depthTest) {
    if (v.empty() || !in3d) return;
    glUseProgram(progFlat);
    glUniformMatrix4fv(uFlatMvp, 1, GL_FALSE, &viewProj[0][0]);
    if (!depthTest) glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);  // see-through: nothing hides behind it
    glBindVertexArray(vaoFlat);
    glBindBuffer(GL_ARRAY_BUFFER, vboFlat);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(FlatVertex)), v.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(v.size()));
    glDepthMask(GL_TRUE);
    // Turned on again whichever way it was, since the view's later draws need it.
    glEnable(GL_DEPTH_TEST);
    ++drawCalls;
}

}  // namespace frontend
