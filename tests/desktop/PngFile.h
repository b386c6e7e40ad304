// Reads PNG files back for the desktop tests (stb_image).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace desktop_test {

struct Png {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // rows top down

    // Channel c (0..3) of the pixel at column x, row y counted from the top.
    int At(int x, int y, int c) const { return rgba[(static_cast<std::size_t>(y) * width + x) * 4 + c]; }
};

// False when the file is missing or not an image.
bool LoadPng(const std::string& path, Png& out);

}  // namespace desktop_test
