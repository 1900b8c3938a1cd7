// The engine's PNG encoder, read back by the front end's sprite reader (both libpng): every
// channel count gives the same pixels, and flat pictures come out much smaller than their pixels.
#include <gtest/gtest.h>

#include <fstream>

#include "app/frontend/PngImage.h"
#include "engine/device/Device.h"
#include "support/Harness.h"

namespace {

TEST(EnginePng, EachChannelCountReadsBackAsTheSamePixels) {
    vtest::TempDir dir;
    struct Case { int width, height, channels; };
    // The sizes include odd widths, a single pixel and a larger picture, and each channel count
    // from 1 to 4 appears.
    for (const Case& c : {Case{3, 2, 1}, Case{5, 3, 2}, Case{7, 4, 3}, Case{200, 100, 4}, Case{1, 1, 4}}) {
        std::string pixels(size_t(c.width) * size_t(c.height) * size_t(c.channels), '\0');
        // Varied bytes make a swapped channel or shifted row show up; byte 7, for example, is 259
        // + 1 = 260, which wraps to 4.
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = char((i * 37 + i / 7) & 0xff);
        std::string png = engine::EncodePng(c.width, c.height, c.channels, pixels);
        ASSERT_FALSE(png.empty()) << c.channels;
        std::string file = dir.File("c" + std::to_string(c.channels) + "_" + std::to_string(c.width) + ".png");
        // The temporary stream closes at the end of this statement, so the file is complete before
        // ReadPng opens it.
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
            // The reader returns RGBA whatever the file held: one channel is an opaque grey, two
            // are grey and alpha, three are an opaque colour, and four come back unchanged.
            uint8_t expect[4] = {grey, grey, grey, 255};
            if (c.channels == 2) expect[3] = in[1];
            if (c.channels >= 3) expect[1] = in[1], expect[2] = in[2];
            if (c.channels == 4) expect[3] = in[3];
            for (int k = 0; k < 4; ++k)
                ASSERT_EQ(rgba[p * 4 + size_t(k)], expect[k]) << c.channels << " channels, pixel " << p << ", byte " << k;
        }
    }
}

TEST(EnginePng, FlatColoursCompress) {
    // A screen-sized picture of two flat colours: stored uncompressed it would be 3.7 MB.
    const int w = 1280, h = 720;
    std::string pixels(size_t(w) * h * 4, '\0');
    for (size_t p = 0; p < size_t(w) * h; ++p) {
        bool top = p < size_t(w) * h / 2;
        pixels[p * 4 + 0] = char(top ? 24 : 200);
        pixels[p * 4 + 1] = char(top ? 26 : 60);
        pixels[p * 4 + 2] = char(top ? 32 : 40);
        pixels[p * 4 + 3] = char(255);
    }
    std::string png = engine::EncodePng(w, h, 4, pixels);
    ASSERT_FALSE(png.empty());
    // The pixels take 3,686,400 bytes, so the file must stay below 36,864.
    EXPECT_LT(png.size(), pixels.size() / 100) << png.size() << " bytes";
}

TEST(EnginePng, PixelsThatDoNotMatchTheSizeGiveNothing) {
    struct Case { int width, height, channels; size_t bytes; };
    // A 2 x 2 picture of three channels needs 12 bytes, so 11 and 13 miss by one each way. In the
    // last two cases the byte count agrees with the size, which leaves the channel count as the
    // only thing wrong.
    for (const Case& c : {Case{2, 2, 3, 11}, Case{2, 2, 3, 13}, Case{0, 2, 4, 0}, Case{2, -1, 4, 0}, Case{1, 1, 5, 5},
                          Case{1, 1, 0, 0}})
        EXPECT_TRUE(engine::EncodePng(c.width, c.height, c.channels, std::string(c.bytes, 'x')).empty())
            << c.width << "x" << c.height << "x" << c.channels << " from " << c.bytes;
    vtest::TempDir dir;
    // Four RGBA pixels need 16 bytes, and this gives 15.
    EXPECT_FALSE(engine::WritePng(dir.File("bad.png"), 2, 2, std::vector<uint8_t>(15)));
}

}  // namespace
