// Numbers a designer tunes, read from a JSON file (assets/tuning.json) with clear errors. Values are looked
// up by a dotted path ("camera.gamePlay.offset"); every lookup names its built-in default, which holds when
// the file is missing, damaged or lacks the key. A present value of the wrong kind or out of the asked type's
// range is reported once. The file is read with JsonValue: text that is not JSON, nests too deep or holds a
// number no double can hold (1e400) is refused as a whole, with one line, and every default holds.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace engine {

class Tuning {
  public:
    // Replaces what was loaded; false with the reason in `error` (the defaults then hold).
    static bool Load(const std::string& path, std::string& error);
    static bool LoadText(std::string_view json, std::string_view origin, std::string& error);
    static void Clear();

    static float GetFloat(std::string_view key, float def);
    static int GetInt(std::string_view key, int def);
    static Vector3 GetVector3(std::string_view key, Vector3 def);
    // A list of any length (a designer's table: prices, page ranges, a curve's keys); `def` unless the key
    // holds a non-empty list of numbers (whole numbers for GetInts).
    static std::vector<float> GetFloats(std::string_view key, std::vector<float> def);
    static std::vector<int> GetInts(std::string_view key, std::vector<int> def);
};

}  // namespace engine
