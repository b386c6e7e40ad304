// Checks on the text of addresses, keys and ids, shared by the web requests, the services settings and the
// services server.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

// An ad network's SDK key: exactly this many word characters.
inline constexpr std::size_t kSdkKeyLength = 86;

// A letter, a digit or '_'.
bool IsWordCharacter(char c);
// Any space or control byte (0x00-0x20, 0x7f).
bool HasControlOrSpace(std::string_view text);
// 1 to `maxLength` characters, each a word character or one of `extra`.
bool IsWordText(std::string_view text, std::size_t maxLength, std::string_view extra = {});
bool IsSdkKey(std::string_view text);

// Reads the file at `path` whole and hands its text to `parse`; false with the error, prefixed by the path,
// when the file cannot be read or `parse` refuses it.
bool LoadSettingsFile(const std::string& path,
                      const std::function<bool(std::string_view text, std::string& error)>& parse,
                      std::string& error);

}  // namespace engine
