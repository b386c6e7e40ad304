// Glyph advances of the font that texts are drawn with, for game code that lays text out itself (the width
// of a 3D text). The desktop renderer provides them while it lives; without a provider (headless) no
// character has glyph information.
#pragma once

#include <functional>
#include <string_view>

namespace engine {

class FontMetrics {
  public:
    // The advance of `c` in pixels at `fontSize` pixels a line (0: the font's own size) and the style; false
    // when the font has no glyph for it.
    using Provider = std::function<bool(char32_t c, int fontSize, bool bold, float& advance)>;

    // An empty provider removes the current one.
    static void SetProvider(Provider provider);
    static bool HasProvider();
    static bool GetAdvance(char32_t c, int fontSize, bool bold, float& advance);
    // Sum of the advances of the characters of UTF-8 `text` that have glyphs (the others count 0).
    static float TextAdvance(std::string_view text, int fontSize, bool bold);
};

}  // namespace engine
