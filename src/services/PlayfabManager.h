// Logs the player in to the player-statistics service once a start, by a device id made once and kept in
// the store ("DeviceId"), and uploads named integer statistics. An upload before the login has succeeded is
// dropped; a failed one is logged as an error and not tried again. Each upload is reported to the services
// sink as sent, dropped or failed.
#pragma once

#include <string>

#include "platform/core/Behaviour.h"

namespace Brivo {

class PlayfabManager : public engine::Behaviour {
  public:
    // The live one, or none.
    static PlayfabManager* instance();

    bool _isLogin = false;

    void Awake() override;
    void Start() override;

    void SavePlayerData(const std::string& statisticName, int value);
    void SavePlayerLevel(int level) { SavePlayerData("Level", level); }

    // The id this device logs in with: the stored one, or a new one from the platform, stored at once.
    static std::string DeviceId();
};

}  // namespace Brivo
