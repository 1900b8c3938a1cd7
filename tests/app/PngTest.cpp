// The engine's PNG encoder, read back by the front end's sprite reader: every channel count
// gives the same pixels, images past one stored deflate block included.
#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>

#include "app/frontend/PngImage.h"
#include "engine/device/Device.h"
#include "support/Harness.h"

namespace {

uint32_t Be32(const std::string& s, size_t at) {
    auto b = [&](size_t i) { return uint32_t(uint8_t(s[at + i])); };
    return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}

// Every chunk's checksum holds (the reader does not look at them).
void ExpectChunkChecksums(const std::string& png) {
    size_t pos = 8;
    int chunks = 0;
    while (pos + 12 <= png.size()) {
        uint32_t len = Be32(png, pos);
        ASSERT_LE(pos + 12 + len, png.size());
        uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(png.data() + pos + 4), uInt(len + 4)));
        EXPECT_EQ(Be32(png, pos + 8 + len), crc) << "chunk " << png.substr(pos + 4, 4);
        pos += 12 + len;
        ++chunks;
    }
    EXPECT_EQ(pos, png.size());
    EXPECT_EQ(chunks, 3);
}

TEST(EnginePng, EachChannelCountReadsBackAsTheSamePixels) {
    vtest::TempDir dir;
    // 200 x 100 RGBA is 80 kB of rows: more than one stored block.
    struct Case { int width, height, channels; };
    for (const Case& c : {Case{3, 2, 1}, Case{5, 3, 2}, Case{7, 4, 3}, Case{200, 100, 4}, Case{1, 1, 4}}) {
        std::string pixels(size_t(c.width) * size_t(c.height) * size_t(c.channels), '\0');
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = char((i * 37 + i / 7) & 0xff);
        std::string png = engine::EncodePng(c.width, c.height, c.channels, pixels);
        ASSERT_FALSE(png.empty()) << c.channels;
        ExpectChunkChecksums(png);
        std::string file = dir.File("c" + std::to_string(c.channels) + "_" + std::to_string(c.width) + ".png");
        std::ofstream(file, std::ios::binary) << png;

        int w = 0, h = 0;
        std::vector<uint8_t> rgba;
        std::string error;
        ASSERT_TRUE(frontend::ReadPng(file, w, h, rgba, error)) << c.channels << ": " << error;
        ASSERT_EQ(w, c.width);
        ASSERT_EQ(h, c.height);
        ASSERT_EQ(rgba.size(), size_t(w) * size_t(h) * 4);
        for (size_t p = 0; p < size_t(w) * size_t(h); ++p) {
            const auto* in = reinterpret_cast<const uint8_t*>(pixels.data()) + p * size_t(c.channels);
            uint8_t grey = in[0];
            uint8_t expect[4] = {grey, grey, grey, 255};
            if (c.channels == 2) expect[3] = in[1];
            if (c.channels >= 3) expect[1] = in[1], expect[2] = in[2];
            if (c.channels == 4) expect[3] = in[3];
            for (int k = 0; k < 4; ++k)
                ASSERT_EQ(rgba[p * 4 + size_t(k)], expect[k]) << c.channels << " channels, pixel " << p << ", byte " << k;
        }
    }
}

TEST(EnginePng, PixelsThatDoNotMatchTheSizeGiveNothing) {
    struct Case { int width, height, channels; size_t bytes; };
    for (const Case& c : {Case{2, 2, 3, 11}, Case{2, 2, 3, 13}, Case{0, 2, 4, 0}, Case{2, -1, 4, 0}, Case{1, 1, 5, 5},
                          Case{1, 1, 0, 0}})
        EXPECT_TRUE(engine::EncodePng(c.width, c.height, c.channels, std::string(c.bytes, 'x')).empty())
            << c.width << "x" << c.height << "x" << c.channels << " from " << c.bytes;
    vtest::TempDir dir;
    EXPECT_FALSE(engine::WritePng(dir.File("bad.png"), 2, 2, std::vector<uint8_t>(15)));
}

}  // namespace
