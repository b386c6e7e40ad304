/*
 * Tests text byte by byte against fixed ASCII ranges, whatever the locale, and loads a file while
 * leaving the meaning of its text to a callback.
 */
#include "platform/net/TextChecks.h"

#include <fstream>
#include <sstream>

namespace engine {

bool IsWordCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool HasControlOrSpace(std::string_view text) {
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7f)
            return true;
    }
    return false;
}

bool IsWordText(std::string_view text, std::size_t maxLength, std::string_view extra) {
    if (text.empty() || text.size() > maxLength)
        return false;
    for (char c : text) {
        if (!IsWordCharacter(c) && extra.find(c) == std::string_view::npos)
            return false;
    }
    return true;
}

// The size test is needed as well, since IsWordText alone would accept shorter text.
bool IsSdkKey(std::string_view text) {
    return text.size() == kSdkKeyLength && IsWordText(text, kSdkKeyLength);
}

bool LoadSettingsFile(const std::string& path,
                      const std::function<bool(std::string_view text, std::string& error)>& parse,
                      std::string& error) {
    // Binary mode hands over the bytes as stored, line ends included.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // An empty file is not a read error: `parse` gets empty text and decides.
    if (!parse(text.str(), error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

}  // namespace engine
