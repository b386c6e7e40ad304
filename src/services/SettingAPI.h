// The records of the settings endpoint's answer: SettingAPI holds the array of Config entries that the body
// is, read member by name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Brivo {

struct Config {
    int id = 0;  // not used
    int int_value = 0;
    std::string key_name;
    std::string string_value;
};

struct SettingAPI {
    std::vector<Config> config;

    // The endpoint's body is the value of `config`: a JSON array of entries, each with all four members of
    // the right type. Anything else is refused as a whole (false, with a one-line reason) and `api` is left
    // as it was.
    static bool FromBody(std::string_view body, SettingAPI& api, std::string& error);
};

}  // namespace Brivo
