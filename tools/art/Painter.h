#pragma once
// A small anti-aliased painter for the game's generated pictures: filled shapes sampled 2 x 2
// per pixel, blended over what is there, and a 5 x 7 block font for labels.
#include <cstdint>
#include <string>
#include <vector>

namespace art {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;
};
Rgba Hex(uint32_t rgb, float alpha = 1);
Rgba Mix(Rgba a, Rgba b, float t);
Rgba Shade(Rgba c, float factor);  // < 1 darker, > 1 lighter

struct Point {
    float x, y;
};

class Canvas {
public:
    Canvas(int width, int height);
    int Width() const { return w; }
    int Height() const { return h; }

    void Clear(Rgba c);
    void VerticalGradient(Rgba top, Rgba bottom);
    void Circle(float cx, float cy, float r, Rgba c);
    void Ring(float cx, float cy, float r, float width, Rgba c);
    void Ellipse(float cx, float cy, float rx, float ry, Rgba c);
    void Rect(float x0, float y0, float x1, float y1, Rgba c);
    void RoundRect(float x0, float y0, float x1, float y1, float radius, Rgba c);
    void Polygon(const std::vector<Point>& points, Rgba c);
    void Line(Point a, Point b, float width, Rgba c);
    // A regular star or polygon: `points` tips, inner radius `inner` (= r for a plain polygon).
    void Star(float cx, float cy, float r, float inner, int points, float turn, Rgba c);
    // Upper-case letters, digits and a few signs; `cell` is the size of one font dot.
    void Text(const std::string& text, float cx, float cy, float cell, Rgba c);
    static float TextWidth(const std::string& text, float cell);

    // 8-bit RGBA rows, top to bottom.
    std::vector<uint8_t> Pixels() const;

private:
    template <class Inside>
    void Fill(float x0, float y0, float x1, float y1, Rgba c, Inside inside);
    void Blend(int x, int y, Rgba c, float coverage);
    int w, h;
    std::vector<float> px;  // straight RGBA floats
};

// A stable 32-bit hash of a name (FNV-1a), for colours and variations that stay put.
uint32_t NameHash(const std::string& s);

}  // namespace art
