#include "services/SettingAPI.h"

#include <utility>

#include "platform/net/SettingsRecords.h"

namespace Brivo {

bool SettingAPI::FromBody(std::string_view body, SettingAPI& api, std::string& error) {
    // Read on its own rather than spliced into {"config": ...}: a body that only parses as part of a larger
    // text is no settings array.
    std::vector<engine::SettingsRecord> records;
    if (!engine::ReadSettingsRecords(body, records, error))
        return false;
    SettingAPI read;
    read.config.reserve(records.size());
    for (engine::SettingsRecord& r : records)
        read.config.push_back({r.id, r.int_value, std::move(r.key_name), std::move(r.string_value)});
    api = std::move(read);
    return true;
}

}  // namespace Brivo
