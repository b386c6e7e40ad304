// The obscured preferences store as game code sees it: ints read and written as plain values, kept encoded in
// the file (see Store.cpp). Works on Store::Current(), or a process-local memory store when none is current.
#pragma once

#include <string_view>

namespace engine {

class ObscuredPrefs {
  public:
    static bool HasKey(std::string_view key);
    static int GetInt(std::string_view key, int def = 0);
    static void SetInt(std::string_view key, int value);
    static void DeleteKey(std::string_view key);
    // The same save point as Prefs::Save(): commits every pending change, plain ones included.
    static bool Save();
};

}  // namespace engine
