/*
 * Draws the difficulty of a range of levels as three panels stacked over a shared level axis. Draw
 * lays the picture out once, in pixels with y growing downwards, as strokes, dots and labels. The
 * SVG writer turns these into elements, while Raster stamps them into an RGB buffer for a PNG, so
 * both formats share one layout. Draw reads the first and last row, so its callers deal with an
 * empty list beforehand.
 */
#include "app/LayoutPlot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

// Required for: the PNG file and the labels drawn into it. Static, so the desktop build's own copy of the
// writer does not clash.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_easy_font.h>
#include <stb/stb_image_write.h>

#include "flow/LevelManager.h"

namespace app {

namespace {

constexpr int kWidth = 960, kHeight = 720;
constexpr float kLeft = 90, kRight = 30, kTop = 70, kBottom = 70, kPanelGap = 28;

struct Rgb {
    unsigned char r, g, b;
};
constexpr Rgb kInk{0x3D, 0x3A, 0x4B}, kGrid{0xE2, 0xDF, 0xEA}, kSoft{0x7A, 0x75, 0x90};

struct Stroke {
    float x0, y0, x1, y1, width;
    Rgb colour;
};
struct Dot {
    float x, y, radius;
    Rgb colour;
};
struct Label {
    float x, y;  // the baseline's left end, middle or right end, as `anchor` says
    std::string text;
    float size;
    Rgb colour;
    int anchor;  // -1 left, 0 middle, 1 right
};
// Both outputs paint the strokes first, then the dots, then the labels, so text ends up on top.
struct Drawing {
    std::vector<Stroke> strokes;
    std::vector<Dot> dots;
    std::vector<Label> labels;
};

// The smallest of 1, 2 or 5 times a power of ten that is at least `value`.
float NiceCeiling(float value) {
    // A series of zeros gets a scale of 1, which keeps the division by the ceiling in Draw valid.
    if (value <= 0)
        return 1;
    const float power = std::pow(10.0f, std::floor(std::log10(value)));
    // For 37 the power is 10; 10 and 20 are too small, so the result is 50, while 70 needs the
    // last step and gives 100. The small tolerance keeps a value that rounding left just above a
    // step from jumping to the next one.
    for (const float step : {1.0f, 2.0f, 5.0f, 10.0f})
        if (step * power >= value * (1 - 1e-6f))
            return step * power;
    return 10 * power;
}

std::string Number(float value) {
    std::ostringstream out;
    // Values within 0.0001 of a whole number print as that number: 2.99999 gives 3, while 2.5
    // stays 2.5.
    out << (std::fabs(value - std::round(value)) < 1e-4f ? std::round(value) : value);
    return out.str();
}

Drawing Draw(const std::vector<DifficultyRow>& rows) {
    Drawing d;
    // The rows must be in ascending order of level, as the ends of the axis come from the first
    // and last row.
    const int first = rows.front().level, last = rows.back().level;
    const float plotWidth = kWidth - kLeft - kRight;
    const auto x = [&](int level) {
        // A single level sits in the middle, which avoids dividing by zero. Otherwise the 840
        // pixels between the margins are shared out: with levels 1 to 21, level 6 lies at 90 + 840
        // * 5 / 20 = 300. The subtraction is done in long long so that levels far apart cannot
        // overflow it.
        return last == first ? kLeft + plotWidth * 0.5f
                             : kLeft + plotWidth * static_cast<float>(static_cast<long long>(level) - first) /
                                           static_cast<float>(static_cast<long long>(last) - first);
    };
    d.labels.push_back({kWidth * 0.5f, 36,
                        "Difficulty over levels " + std::to_string(first) + " to " + std::to_string(last) +
                            " (shown to the player as " +
                            std::to_string(Brivo::LevelManager::ShownLevelNumber(first)) + " to " +
                            std::to_string(Brivo::LevelManager::ShownLevelNumber(last)) + ")",
                        20, kInk, 0});

    struct Series {
        const char* title;
        Rgb colour;
        std::function<float(const DifficultyRow&)> value;
    };
    const std::array<Series, 3> series{{
        {"trains on rails (all platforms)",
         {0xE0, 0x5A, 0x4F},
         [](const DifficultyRow& r) { return static_cast<float>(r.trains); }},
        {"fastest train, degrees a second",
         {0x2E, 0x5A, 0xAC},
         [](const DifficultyRow& r) { return r.fastest; }},
        {"parking places (all platforms)",
         {0x2E, 0x8B, 0x6E},
         [](const DifficultyRow& r) { return static_cast<float>(r.places); }},
    }};
    const auto panels = static_cast<float>(series.size());
    // With three panels this is (720 - 70 - 70 - 56) / 3, about 174.7 pixels, so the last panel
    // ends at 650, where the level ticks start.
    const float panelHeight = (kHeight - kTop - kBottom - kPanelGap * (panels - 1)) / panels;
    for (std::size_t p = 0; p < series.size(); ++p) {
        const Series& s = series[p];
        const float top = kTop + static_cast<float>(p) * (panelHeight + kPanelGap);
        const float bottom = top + panelHeight;
        float highest = 0;
        for (const DifficultyRow& r : rows)
            highest = std::max(highest, s.value(r));
        // Each panel has its own scale from 0 to a round number: a highest value of 7 gives a
        // ceiling of 10 and guide lines at 0, 5 and 10.
        const float ceiling = NiceCeiling(highest);
        const auto y = [&](float v) { return bottom - panelHeight * v / ceiling; };
        for (const float v : {0.0f, ceiling * 0.5f, ceiling}) {
            d.strokes.push_back({kLeft, y(v), kWidth - kRight, y(v), 1, v == 0 ? kSoft : kGrid});
            d.labels.push_back({kLeft - 8, y(v) + 5, Number(v), 13, kSoft, 1});
        }
        d.strokes.push_back({kLeft, top, kLeft, bottom, 1, kSoft});
        d.labels.push_back({kLeft + 6, top + 14, s.title, 14, s.colour, -1});
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const float px = x(rows[i].level), py = y(s.value(rows[i]));
            if (i > 0)
                d.strokes.push_back({x(rows[i - 1].level), y(s.value(rows[i - 1])), px, py, 2, s.colour});
            // Up to 60 rows each level gets a dot; longer ranges are drawn as lines alone.
            if (rows.size() <= 60)
                d.dots.push_back({px, py, 2.5f, s.colour});
        }
    }
    // Level ticks under the last panel: about eight, on whole numbers.
    const float axisY = kHeight - kBottom;
    const int span = last - first;
    // For levels 1 to 100 the span of 99 over 8 is about 12.4, which rounds up to a step of 20.
    // Short spans would give a step below 1, and a step of 0 would break the remainder below,
    // hence the lower limit.
    const int step = std::max(1, static_cast<int>(NiceCeiling(static_cast<float>(span) / 8)));
    // Starts at the first multiple of the step inside the range: from level 1 with step 20 the
    // offset is 19, so ticks fall on 20, 40 and so on, while a range starting at 40 has offset 0.
    // The wide counter can pass the last level without overflow.
    for (long long level = first + (step - first % step) % step; level <= last; level += step) {
        const float at = x(static_cast<int>(level));
        d.strokes.push_back({at, axisY, at, axisY + 5, 1, kSoft});
        d.labels.push_back({at, axisY + 20, std::to_string(level), 13, kSoft, 0});
    }
    d.labels.push_back({kWidth * 0.5f, kHeight - 18.0f, "level (as stored)", 14, kInk, 0});
    return d;
}

// Quotes are left alone, so the result fits between tags but not inside an attribute value.
std::string Escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

std::string Colour(Rgb c) {
    // Room for '#', six hex digits and the terminating zero; kInk becomes #3d3a4b.
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", c.r, c.g, c.b);
    return buffer;
}

// A white picture with strokes stamped as squares along their length, dots as discs and labels as the
// quads stb_easy_font lays out.
class Raster {
  public:
    Raster() : pixels_(static_cast<std::size_t>(kWidth * kHeight * 3), 0xFF) {}

    void Fill(float x0, float y0, float x1, float y1, Rgb c) {
        // Rounding outwards makes thin shapes visible: x from 10.2 to 10.7 fills column 10.
        // Clipping to the picture keeps the index inside the buffer, so callers may pass shapes
        // that run over the edge.
        const int ix0 = std::max(0, static_cast<int>(std::floor(x0))),
                  iy0 = std::max(0, static_cast<int>(std::floor(y0)));
        const int ix1 = std::min(kWidth, static_cast<int>(std::ceil(x1))),
                  iy1 = std::min(kHeight, static_cast<int>(std::ceil(y1)));
        for (int py = iy0; py < iy1; ++py)
            for (int px = ix0; px < ix1; ++px) {
                unsigned char* p = &pixels_[static_cast<std::size_t>((py * kWidth + px) * 3)];
                p[0] = c.r;
                p[1] = c.g;
                p[2] = c.b;
            }
    }
    void Draw(const Stroke& s) {
        const float length = std::hypot(s.x1 - s.x0, s.y1 - s.y0);
        // Two stamps for each pixel of length leave no gaps on slanted lines. At least one step
        // avoids dividing by zero for a stroke without length.
        const int steps = std::max(1, static_cast<int>(length * 2));
        const float h = std::max(0.5f, s.width * 0.5f);
        for (int i = 0; i <= steps; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            const float px = s.x0 + (s.x1 - s.x0) * t, py = s.y0 + (s.y1 - s.y0) * t;
            Fill(px - h, py - h, px + h, py + h, s.colour);
        }
    }
    void Draw(const Dot& dot) {
        // The disc is built from bands half a pixel high, each as wide as the circle there: with
        // radius 2.5, the band at 1.5 reaches 2 pixels to either side. The max guards the square
        // root against a slightly negative value.
        for (float dy = -dot.radius; dy <= dot.radius; dy += 0.5f) {
            const float half = std::sqrt(std::max(0.0f, dot.radius * dot.radius - dy * dy));
            Fill(dot.x - half, dot.y + dy - 0.25f, dot.x + half, dot.y + dy + 0.25f, dot.colour);
        }
    }
    void Draw(const Label& label) {
        // stb_easy_font's capitals stand about seven units tall; its quads are four vertices of 16 bytes.
        const float scale = label.size / 9.0f;
        // A copy, because stb_easy_font takes a non-const char pointer.
        std::string text = label.text;
        const float width = static_cast<float>(stb_easy_font_width(text.data())) * scale;
        const float left = label.x - (label.anchor == 0 ? width * 0.5f : (label.anchor > 0 ? width : 0));
        const float top = label.y - 7 * scale;
        // Room for 2000 quads of 16 floats, 128,000 bytes, kept static to spare the stack. All
        // calls share it, so labels must not be drawn from two threads at once.
        static std::array<float, 4 * 4 * 2000> buffer;
        unsigned char colour[4] = {label.colour.r, label.colour.g, label.colour.b, 0xFF};
        const int quads = stb_easy_font_print(0, 0, text.data(), colour, buffer.data(),
                                              static_cast<int>(sizeof(float) * buffer.size()));
        for (int q = 0; q < quads; ++q) {
            const float* v = &buffer[static_cast<std::size_t>(q * 16)];
            // The first and third vertices are opposite corners, and with four floats to a vertex
            // the third starts at v[8].
            Fill(left + v[0] * scale, top + v[1] * scale, left + v[8] * scale, top + v[9] * scale,
                 label.colour);
        }
    }
    bool Write(const std::string& path) const {
        return stbi_write_png(path.c_str(), kWidth, kHeight, 3, pixels_.data(), kWidth * 3) != 0;
    }

  private:
    std::vector<unsigned char> pixels_;
};

}  // namespace

std::string DifficultyPlotSvg(const std::vector<DifficultyRow>& rows) {
    std::ostringstream out;
    out << R"(<svg xmlns="http://www.w3.org/2000/svg" width=")" << kWidth << R"(" height=")" << kHeight
        << R"(" viewBox="0 0 )" << kWidth << ' ' << kHeight << R"(" font-family="DejaVu Sans, sans-serif">)"
        << "\n<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    // No rows gives a valid, blank white picture, since Draw cannot take an empty list.
    if (rows.empty())
        return out.str() + "</svg>\n";
    const Drawing d = Draw(rows);
    for (const Stroke& s : d.strokes)
        out << "<line x1=\"" << s.x0 << "\" y1=\"" << s.y0 << "\" x2=\"" << s.x1 << "\" y2=\"" << s.y1
            << "\" stroke=\"" << Colour(s.colour) << "\" stroke-width=\"" << s.width
            << "\" stroke-linecap=\"round\"/>\n";
    for (const Dot& dot : d.dots)
        out << "<circle cx=\"" << dot.x << "\" cy=\"" << dot.y << "\" r=\"" << dot.radius << "\" fill=\""
            << Colour(dot.colour) << "\"/>\n";
    for (const Label& l : d.labels)
        out << "<text x=\"" << l.x << "\" y=\"" << l.y << "\" font-size=\"" << l.size << "\" fill=\""
            << Colour(l.colour) << "\" text-anchor=\""
            << (l.anchor < 0   ? "start"
                : l.anchor > 0 ? "end"
                               : "middle")
            << "\">" << Escaped(l.text) << "</text>\n";
    out << "</svg>\n";
    return out.str();
}

bool WriteDifficultyPlot(const std::vector<DifficultyRow>& rows, const std::string& path,
                         std::string& error) {
    if (rows.empty()) {
        error = "there are no levels to plot";
        return false;
    }
    // Only a lower-case ".svg" ending after at least one other character selects SVG; any other
    // name gets a PNG.
    const bool svg = path.size() > 4 && path.compare(path.size() - 4, 4, ".svg") == 0;
    bool written = false;
    if (svg) {
        std::ofstream file(path, std::ios::binary);
        file << DifficultyPlotSvg(rows);
        // One test at the end is enough: a file that did not open, or a failed write, leaves the
        // stream in a failed state.
        written = static_cast<bool>(file.flush());
    } else {
        Raster raster;
        const Drawing d = Draw(rows);
        // Raster overwrites pixels without blending, so this order decides what stays visible.
        for (const Stroke& s : d.strokes)
            raster.Draw(s);
        for (const Dot& dot : d.dots)
            raster.Draw(dot);
        for (const Label& l : d.labels)
            raster.Draw(l);
        written = raster.Write(path);
    }
    if (!written)
        error = "cannot write the plot to " + path;
    return written;
}

}  // namespace app
