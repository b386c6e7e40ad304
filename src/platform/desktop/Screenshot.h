// Writes a frame read back from the GPU as a PNG file. Pixels are RGBA, 8 bits a channel, rows from the
// bottom up as glReadPixels delivers them; the file has them top down, as image viewers expect.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Screenshot {
  public:
    // False with the reason in *error (when given) for a size that does not match the pixels or a file that
    // cannot be written.
    static bool WritePng(const std::string& path, int width, int height,
                         const std::vector<std::uint8_t>& rgba, std::string* error);

    // Reverses the order of the rows in place (bottom-up <-> top-down).
    static void FlipRows(std::vector<std::uint8_t>& rgba, int width, int height);
};

}  // namespace engine
