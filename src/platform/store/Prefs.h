// The preferences store as game code sees it: ints and texts by key, reached like globals. Works on
// Store::Current(); with no current store it keeps values in a process-local memory store and Save() does
// nothing.
#pragma once

#include <string>
#include <string_view>

namespace engine {

class Prefs {
  public:
    static bool HasKey(std::string_view key);
    // A key holding a text reads as absent for GetInt, and an int for GetString.
    static int GetInt(std::string_view key, int def = 0);
    static void SetInt(std::string_view key, int value);
    static std::string GetString(std::string_view key, std::string_view def = "");
    static void SetString(std::string_view key, std::string_view value);
    static void DeleteKey(std::string_view key);
    // Plain entries only; obscured ones are kept.
    static void DeleteAll();
    // A save point: commits every pending change of the store, obscured ones included, in one transaction
    // (see SaveScope.h). False when the commit failed; the store logs why and retries at the next save.
    static bool Save();
};

}  // namespace engine
