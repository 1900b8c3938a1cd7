/*
 * Decodes a PNG in two libpng steps, first the header, whose size is tested, then the pixels.
 */
#include "app/frontend/PngImage.h"

#include <png.h>

namespace frontend {

bool ReadPng(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba, std::string& error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        error = path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    // Sprites are small; a huge size is a broken file, not a picture.
    if (image.width == 0 || image.height == 0 || image.width > kMaxPngSide || image.height > kMaxPngSide) {
        error = path + ": bad picture size " + std::to_string(image.width) + " x " + std::to_string(image.height);
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    // Computed from the format set just above: 2 x 3 pixels of 4 bytes take 24.
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        error = path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    // The results are written last, so a failed read leaves the caller's values as they were.
    width = int(image.width);
    height = int(image.height);
    rgba = std::move(pixels);
    return true;
}

}  // namespace frontend
