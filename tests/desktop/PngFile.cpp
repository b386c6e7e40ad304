/*
 * Decodes an image file with stb_image and copies its pixels into the caller's Png.
 */
#include "PngFile.h"

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace desktop_test {

bool LoadPng(const std::string& path, Png& out) {
    int channels = 0;
    // The 4 asks for RGBA whatever the file holds, matching Png::At's stride.
    unsigned char* pixels = stbi_load(path.c_str(), &out.width, &out.height, &channels, 4);
    if (!pixels)
        return false;
    out.rgba.assign(pixels, pixels + static_cast<std::size_t>(out.width) * out.height * 4);
    stbi_image_free(pixels);
    return true;
}

}  // namespace desktop_test
