// PNG encoding through libpng's simplified writer: deflate-compressed with adaptive row filters,
// so a screen capture of flat colours is a small fraction of its raw pixels.
#include <png.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "engine/device/Device.h"

namespace engine {

std::string EncodePng(int width, int height, int channels, std::string_view pixels) {
    static constexpr png_uint_32 kFormat[] = {0, PNG_FORMAT_GRAY, PNG_FORMAT_GA, PNG_FORMAT_RGB, PNG_FORMAT_RGBA};
    if (width <= 0 || height <= 0 || channels < 1 || channels > 4) return {};
    const size_t row = size_t(width) * size_t(channels);
    if (size_t(height) > (SIZE_MAX / 2) / (row + 1) || pixels.size() != row * size_t(height)) return {};
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = kFormat[channels];
    // The bound libpng gives for the worst case (incompressible rows) holds any result.
    std::string out(PNG_IMAGE_PNG_SIZE_MAX(image), '\0');
    png_alloc_size_t size = out.size();
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), png_int_32(row), nullptr)) {
        png_image_free(&image);
        return {};
    }
    out.resize(size);
    return out;
}

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    std::string png = EncodePng(width, height, 4, {reinterpret_cast<const char*>(rgba.data()), rgba.size()});
    if (png.empty()) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(png.data(), long(png.size()));
    return bool(out);
}

}  // namespace engine
