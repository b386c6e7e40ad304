// Reads the settings endpoint's answer, a JSON array of entries {id, int_value, key_name, string_value}, into
// plain records, member by name. Strict: an answer that is not such an array, or any entry with a member
// missing or of the wrong type, is refused as a whole, so a caller never applies half of a bad answer.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct SettingsRecord {
    int id = 0;
    int int_value = 0;
    std::string key_name;
    std::string string_value;
};

// False with a one-line reason that quotes nothing of the text itself.
bool ReadSettingsRecords(std::string_view json, std::vector<SettingsRecord>& records, std::string& error);

}  // namespace engine
