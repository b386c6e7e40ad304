/*
 * Turns a TrueType file into an atlas of distance fields with a sorted glyph table, and lays out
 * UTF-8 text as quads over it. Bake checks the file, picks the glyphs, makes their distance fields
 * on a few threads, packs them into shelves and copies the pixels. Preload runs Bake on another
 * thread and leaves its future in one shared slot, which a Load of the same path empties.
 * Measuring and layout only read the finished atlas: they decode codepoints, look up glyphs with
 * Find and scale bake pixels to the line height asked for.
 */
#include "platform/desktop/FontAtlas.h"

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <future>
#include <iterator>
#include <mutex>
#include <thread>
#include <utility>

namespace engine {
namespace {

// Not in kRanges, so Find answers it with the '?' glyph and malformed text shows as question
// marks.
constexpr char32_t kReplacement = 0xFFFD;
// The width is fixed; the height follows from how many shelves the glyphs fill.
constexpr int kAtlasWidth = 1024;

// Codepoints baked into the atlas, as inclusive ranges.
// Threads at most that make the glyphs' distance fields.
constexpr std::size_t kBakeThreads = 4;

// Ranges must not overlap, or a shared codepoint would be baked twice. Their order is free, as
// Bake sorts the glyphs.
constexpr std::pair<char32_t, char32_t> kRanges[] = {
    {0x20, 0x7E},     {0xA0, 0xFF},     {0x2013, 0x2014}, {0x2018, 0x201D}, {0x2022, 0x2022},
    {0x2026, 0x2026}, {0x20AC, 0x20AC}, {0x2190, 0x2193}, {0x2605, 0x2606}, {0x2713, 0x2713},
};

// TrueType numbers are big-endian: 00 01 00 00 reads as 65536. The caller makes sure that four
// bytes exist at `at`.
std::uint32_t ReadU32(const std::vector<unsigned char>& data, std::size_t at) {
    return (std::uint32_t{data[at]} << 24) | (std::uint32_t{data[at + 1]} << 16) |
           (std::uint32_t{data[at + 2]} << 8) | data[at + 3];
}

// stb_truetype trusts the file's table offsets; check that every table lies inside the file before handing it
// over, so a truncated or damaged file is refused instead of read out of bounds.
bool TablesInsideFile(const std::vector<unsigned char>& data) {
    if (data.size() < 12)
        return false;
    // The header takes 12 bytes, with the table count in bytes 4 and 5, and each table's record
    // takes 16. Ten tables therefore need at least 172 bytes before a record may be read.
    const std::size_t tables = (std::size_t{data[4]} << 8) | data[5];
    if (tables == 0 || 12 + tables * 16 > data.size())
        return false;
    for (std::size_t i = 0; i < tables; ++i) {
        const std::size_t record = 12 + i * 16;
        // The sum is made in 64 bits: in 32 bits, offset 0xFFFFFFF0 plus length 0x20 would wrap to
        // 0x10 and pass.
        const std::uint64_t offset = ReadU32(data, record + 8), length = ReadU32(data, record + 12);
        if (offset + length > data.size())
            return false;
    }
    return true;
}

}  // namespace

// `index` must be inside the text. Every path moves it on by at least one byte, which is what ends
// the callers' loops.
char32_t FontAtlas::DecodeUtf8(std::string_view text, std::size_t& index) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(index);
    int extra = 0;
    char32_t cp = 0;
    if (lead < 0x80) {
        ++index;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1, cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, cp = lead & 0x07;
    } else {
        // A continuation byte with no lead before it, or a byte from 0xF8 up, which starts no
        // sequence.
        ++index;
        return kReplacement;
    }
    // index + extra is the sequence's last byte; a sequence cut off by the end of the text is
    // malformed.
    if (index + extra >= text.size()) {
        ++index;
        return kReplacement;
    }
    for (int k = 1; k <= extra; ++k) {
        const unsigned char next = byte(index + k);
        if ((next & 0xC0) != 0x80) {
            // Only the lead is skipped, so the byte that broke the sequence is read afresh: C3 41
            // gives U+FFFD and then 'A'.
            ++index;
            return kReplacement;
        }
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC, the euro sign.
        cp = (cp << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are malformed.
    static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    // kMinimum is indexed by the number of continuation bytes: C0 AF decodes to 0x2F, below the
    // 0x80 that two bytes must reach, so it is refused.
    if (cp < kMinimum[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
        ++index;
        return kReplacement;
    }
    index += extra + 1;
    return cp;
}

namespace {

struct Baked {
    std::unique_ptr<FontAtlas> atlas;
    std::string error;
};

// The one bake Preload began, until a Load takes it.
struct PendingBake {
    // Guards both `path` and `result`, which belong together.
    std::mutex mutex;
    std::string path;
    std::future<Baked> result;
};

PendingBake& Pending() {
    // A future from std::async waits in its destructor, so a bake nobody took is finished before
    // the program ends.
    static PendingBake pending;
    return pending;
}

}  // namespace

void FontAtlas::Preload(const std::string& path) {
    PendingBake& pending = Pending();
    std::lock_guard lock(pending.mutex);
    // A bake not yet taken keeps the slot, so a second Preload does nothing, even for another
    // path.
    if (pending.result.valid())
        return;
    pending.path = path;
    // The path is captured by value because the caller's string may be gone before the thread
    // reads it. Without launch::async the work could be put off until get().
    pending.result = std::async(std::launch::async, [path] {
        Baked baked;
        baked.atlas = Bake(path, &baked.error);
        return baked;
    });
}

std::unique_ptr<FontAtlas> FontAtlas::Load(const std::string& path, std::string* error) {
    PendingBake& pending = Pending();
    {
        std::lock_guard lock(pending.mutex);
        if (pending.result.valid() && pending.path == path) {
            // get() waits for the bake and empties the future, so an atlas is handed out once and
            // Preload may begin another. The lock is held meanwhile, so other calls to Load and
            // Preload wait too. A Load of a different path leaves the slot alone and bakes on its
            // own thread.
            Baked baked = pending.result.get();
            if (!baked.atlas && error)
                *error = baked.error;
            return std::move(baked.atlas);
        }
    }
    return Bake(path, error);
}

std::unique_ptr<FontAtlas> FontAtlas::Bake(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<FontAtlas> {
        if (error)
            *error = "font " + path + ": " + why;
        return nullptr;
    };
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return fail("cannot open the file");
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        return fail("cannot read the file");
    if (!TablesInsideFile(data))
        return fail("not a TrueType font, or damaged");
    // stb keeps pointers into `data` instead of copying it, so `data` must outlive the last use of
    // `font`.
    stbtt_fontinfo font;
    if (!stbtt_InitFont(&font, data.data(), 0))
        return fail("not a TrueType font, or damaged");

    std::unique_ptr<FontAtlas> atlas(new FontAtlas());
    // Makes ascent minus descent kBakeSize pixels: a font with ascent 1900 and descent -500 gets
    // 48 / 2400 = 0.02, so ascent_ is 38 and descent_ is -10.
    const float scale = stbtt_ScaleForPixelHeight(&font, kBakeSize);
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&font, &ascent, &descent, &lineGap);
    atlas->ascent_ = static_cast<float>(ascent) * scale;
    atlas->descent_ = static_cast<float>(descent) * scale;
    // Layout, MeasureWidth and ascentShare divide by this difference, so it must be above zero.
    if (!(atlas->ascent_ > atlas->descent_))
        return fail("the font has no usable line metrics");

    struct Bitmap {
        Glyph glyph;
        // Allocated by stb and owned here until the copy into the atlas; stays null for a glyph
        // with no outline, such as the space.
        unsigned char* sdf = nullptr;
        int w = 0, h = 0, x = 0, y = 0;
    };
    std::vector<Bitmap> bitmaps;
    // Runs parallel to `bitmaps`: the same position is the same glyph.
    std::vector<int> indices;
    for (auto [first, last] : kRanges) {
        for (char32_t cp = first; cp <= last; ++cp) {
            const int index = stbtt_FindGlyphIndex(&font, static_cast<int>(cp));
            // Index 0 is the font's missing-glyph shape. Such codepoints are left out so that Find
            // falls back to '?', while '?' itself is kept because the fallback must exist.
            if (index == 0 && cp != U'?')
                continue;
            Bitmap b;
            int advance = 0, bearing = 0;
            stbtt_GetGlyphHMetrics(&font, index, &advance, &bearing);
            b.glyph.codepoint = cp;
            b.glyph.advance = static_cast<float>(advance) * scale;
            bitmaps.push_back(b);
            indices.push_back(index);
        }
    }
    // The distance fields are most of the bake; each glyph's is its own (stb reads the font and nothing
    // else), so they are shared out among a few threads: a start-up waits for the atlas.
    const auto distanceFields = [&](std::size_t first, std::size_t step) {
        // Each thread takes every step-th glyph: with 4 threads and 10 glyphs, thread 1 makes 1, 5
        // and 9. No element is written by two threads, and `bitmaps` must not grow while they run.
        for (std::size_t i = first; i < bitmaps.size(); i += step) {
            Bitmap& b = bitmaps[i];
            int xoff = 0, yoff = 0;
            // The edge is 128 and each pixel changes the value by 128 / 6, so 3 pixels outside
            // gives 64 and the field reaches 0 where the padding ends.
            b.sdf = stbtt_GetGlyphSDF(&font, scale, indices[i], kPadding, 128, 128.0f / kPadding, &b.w, &b.h,
                                      &xoff, &yoff);
            if (b.sdf) {
                // stb gives the bitmap's top-left corner with y down from the baseline.
                b.glyph.x0 = static_cast<float>(xoff);
                b.glyph.x1 = static_cast<float>(xoff + b.w);
                // Turned to y up: yoff -35 with height 36 gives y1 = 35 and y0 = -1, one pixel
                // below the baseline.
                b.glyph.y1 = static_cast<float>(-yoff);
                b.glyph.y0 = static_cast<float>(-yoff - b.h);
            }
        }
    };
    // hardware_concurrency may give 0 when the number is unknown; the clamp then leaves all the
    // work to this thread.
    const std::size_t threads = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, kBakeThreads);
    std::vector<std::thread> helpers;
    for (std::size_t t = 1; t < threads; ++t)
        helpers.emplace_back(distanceFields, t, threads);
    distanceFields(0, threads);
    // Packing reads the sizes the helpers write, so all of them must be done first.
    for (std::thread& helper : helpers)
        helper.join();

    // Shelf packing, tallest first so that shelves waste little height.
    std::vector<Bitmap*> order;
    // These pointers lead into `bitmaps`, which must keep its size from here on. Glyphs without a
    // bitmap take no atlas space.
    for (Bitmap& b : bitmaps)
        if (b.sdf)
            order.push_back(&b);
    std::sort(order.begin(), order.end(), [](const Bitmap* a, const Bitmap* b) { return a->h > b->h; });
    int x = 1, y = 1, shelf = 0;
    for (Bitmap* b : order) {
        // Leaves a free pixel between neighbours and at the right edge: at x = 990 a glyph 33 wide
        // still fits, but 34 makes 1025 and opens a new shelf.
        if (x + b->w + 1 > kAtlasWidth) {
            x = 1;
            y += shelf + 1;
            shelf = 0;
        }
        b->x = x;
        b->y = y;
        x += b->w + 1;
        shelf = std::max(shelf, b->h);
    }
    atlas->width_ = kAtlasWidth;
    atlas->height_ = y + shelf + 1;
    // Zero is the value farthest outside a glyph, so the gaps draw as nothing.
    atlas->pixels_.assign(static_cast<std::size_t>(atlas->width_) * atlas->height_, 0);
    const float du = 1.0f / static_cast<float>(atlas->width_), dv = 1.0f / static_cast<float>(atlas->height_);
    for (Bitmap& b : bitmaps) {
        if (!b.sdf)
            continue;
        // Copied row by row because a glyph's rows are b.w bytes apart and the atlas's are width_
        // apart.
        for (int row = 0; row < b.h; ++row)
            std::copy_n(
                b.sdf + row * b.w, b.w,
                atlas->pixels_.begin() + static_cast<std::ptrdiff_t>(b.y + row) * atlas->width_ + b.x);
        stbtt_FreeSDF(b.sdf, nullptr);
        b.sdf = nullptr;
        b.glyph.u0 = static_cast<float>(b.x) * du;
        b.glyph.u1 = static_cast<float>(b.x + b.w) * du;
        b.glyph.v0 = static_cast<float>(b.y) * dv;
        b.glyph.v1 = static_cast<float>(b.y + b.h) * dv;
    }
    // Glyphs without a bitmap are stored as well: a space has an empty quad but still needs its
    // advance.
    for (const Bitmap& b : bitmaps)
        atlas->glyphs_.push_back(b.glyph);
    std::sort(atlas->glyphs_.begin(), atlas->glyphs_.end(),
              [](const Glyph& a, const Glyph& b) { return a.codepoint < b.codepoint; });
    auto question = std::find_if(atlas->glyphs_.begin(), atlas->glyphs_.end(),
                                 [](const Glyph& g) { return g.codepoint == U'?'; });
    if (question == atlas->glyphs_.end())
        return fail("the font has no '?' glyph");
    // Taken after the sort, which moves glyphs, and kept as an index into the sorted list.
    atlas->fallback_ = static_cast<std::size_t>(question - atlas->glyphs_.begin());
    return atlas;
}

const FontAtlas::Glyph& FontAtlas::Find(char32_t codepoint) const {
    auto it = std::lower_bound(glyphs_.begin(), glyphs_.end(), codepoint,
                               [](const Glyph& g, char32_t cp) { return g.codepoint < cp; });
    // The search stops at the first glyph not below the codepoint, which may be a later one, so
    // equality is tested: U+007F lands past '~' and gets the fallback.
    return it != glyphs_.end() && it->codepoint == codepoint ? *it : glyphs_[fallback_];
}

float FontAtlas::LineWidth(std::string_view line, float scale) const {
    float width = 0;
    // The loop has no step of its own because DecodeUtf8 advances i.
    for (std::size_t i = 0; i < line.size();)
        width += Find(DecodeUtf8(line, i)).advance;
    return width * scale;
}

float FontAtlas::MeasureWidth(std::string_view utf8, float lineHeight) const {
    const float scale = lineHeight / (ascent_ - descent_);
    float widest = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = utf8.find('\n', start);
        // On the last line `end` is npos and substr cuts the excess length. Text ending in '\n'
        // has an empty last line of width 0.
        widest = std::max(widest, LineWidth(utf8.substr(start, end - start), scale));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return widest;
}

void FontAtlas::Layout(std::string_view utf8, float lineHeight, Rect box, Align align,
                       VerticalAlign verticalAlign, std::vector<Quad>& out) const {
    // Written as a negation so that a NaN line height is refused too.
    if (utf8.empty() || !(lineHeight > 0))
        return;
    const float scale = lineHeight / (ascent_ - descent_);
    // Must agree with the loop below, which also counts an empty line after a final '\n'.
    const float lines = static_cast<float>(std::count(utf8.begin(), utf8.end(), '\n') + 1);
    float top = box.yMax();
    // y points up, so the first line's top lies half the block above the centre: two lines of 20
    // about y = 100 start at 120.
    if (verticalAlign == VerticalAlign::Middle)
        top = box.center().y + lines * lineHeight * 0.5f;
    else if (verticalAlign == VerticalAlign::Bottom)
        top = box.yMin() + lines * lineHeight;
    // With ascent_ 38, descent_ -10 and a line height of 24, the scale is 0.5 and the baseline
    // lies 19 below the top.
    float baseline = top - ascent_ * scale;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = utf8.find('\n', start);
        const std::string_view line = utf8.substr(start, end - start);
        float pen = box.xMin();
        if (align == Align::Center)
            pen = box.center().x - LineWidth(line, scale) * 0.5f;
        else if (align == Align::Right)
            pen = box.xMax() - LineWidth(line, scale);
        for (std::size_t i = 0; i < line.size();) {
            const Glyph& g = Find(DecodeUtf8(line, i));
            // An empty quad, such as a space's, is not emitted, but the pen still moves. v1 goes
            // with y0 because v grows down the atlas while y grows up.
            if (g.x1 > g.x0)
                out.push_back({pen + g.x0 * scale, baseline + g.y0 * scale, pen + g.x1 * scale,
                               baseline + g.y1 * scale, g.u0, g.v1, g.u1, g.v0});
            pen += g.advance * scale;
        }
        if (end == std::string_view::npos)
            break;
        start = end + 1;
        baseline -= lineHeight;
    }
}

}  // namespace engine
