/*
 * Checks the font atlas from a real font file: baked glyph data, text layout and measuring, UTF-8
 * decoding, and loading with and without a preload. The layout tests share one atlas that the
 * fixture loads before the first of them, and they read it without changing it. They compare quads
 * from separate layouts with each other, so no expected position depends on the font's own
 * metrics. The decoding and loading tests stand outside the fixture: they need no shared atlas,
 * and the loading ones make their own files and atlases.
 */
#include "platform/desktop/FontAtlas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "TestFolder.h"

namespace engine {
namespace {

const std::string kFontPath = std::string(BRIVO_ASSET_DIR) + "/DejaVuSans.ttf";

// Baking the atlas takes a moment; the suite shares one.
class FontAtlasTest : public ::testing::Test {
  protected:
    // Runs before the first SetUp and cannot skip a test itself, so a failed load leaves font_
    // null and keeps the message for SetUp to report.
    static void SetUpTestSuite() {
        std::string error;
        font_ = FontAtlas::Load(kFontPath, &error).release();
        loadError_ = error;
    }
    // The suite owns the atlas, since release() took it out of its smart pointer. Deleting null
    // after a failed load does nothing.
    static void TearDownTestSuite() {
        delete font_;
        font_ = nullptr;
    }
    // The order separates two cases: a font file that is absent skips the test, while one that is
    // present but did not load fails it with the loader's message. Either way the test body does
    // not run, so the bodies use font_ without a null check.
    void SetUp() override {
        if (!std::filesystem::exists(kFontPath))
            GTEST_SKIP() << "the build did not copy the font to " << kFontPath;
        ASSERT_NE(font_, nullptr) << loadError_;
    }

    // Lays the text into a fresh vector, so quad counts and indices belong to this call alone.
    static std::vector<FontAtlas::Quad> Lay(
        std::string_view text, float lineHeight, Rect box, FontAtlas::Align align,
        FontAtlas::VerticalAlign vertical = FontAtlas::VerticalAlign::Top) {
        std::vector<FontAtlas::Quad> quads;
        font_->Layout(text, lineHeight, box, align, vertical, quads);
        return quads;
    }

    static FontAtlas* font_;
    static std::string loadError_;
};

FontAtlas* FontAtlasTest::font_ = nullptr;
std::string FontAtlasTest::loadError_;

TEST_F(FontAtlasTest, BakesVisibleGlyphsIntoTheAtlas) {
    // One byte per pixel. The cast comes before the multiplication so that the product is computed
    // as size_t.
    EXPECT_EQ(font_->pixels().size(), static_cast<std::size_t>(font_->width()) * font_->height());
    EXPECT_TRUE(
        std::any_of(font_->pixels().begin(), font_->pixels().end(), [](std::uint8_t v) { return v > 128; }));
    // Two of the five lie outside ASCII, an accented letter and the euro sign. The codepoint check
    // catches Find answering with another character's glyph.
    for (char32_t cp : {U'A', U'g', U'0', U'\u00e9', U'\u20ac'}) {
        const FontAtlas::Glyph& g = font_->Find(cp);
        EXPECT_EQ(g.codepoint, cp);
        EXPECT_GT(g.advance, 0);
        EXPECT_LT(g.x0, g.x1);
        EXPECT_LT(g.u0, g.u1);
        EXPECT_LE(g.u1, 1.0f);
        EXPECT_LE(g.v1, 1.0f);
    }
}

TEST_F(FontAtlasTest, CharactersOutsideTheAtlasDrawAsTheFallbackGlyph) {
    const auto question = Lay("?", 40, {}, FontAtlas::Align::Left);
    // A three-byte character, a four-byte one and a byte that is not valid UTF-8. Each must give
    // one quad, not one per byte.
    for (std::string_view missing : {"\xe4\xb8\xad", "\xf0\x9f\x98\x80", "\xff"}) {
        const auto quads = Lay(missing, 40, {}, FontAtlas::Align::Left);
        ASSERT_EQ(quads.size(), 1u) << missing;
        // Equal u0 means the same place in the atlas is drawn; equal x1 means it also ends at the
        // same position as a real question mark.
        EXPECT_EQ(quads[0].u0, question[0].u0);
        EXPECT_EQ(quads[0].x1, question[0].x1);
    }
}

TEST_F(FontAtlasTest, AlignsEachLineInItsBox) {
    const Rect box{100, 0, 400, 100};
    const float lineHeight = 50;
    // The room left beside the text. If "Hi" measured 40, free would be 360: centring moves the
    // line by 180 and right alignment by the full 360.
    const float free = box.width - font_->MeasureWidth("Hi", lineHeight);
    const auto left = Lay("Hi", lineHeight, box, FontAtlas::Align::Left);
    const auto center = Lay("Hi", lineHeight, box, FontAtlas::Align::Center);
    const auto right = Lay("Hi", lineHeight, box, FontAtlas::Align::Right);
    ASSERT_EQ(left.size(), 2u);
    ASSERT_EQ(center.size(), 2u);
    ASSERT_EQ(right.size(), 2u);
    // The same glyph is compared in both layouts, so its side bearing cancels out and only the
    // shift remains.
    EXPECT_NEAR(center[0].x0 - left[0].x0, free / 2, 1e-3);
    EXPECT_NEAR(right[1].x1 - left[1].x1, free, 1e-3);

    // Lines are aligned one by one, not as a block: the shorter line moves by half the difference.
    const auto twoLines = Lay("H\nHHH", lineHeight, box, FontAtlas::Align::Center);
    // One H and then three; the newline gives no quad, so index 1 is the first glyph of the second
    // line.
    ASSERT_EQ(twoLines.size(), 4u);
    const float difference = font_->MeasureWidth("HHH", lineHeight) - font_->MeasureWidth("H", lineHeight);
    EXPECT_NEAR(twoLines[0].x0 - twoLines[1].x0, difference / 2, 1e-3);
}

TEST_F(FontAtlasTest, StacksLinesOneLineHeightApartAndAlignsTheBlockVertically) {
    const Rect box{0, 0, 300, 200};
    const float lineHeight = 40;
    const auto top = Lay("A\nA", lineHeight, box, FontAtlas::Align::Left, FontAtlas::VerticalAlign::Top);
    const auto middle =
        Lay("A\nA", lineHeight, box, FontAtlas::Align::Left, FontAtlas::VerticalAlign::Middle);
    const auto bottom =
        Lay("A\nA", lineHeight, box, FontAtlas::Align::Left, FontAtlas::VerticalAlign::Bottom);
    ASSERT_EQ(top.size(), 2u);
    // The y axis points up, so the first line has the larger y.
    EXPECT_NEAR(top[0].y0 - top[1].y0, lineHeight, 1e-3);
    EXPECT_EQ(top[0].x0, top[1].x0);
    // Two lines of 40 in a box of 200 leave 120: the block sits 120 lower when aligned to the
    // bottom and 60 lower in the middle.
    const float slack = box.height - 2 * lineHeight;
    EXPECT_NEAR(top[0].y0 - bottom[0].y0, slack, 1e-3);
    EXPECT_NEAR(top[0].y0 - middle[0].y0, slack / 2, 1e-3);
    // A capital sits inside its line: below the box top, above the line's bottom.
    EXPECT_LT(top[0].y1, box.yMax() + lineHeight * 0.2f);
    // With the box top at 200 and lines of 40, the two bounds are 208 above and 152 below, a fifth
    // of a line of tolerance on each side.
    EXPECT_GT(top[0].y0, box.yMax() - lineHeight * 1.2f);
}

TEST_F(FontAtlasTest, SizesScaleWithTheLineHeight) {
    // Widths scale linearly; rounding advances to whole pixels at each size would break this
    // tolerance.
    EXPECT_NEAR(font_->MeasureWidth("Brivo 250", 80), 2 * font_->MeasureWidth("Brivo 250", 40), 1e-3);
    // A space widens the line, yet it produces no quad, as the count of two for "a b" below shows.
    EXPECT_GT(font_->MeasureWidth("A A", 40), font_->MeasureWidth("AA", 40));
    // The width of a text with several lines is that of its widest line.
    EXPECT_NEAR(font_->MeasureWidth("short\nmuch longer", 40), font_->MeasureWidth("much longer", 40), 1e-3);
    EXPECT_TRUE(Lay("", 40, {}, FontAtlas::Align::Left).empty());
    EXPECT_TRUE(Lay("A", 0, {}, FontAtlas::Align::Left).empty());
    EXPECT_EQ(Lay("a b", 40, {}, FontAtlas::Align::Left).size(), 2u);
}

TEST(FontAtlasDecodeTest, DecodesUtf8AndReplacesMalformedBytesOneAtATime) {
    // The row for a missing continuation splits its literal because a hex escape would otherwise
    // take the A as one more digit.
    struct Case {
        std::string_view text;
        char32_t codepoint;
        std::size_t consumed;
    } cases[] = {
        {"A", U'A', 1},
        {"\xc3\xa9", U'\u00e9', 2},
        {"\xe2\x82\xac", U'\u20ac', 3},
        {"\xf0\x9f\x98\x80", U'\U0001F600', 4},
        {"\x80", 0xFFFD, 1},      // a continuation byte on its own
        {"\xe2\x82", 0xFFFD, 1},  // cut short
        {"\xc3"
         "A",
         0xFFFD, 1},                      // continuation missing
        {"\xc0\xaf", 0xFFFD, 1},          // overlong '/'
        {"\xed\xa0\x80", 0xFFFD, 1},      // a surrogate
        {"\xf4\x90\x80\x80", 0xFFFD, 1},  // past U+10FFFF
        {"\xff", 0xFFFD, 1},
    };
    for (const Case& c : cases) {
        // DecodeUtf8 moves the index past what it read. Malformed input moves it by one byte, so a
        // loop over the text still advances and the A after a lone \xc3 is decoded next.
        std::size_t index = 0;
        EXPECT_EQ(FontAtlas::DecodeUtf8(c.text, index), c.codepoint)
            << ::testing::PrintToString(std::string(c.text));
        EXPECT_EQ(index, c.consumed) << ::testing::PrintToString(std::string(c.text));
    }
}

TEST(FontAtlasLoadTest, RefusesMissingAndDamagedFilesNamingThePath) {
    const std::filesystem::path dir = testfolder::FreshTestFolder("brivo-fonts");
    std::vector<char> real;
    // If the font is absent, real stays empty and the truncated and scrambled cases become empty
    // files, which must be refused too.
    if (std::ifstream in(kFontPath, std::ios::binary); in)
        real.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // In the first table record a four-byte tag and a four-byte checksum come before the offset,
    // which puts the offset at bytes 20 to 23. Filled with 0x7f it reads as about 2.1 billion.
    std::vector<char> scrambled = real;
    // Table records start at byte 12; pushing the first table's offset past the end damages the file.
    if (scrambled.size() > 28)
        std::fill(scrambled.begin() + 20, scrambled.begin() + 24, '\x7f');

    struct Case {
        const char* name;
        std::vector<char> bytes;
        // False leaves the file uncreated, which is what the missing case needs.
        bool write;
    } cases[] = {
        {"missing.ttf", {}, false},
        {"empty.ttf", {}, true},
        {"text.ttf", {'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't', '\n', ' ', ' ', ' ', ' ', ' '}, true},
        {"truncated.ttf",
         std::vector<char>(real.begin(), real.begin() + std::min<std::size_t>(real.size(), 3000)), true},
        {"scrambled.ttf", scrambled, true},
    };
    for (const Case& c : cases) {
        const std::string path = (dir / c.name).string();
        // The temporary stream is destroyed at the end of this statement, so the file is flushed
        // and closed before Load opens it.
        if (c.write)
            std::ofstream(path, std::ios::binary)
                .write(c.bytes.data(), static_cast<std::streamsize>(c.bytes.size()));
        std::string error;
        EXPECT_EQ(FontAtlas::Load(path, &error), nullptr) << c.name;
        EXPECT_NE(error.find(path), std::string::npos) << c.name << ": " << error;
    }
    std::filesystem::remove_all(dir);
}

TEST(FontAtlasLoadTest, PreloadedAtlasIsTheOneLoadWouldBake) {
    if (!std::filesystem::exists(kFontPath))
        GTEST_SKIP() << "the build did not copy the font to " << kFontPath;
    std::string error;
    // Loaded before any preload of this path in the test, so it serves as the independent result
    // to compare with.
    const std::unique_ptr<FontAtlas> direct = FontAtlas::Load(kFontPath, &error);
    ASSERT_NE(direct, nullptr) << error;

    FontAtlas::Preload(kFontPath);
    const std::unique_ptr<FontAtlas> preloaded = FontAtlas::Load(kFontPath, &error);
    ASSERT_NE(preloaded, nullptr) << error;
    EXPECT_EQ(preloaded->pixels(), direct->pixels());
    EXPECT_EQ(preloaded->Find(U'g').advance, direct->Find(U'g').advance);

    // A preload of one path does not answer a load of another; a failed preload reports as a load does.
    const std::filesystem::path dir = ::testing::TempDir();
    const std::string missing = (dir / "no-such-font.ttf").string(), other = (dir / "other.ttf").string();
    // Loading the other path first shows that the pending failure is not handed to the wrong
    // caller. The error string is reused, so finding the missing path in it afterwards proves that
    // the last load wrote its own message.
    FontAtlas::Preload(missing);
    EXPECT_EQ(FontAtlas::Load(other, &error), nullptr);
    EXPECT_NE(error.find(other), std::string::npos) << error;
    EXPECT_EQ(FontAtlas::Load(missing, &error), nullptr);
    EXPECT_NE(error.find(missing), std::string::npos) << error;
}

}  // namespace
}  // namespace engine
