#include "app/frontend/PngImage.h"

#include <zlib.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace frontend {

namespace {

uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

int Paeth(int a, int b, int c) {
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

}  // namespace

bool ReadPng(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return error = "can not open " + path, false;
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (file.size() < 8 || std::memcmp(file.data(), kSignature, 8) != 0) return error = "not a PNG file", false;

    uint32_t w = 0, h = 0;
    int depth = 0, type = -1, interlace = 0;
    std::vector<uint8_t> idat, palette, trns;
    size_t pos = 8;
    bool ended = false;
    while (pos + 12 <= file.size() && !ended) {
        uint32_t len = Be32(&file[pos]);
        if (len > file.size() - pos - 12) return error = "truncated chunk", false;
        const uint8_t* type4 = &file[pos + 4];
        const uint8_t* data = &file[pos + 8];
        if (!std::memcmp(type4, "IHDR", 4)) {
            if (len < 13) return error = "short header", false;
            w = Be32(data);
            h = Be32(data + 4);
            depth = data[8];
            type = data[9];
            interlace = data[12];
        } else if (!std::memcmp(type4, "PLTE", 4)) {
            palette.assign(data, data + len);
        } else if (!std::memcmp(type4, "tRNS", 4)) {
            trns.assign(data, data + len);
        } else if (!std::memcmp(type4, "IDAT", 4)) {
            idat.insert(idat.end(), data, data + len);
        } else if (!std::memcmp(type4, "IEND", 4)) {
            ended = true;
        }
        pos += 12 + size_t(len);
    }
    int channels = type == 0 ? 1 : type == 2 ? 3 : type == 3 ? 1 : type == 4 ? 2 : type == 6 ? 4 : 0;
    if (!channels || depth != 8 || interlace != 0) return error = "only 8-bit, non-interlaced PNG files are read", false;
    // Sprites are small; a huge size is a broken file, not a picture.
    if (w == 0 || h == 0 || w > 8192 || h > 8192) return error = "bad picture size", false;
    if (type == 3 && palette.empty()) return error = "palette missing", false;

    size_t stride = size_t(w) * size_t(channels);
    std::vector<uint8_t> raw((stride + 1) * h);
    uLongf rawLen = uLongf(raw.size());
    if (uncompress(raw.data(), &rawLen, idat.data(), uLong(idat.size())) != Z_OK || rawLen != raw.size())
        return error = "bad image data", false;

    std::vector<uint8_t> prev(stride, 0), cur(stride);
    rgba.assign(size_t(w) * h * 4, 255);
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* line = &raw[y * (stride + 1)];
        int filter = line[0];
        if (filter > 4) return error = "bad row filter", false;
        for (size_t i = 0; i < stride; ++i) {
            int a = i >= size_t(channels) ? cur[i - size_t(channels)] : 0;
            int b = prev[i];
            int c = i >= size_t(channels) ? prev[i - size_t(channels)] : 0;
            int x = line[1 + i];
            int v = filter == 0 ? x : filter == 1 ? x + a : filter == 2 ? x + b : filter == 3 ? x + (a + b) / 2 : x + Paeth(a, b, c);
            cur[i] = uint8_t(v);
        }
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t* out = &rgba[(size_t(y) * w + x) * 4];
            const uint8_t* px = &cur[size_t(x) * size_t(channels)];
            switch (type) {
            case 0: out[0] = out[1] = out[2] = px[0]; break;
            case 4: out[0] = out[1] = out[2] = px[0]; out[3] = px[1]; break;
            case 2: std::memcpy(out, px, 3); break;
            case 6: std::memcpy(out, px, 4); break;
            case 3: {
                size_t i = px[0];
                if (i * 3 + 2 >= palette.size()) return error = "palette index out of range", false;
                std::memcpy(out, &palette[i * 3], 3);
                out[3] = i < trns.size() ? trns[i] : 255;
                break;
            }
            }
        }
        std::swap(prev, cur);
    }
    width = int(w);
    height = int(h);
    return true;
}

}  // namespace frontend
