// The UI font: a TrueType file baked once into a one-channel signed-distance atlas (stb_truetype), and text
// layout on it. Distances let one atlas draw every size sharply and give outlines and bold for free: the edge
// of a glyph is the atlas value 0.5, and each atlas pixel away from it changes the value by kDistanceStep.
//
// Covers printable ASCII, Latin-1 and a few typographic signs; anything else draws as '?'. No kerning, no
// wrapping: text that does not fit its box overflows it. Pure CPU: the renderer uploads pixels() itself.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Rect.h"

namespace engine {

class FontAtlas {
  public:
    struct Glyph {
        char32_t codepoint = 0;
        float advance = 0;  // bake pixels
        // The glyph's quad about the pen position on the baseline, bake pixels, y up (padding included).
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        // Atlas coordinates, 0..1, v down the atlas rows.
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    };

    // One glyph placed by Layout(), in the units and axes of the box it was laid out in (y up); (u0, v0) is
    // the atlas point of the corner (x0, y0).
    struct Quad {
        float x0, y0, x1, y1;
        float u0, v0, u1, v1;
    };

    enum class Align { Left, Center, Right };
    enum class VerticalAlign { Top, Middle, Bottom };

    static constexpr float kBakeSize = 48;  // pixels from descent to ascent
    static constexpr int kPadding = 6;      // atlas pixels of distance field around each glyph
    // Change of an atlas value (0..1) per atlas pixel away from the edge.
    static constexpr float kDistanceStep = 128.0f / kPadding / 255.0f;

    // Null with a reason naming the path in *error (when given) for a missing, unreadable or damaged file.
    // Takes the atlas Preload began for the same path, waiting for it if need be.
    static std::unique_ptr<FontAtlas> Load(const std::string& path, std::string* error);
    // Begins baking the atlas of `path` on a worker thread, so that the start of the program (its window and
    // GL context, the game's first scene) goes on meanwhile; the next Load of that path takes it.
    static void Preload(const std::string& path);

    int width() const { return width_; }
    int height() const { return height_; }
    // width() x height() bytes, row 0 at v = 0.
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }

    // The glyph for a codepoint, or the fallback glyph ('?') when the font or the atlas lacks it.
    const Glyph& Find(char32_t codepoint) const;
    // Distance from the top of a line to its baseline, as a share of the line height.
    float ascentShare() const { return ascent_ / (ascent_ - descent_); }

    // Width of the widest line of `utf8` at this line height.
    float MeasureWidth(std::string_view utf8, float lineHeight) const;
    // Appends the glyph quads of `utf8` ('\n' breaks lines) at this line height, each line aligned in `box`
    // horizontally and the block of lines vertically; a zero-size box aligns about its point.
    void Layout(std::string_view utf8, float lineHeight, Rect box, Align align, VerticalAlign verticalAlign,
                std::vector<Quad>& out) const;

    // Next codepoint of UTF-8 text at `index`, advancing it; malformed bytes read as U+FFFD one byte at a
    // time.
    static char32_t DecodeUtf8(std::string_view text, std::size_t& index);

  private:
    static std::unique_ptr<FontAtlas> Bake(const std::string& path, std::string* error);
    FontAtlas() = default;
    float LineWidth(std::string_view line, float scale) const;

    int width_ = 0, height_ = 0;
    std::vector<std::uint8_t> pixels_;
    std::vector<Glyph> glyphs_;  // sorted by codepoint
    std::size_t fallback_ = 0;
    float ascent_ = 0, descent_ = 0;  // bake pixels, descent negative
};

}  // namespace engine
