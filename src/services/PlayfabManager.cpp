/*
 * Logs this device in at start and lets statistics through once that login has succeeded. The
 * login callback sets _isLogin, which SavePlayerData tests, and then sends the stored "PlayTime"
 * as the first upload. With the services off or no statistics host configured, no login is
 * attempted and SavePlayerData goes on reporting its values as dropped.
 */
#include "services/PlayfabManager.h"

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/OperatingSystem.h"
#include "platform/net/ServicesConfig.h"
#include "platform/net/StatisticsClient.h"
#include "platform/store/Prefs.h"
#include "services/ServicesSink.h"

namespace Brivo {

namespace {

using engine::Prefs;
using StatResult = ServicesSink::StatResult;

constexpr const char* kDeviceIdKey = "DeviceId";
constexpr std::size_t kMaxDeviceIdLength = 128;

engine::Ref<PlayfabManager> gInstance;

// Accepts 1 to 128 bytes, each from 0x21 to 0x7e: a space, a control character or a byte outside
// ASCII makes the id unusable.
bool IsDeviceId(const std::string& id) {
    if (id.empty() || id.size() > kMaxDeviceIdLength)
        return false;
    for (char c : id) {
        // Where plain char is signed, 0xC3 would read as -61; the cast makes it 195, so the upper
        // bound refuses it on every platform.
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7f)
            return false;
    }
    return true;
}

void Report(const std::string& name, int value, StatResult result) {
    if (ServicesSink* sink = ServicesSink::Installed())
        sink->Statistic(name, value, result);
}

}  // namespace

PlayfabManager* PlayfabManager::instance() {
    return gInstance.get();
}

void PlayfabManager::Awake() {
    gInstance.Reset(this);
}

std::string PlayfabManager::DeviceId() {
    std::string id = Prefs::GetString(kDeviceIdKey);
    if (IsDeviceId(id))
        return id;
    // Reached for a malformed stored id as well as a missing one; the new id replaces it, and
    // later starts log in with the same one.
    id = engine::OperatingSystem::DeviceId();
    Prefs::SetString(kDeviceIdKey, id);
    Prefs::Save();
    return id;
}

void PlayfabManager::Start() {
    const engine::ServicesConfig& config = engine::ServicesConfig::Current();
    if (!config.enabled || config.statisticsHost.empty())
        return;
    engine::StatisticsClient::SetTitleId(config.statisticsTitleId);
    // The answer may come after this object has gone, so the callback holds a Ref and tests it
    // instead of capturing `this`.
    engine::Ref<PlayfabManager> self(this);
    engine::StatisticsClient::LoginWithDevice(
        DeviceId(), engine::OperatingSystem::DeviceModel(), engine::OperatingSystem::Name(), true,
        [self](bool ok, const std::string& report) {
            PlayfabManager* manager = self.get();
            if (!manager)
                return;
            if (!ok) {
                // Uploads stay off for this run.
                engine::Log::Info("[PlayfabManager] login failed: " + report);
                return;
            }
            // Must be set before the upload below, which would otherwise be dropped.
            manager->_isLogin = true;
            engine::Log::Info("[PlayfabManager] logged in");
            manager->SavePlayerData("PlayTime", Prefs::GetInt("PlayTime"));
        });
}

void PlayfabManager::SavePlayerData(const std::string& statisticName, int value) {
    if (!_isLogin) {
        Report(statisticName, value, StatResult::dropped);
        return;
    }
    // Name and value are captured by copy because the caller's string may be gone when the answer
    // arrives. The manager itself is not captured, so the result is reported even if it has been
    // destroyed.
    engine::StatisticsClient::UpdatePlayerStatistic(
        statisticName, value, [statisticName, value](bool ok, const std::string& report) {
            if (ok) {
                engine::Log::Info("User statistics updated");
                Report(statisticName, value, StatResult::sent);
            } else {
                engine::Log::Error(report);
                Report(statisticName, value, StatResult::failed);
            }
        });
}

}  // namespace Brivo
