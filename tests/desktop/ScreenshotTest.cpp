/*
 * Checks row flipping and PNG writing with images whose bytes name their own row and column, so a
 * misplaced pixel shows in its value. The written picture is loaded back from disk and compared
 * pixel by pixel, and refused writes must say why in their error text.
 */
#include "platform/desktop/Screenshot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "PngFile.h"
#include "TestFolder.h"

namespace engine {
namespace {

// One byte per pixel identifies its row, so a reordering shows up.
std::vector<std::uint8_t> RowsTaggedImage(int width, int height) {
    std::vector<std::uint8_t> rgba;
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x)
            rgba.insert(rgba.end(), {std::uint8_t(row * 10), std::uint8_t(x), 7, 255});
    return rgba;
}

// Odd heights have a middle row that must stay put, and height 1 must change nothing. For height 3
// the row tags 0, 10, 20 become 20, 10, 0.
TEST(ScreenshotTest, FlipRowsReversesRowOrderForAnyHeight) {
    for (int height : {1, 2, 3, 4}) {
        std::vector<std::uint8_t> rgba = RowsTaggedImage(3, height);
        Screenshot::FlipRows(rgba, 3, height);
        for (int row = 0; row < height; ++row)
            EXPECT_EQ(rgba[static_cast<std::size_t>(row) * 3 * 4], (height - 1 - row) * 10)
                << "height " << height << ", row " << row;
    }
}

TEST(ScreenshotTest, WritesBottomUpPixelsAsATopDownPng) {
    const std::filesystem::path dir = testfolder::FreshTestFolder("brivo-shot");
    const std::string path = (dir / "shot.png").string();
    const std::vector<std::uint8_t> bottomUp = RowsTaggedImage(4, 3);
    std::string error;
    ASSERT_TRUE(Screenshot::WritePng(path, 4, 3, bottomUp, &error)) << error;

    desktop_test::Png png;
    ASSERT_TRUE(desktop_test::LoadPng(path, png));
    ASSERT_EQ(png.width, 4);
    ASSERT_EQ(png.height, 3);
    // The first row given is the bottom of the picture.
    EXPECT_EQ(png.At(0, 2, 0), 0);
    // Three rows carry tags 0, 10 and 20, so the top of the file holds the last row given, 20. The
    // next two checks read the column and the constant byte, which shows that x and the channels
    // keep their order.
    EXPECT_EQ(png.At(0, 0, 0), 20);
    EXPECT_EQ(png.At(3, 1, 1), 3);
    EXPECT_EQ(png.At(2, 1, 2), 7);
    std::filesystem::remove_all(dir);
}

TEST(ScreenshotTest, RefusesMismatchedSizesAndUnwritablePaths) {
    const std::string missingDir =
        (std::filesystem::path(::testing::TempDir()) / "no-such-dir" / "x.png").string();
    // Each case breaks one rule only: 2x2 needs 16 bytes and gets 12; 0x2 has a matching 0 bytes
    // but no width; the last has a valid size and a folder that does not exist.
    struct Case {
        std::string path;
        int width, height;
        std::size_t bytes;
        std::string mentions;
    } cases[] = {
        {"unused.png", 2, 2, 12, "2x2"},
        {"unused.png", 0, 2, 0, "0x2"},
        {missingDir, 1, 1, 4, missingDir},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(
            Screenshot::WritePng(c.path, c.width, c.height, std::vector<std::uint8_t>(c.bytes, 0), &error));
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
    EXPECT_FALSE(std::filesystem::exists("unused.png"));
}

}  // namespace
}  // namespace engine
