// The picture of `brivo layout --levels A-B --plot FILE`: the difficulty curve over the level number in three
// panels that share the level axis — trains on rails, the fastest train (degrees per second) and parking
// places, each summed (or, for speed, the highest) over a level's platforms. A .svg file gets vector lines
// and text; a .png file the same drawing rasterised, with stb_easy_font's labels.
#pragma once

#include <string>
#include <vector>

namespace app {

struct DifficultyRow {
    int level = 0;  // 0-based, as stored
    int trains = 0;
    float fastest = 0;
    int places = 0;
};

// False with the reason in `error` when there is nothing to draw or the file cannot be written.
bool WriteDifficultyPlot(const std::vector<DifficultyRow>& rows, const std::string& path, std::string& error);

// The drawing as SVG text, for the file and for tests.
std::string DifficultyPlotSvg(const std::vector<DifficultyRow>& rows);

}  // namespace app
