/*
 * Turns bottom-up pixels into a PNG: the size is checked against the buffer, a copy is flipped,
 * and stb_image_write encodes that copy to the path.
 */
#include "platform/desktop/Screenshot.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstddef>
#include <utility>

namespace engine {

void Screenshot::FlipRows(std::vector<std::uint8_t>& rgba, int width, int height) {
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<std::size_t>(width) * height * 4)
        return;
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    // The indices close in from both ends: with height 5, rows 0 and 4 swap, then 1 and 3, and row
    // 2 stays.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(rgba.begin() + top * stride, rgba.begin() + (top + 1) * stride,
                         rgba.begin() + bottom * stride);
}

bool Screenshot::WritePng(const std::string& path, int width, int height,
                          const std::vector<std::uint8_t>& rgba, std::string* error) {
    auto fail = [error](std::string reason) {
        if (error)
            *error = std::move(reason);
        return false;
    };
    // The match must be exact, where FlipRows accepts a larger buffer: 2x2 needs 16 bytes.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4)
        return fail("screenshot: " + std::to_string(width) + "x" + std::to_string(height) +
                    " does not match " + std::to_string(rgba.size()) + " bytes of pixels");
    // The caller's pixels are const, so the flip works on a copy.
    std::vector<std::uint8_t> topDown = rgba;
    FlipRows(topDown, width, height);
    if (!stbi_write_png(path.c_str(), width, height, 4, topDown.data(), width * 4))
        return fail("screenshot: cannot write " + path);
    return true;
}

}  // namespace engine
