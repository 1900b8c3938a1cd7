/*
 * Turns shape descriptions into float pixels and finally into bytes. Each shape call builds a test
 * that says whether a point lies inside, and Fill runs it over the shape's bounding box and hands
 * partly or fully covered pixels to Blend. All drawing shares one pixel buffer, so call order is
 * paint order: later shapes cover earlier ones, while Clear and VerticalGradient overwrite
 * everything. Colours stay unclamped floats until Pixels converts them.
 */
#include "tools/art/Painter.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace art {

namespace {

constexpr float kPi = 3.14159265358979f;

// 5 x 7 glyphs, one text row per font row, '#' set.
struct Glyph {
    char c;
    const char* rows[7];
};
// Text indexes columns 0 to 4 of each row directly, so every row string must be exactly five
// characters long. The order of the entries is free, as lookup is a linear scan.
constexpr Glyph kFont[] = {
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}},
    {'C', {" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "}},
    {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
    {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
    {'G', {" ### ", "#   #", "#    ", "# ###", "#   #", "#   #", " ####"}},
    {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'I', {" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'J', {"  ###", "   # ", "   # ", "   # ", "   # ", "#  # ", " ##  "}},
    {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
    {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
    {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
    {'N', {"#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"}},
    {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
    {'Q', {" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"}},
    {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
    {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
    {'W', {"#   #", "#   #", "#   #", "# # #", "# # #", "## ##", "#   #"}},
    {'X', {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"}},
    {'Y', {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'Z', {"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"}},
    {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
    {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
    {'3', {"#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "}},
    {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
    {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
    {'6', {"  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "}},
    {'7', {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}},
    {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
    {'9', {" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "}},
    {'+', {"     ", "  #  ", "  #  ", "#####", "  #  ", "  #  ", "     "}},
    {'-', {"     ", "     ", "     ", "#####", "     ", "     ", "     "}},
    {'%', {"##   ", "##  #", "   # ", "  #  ", " #   ", "#  ##", "   ##"}},
    {'?', {" ### ", "#   #", "    #", "   # ", "  #  ", "     ", "  #  "}},
    {'!', {"  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "     ", "  #  "}},
};

// Lower-case input finds the upper-case glyph. A character without a glyph, a space included,
// gives nullptr, which Text draws as an empty cell.
const Glyph* FindGlyph(char c) {
    // The cast matters: toupper is undefined for negative values, which a plain char can hold.
    c = char(std::toupper(static_cast<unsigned char>(c)));
    for (const Glyph& g : kFont)
        if (g.c == c) return &g;
    return nullptr;
}

}  // namespace

// Takes 0xRRGGBB; 0xff8000 gives r = 1, g = 128/255 = 0.502, b = 0. Alpha comes only from the
// second argument.
Rgba Hex(uint32_t rgb, float alpha) {
    return {float((rgb >> 16) & 0xff) / 255.0f, float((rgb >> 8) & 0xff) / 255.0f, float(rgb & 0xff) / 255.0f, alpha};
}

// Interpolates alpha along with the colour. t is not clamped, so values outside 0..1 extrapolate.
Rgba Mix(Rgba a, Rgba b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Rgba Shade(Rgba c, float f) {
    if (f <= 1) return {c.r * f, c.g * f, c.b * f, c.a};
    // Above 1 the colour fades towards white instead of being multiplied, so black can brighten
    // too. A channel of 0.4 with f = 1.5 becomes 0.4 + 0.6 * 0.5 = 0.7; from f = 2 on the result
    // is white.
    float t = std::min(1.0f, f - 1);
    return {c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, c.a};
}

// The sound code seeds its noise and melodies from this value, so changing the arithmetic changes
// those results. Unsigned overflow wraps by design of the hash, and an empty string returns the
// start value.
uint32_t NameHash(const std::string& s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

// Starts as transparent black. Widening to size_t before multiplying keeps large sizes from
// overflowing int.
Canvas::Canvas(int width, int height) : w(width), h(height), px(size_t(width) * size_t(height) * 4, 0.0f) {}

void Canvas::Clear(Rgba c) {
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = c.r;
        px[i + 1] = c.g;
        px[i + 2] = c.b;
        px[i + 3] = c.a;
    }
}

void Canvas::VerticalGradient(Rgba top, Rgba bottom) {
    for (int y = 0; y < h; ++y) {
        // Dividing by h - 1 makes the last row reach the bottom colour exactly; a canvas one row
        // high takes the top colour and avoids dividing by zero.
        Rgba c = Mix(top, bottom, h > 1 ? float(y) / float(h - 1) : 0);
        for (int x = 0; x < w; ++x) {
            float* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    }
}

// Source-over compositing on straight alpha. White at alpha 0.5 over opaque black gives outA = 1
// and channels of 0.5. There is no bounds check here: x and y must already lie on the canvas,
// which Fill's clamping ensures.
void Canvas::Blend(int x, int y, Rgba c, float coverage) {
    float* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
    float a = c.a * coverage;
    float outA = a + p[3] * (1 - a);
    // Both layers are fully transparent, and the division below would be by zero.
    if (outA <= 0) return;
    for (int k = 0; k < 3; ++k) {
        float src = k == 0 ? c.r : k == 1 ? c.g : c.b;
        p[k] = (src * a + p[k] * p[3] * (1 - a)) / outA;
    }
    p[3] = outA;
}

// Inside receives canvas coordinates and must do the exact test itself, because the box is rounded
// outwards to whole pixels and may hold points beyond the shape. A box wholly off the canvas
// leaves the loops empty.
template <class Inside>
void Canvas::Fill(float x0, float y0, float x1, float y1, Rgba c, Inside inside) {
    int ix0 = std::max(0, int(std::floor(x0))), iy0 = std::max(0, int(std::floor(y0)));
    int ix1 = std::min(w - 1, int(std::ceil(x1))), iy1 = std::min(h - 1, int(std::ceil(y1)));
    for (int y = iy0; y <= iy1; ++y)
        for (int x = ix0; x <= ix1; ++x) {
            // n counts the samples that hit, so coverage moves in quarters. A vertical edge at x =
            // 10.5 takes the samples at 10.25 but not those at 10.75, giving pixel 10 a coverage
            // of 0.5.
            int n = 0;
            for (float sy : {0.25f, 0.75f})
                for (float sx : {0.25f, 0.75f}) n += inside(float(x) + sx, float(y) + sy) ? 1 : 0;
            if (n) Blend(x, y, c, float(n) / 4.0f);
        }
}

void Canvas::Circle(float cx, float cy, float r, Rgba c) {
    Fill(cx - r, cy - r, cx + r, cy + r, c, [&](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; });
}

void Canvas::Ring(float cx, float cy, float r, float width, Rgba c) {
    // The band grows inwards from r. A width of r or more clamps the hole to radius 0 and gives a
    // full disc.
    float inner = std::max(0.0f, r - width);
    Fill(cx - r, cy - r, cx + r, cy + r, c, [&](float x, float y) {
        float d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        return d <= r * r && d >= inner * inner;
    });
}

void Canvas::Ellipse(float cx, float cy, float rx, float ry, Rgba c) {
    Fill(cx - rx, cy - ry, cx + rx, cy + ry, c, [&](float x, float y) {
        float dx = (x - cx) / rx, dy = (y - cy) / ry;
        return dx * dx + dy * dy <= 1;
    });
}

void Canvas::Rect(float x0, float y0, float x1, float y1, Rgba c) {
    Fill(x0, y0, x1, y1, c, [&](float x, float y) { return x >= x0 && x <= x1 && y >= y0 && y <= y1; });
}

void Canvas::RoundRect(float x0, float y0, float x1, float y1, float radius, Rgba c) {
    Fill(x0, y0, x1, y1, c, [&](float x, float y) {
        if (x < x0 || x > x1 || y < y0 || y > y1) return false;
        // qx and qy measure how far the point reaches into a corner zone, and are 0 along the
        // straight parts. With x0 = y0 = 0 and radius 10, the point (2, 2) gives 8 and 8; 128
        // exceeds 100, so it is cut off.
        float qx = std::max({x0 + radius - x, 0.0f, x - (x1 - radius)});
        float qy = std::max({y0 + radius - y, 0.0f, y - (y1 - radius)});
        return qx * qx + qy * qy <= radius * radius;
    });
}

void Canvas::Polygon(const std::vector<Point>& pts, Rgba c) {
    if (pts.size() < 3) return;
    float x0 = pts[0].x, x1 = pts[0].x, y0 = pts[0].y, y1 = pts[0].y;
    for (const Point& p : pts) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    Fill(x0, y0, x1, y1, c, [&](float x, float y) {
        bool in = false;
        for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            const Point& a = pts[i];
            const Point& b = pts[j];
            // Even-odd rule: each edge crossed to the right of the point flips the state, so
            // self-overlapping areas can become holes. The first comparison skips horizontal
            // edges, which keeps b.y - a.y from being zero, and counts a shared vertex only once.
            if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) in = !in;
        }
        return in;
    });
}

void Canvas::Line(Point a, Point b, float width, Rgba c) {
    float r = width / 2;
    float dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    Fill(std::min(a.x, b.x) - r, std::min(a.y, b.y) - r, std::max(a.x, b.x) + r, std::max(a.y, b.y) + r, c,
         [&](float x, float y) {
             // Projects the sample onto the segment and clamps to its ends, which gives round caps
             // of half the width. When both ends coincide, t stays 0 and a dot is drawn.
             float t = len2 > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / len2, 0.0f, 1.0f) : 0;
             float ex = a.x + dx * t - x, ey = a.y + dy * t - y;
             return ex * ex + ey * ey <= r * r;
         });
}

void Canvas::Star(float cx, float cy, float r, float inner, int points, float turn, Rgba c) {
    std::vector<Point> pts;
    // A plain polygon needs one vertex per tip; a star alternates tip and notch, so five points
    // make ten vertices with the tips at even i.
    int n = inner == r ? points : points * 2;
    for (int i = 0; i < n; ++i) {
        // Subtracting a quarter turn puts the first tip straight up, since y grows downwards. turn
        // is in radians.
        float ang = turn + 2 * kPi * float(i) / float(n) - kPi / 2;
        float rad = (inner == r || i % 2 == 0) ? r : inner;
        pts.push_back({cx + rad * std::cos(ang), cy + rad * std::sin(ang)});
    }
    Polygon(pts, c);
}

// Each character takes five dots plus one of spacing, and the last has no spacing: two characters
// are 2 * 6 - 1 = 11 cells wide.
float Canvas::TextWidth(const std::string& text, float cell) { return text.empty() ? 0 : (float(text.size()) * 6 - 1) * cell; }

void Canvas::Text(const std::string& text, float cx, float cy, float cell, Rgba c) {
    if (text.empty() || cell <= 0) return;
    const float x0 = cx - TextWidth(text, cell) / 2, y0 = cy - 3.5f * cell;
    // Glyphs are looked up once per character here, as the test below runs four times for each
    // pixel.
    std::vector<const Glyph*> glyphs;
    for (char ch : text) glyphs.push_back(FindGlyph(ch));
    // One pass over the text's box, so neighbouring dots meet without seams.
    Fill(x0, y0, x0 + TextWidth(text, cell), y0 + 7 * cell, c, [&](float x, float y) {
        int col = int(std::floor((x - x0) / cell)), row = int(std::floor((y - y0) / cell));
        if (col < 0 || row < 0 || row >= 7) return false;
        // Column 6 belongs to character 1, dot 0. Dot 5 is the gap between characters.
        size_t index = size_t(col / 6);
        int inGlyph = col % 6;
        if (index >= glyphs.size() || inGlyph == 5 || !glyphs[index]) return false;
        return glyphs[index]->rows[row][inGlyph] == '#';
    });
}

std::vector<uint8_t> Canvas::Pixels() const {
    std::vector<uint8_t> out(px.size());
    // Clamping first keeps out-of-range colours from wrapping round in the byte; 0.5 becomes 128.
    for (size_t i = 0; i < px.size(); ++i) out[i] = uint8_t(std::lround(std::clamp(px[i], 0.0f, 1.0f) * 255.0f));
    return out;
}

}  // namespace art
