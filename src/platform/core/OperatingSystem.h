// The operating system as the game sees it: a stable device id, the application id, version and build id,
// whether this is a debug build, and opening web pages, the store page and new e-mails. Links go through a
// replaceable backend; until a front end installs one, requests are recorded (OpenedUrls). Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/OsBackend.h"

namespace engine {

class OperatingSystem {
  public:
    // Where the device id file lives; an empty path keeps the id in memory for this run only.
    static void SetDataDirectory(const std::string& path);

    // 32 lowercase hex digits, made once per data directory and read back on later runs. When the file cannot
    // be written the id is kept in memory (and the failure logged), so it stays stable for this run.
    static std::string DeviceId();

    // "com.zelmo.brivo" unless configured otherwise; an empty id is refused.
    static std::string ApplicationId();
    static void SetApplicationId(const std::string& id);

    // What the device is and runs, for the player-statistics login: the machine ("x86_64") and the system
    // with its release ("Linux 6.1.0"); "unknown" where the system does not say.
    static std::string DeviceModel();
    static std::string Name();

    // Given by the build (BRIVO_VERSION, BRIVO_BUILD_ID); development placeholders otherwise.
    static std::string Version();
    static std::string BuildId();
    static bool IsDebugBuild();

    // Each returns false (and logs) when the link is refused or the backend could not open it.
    // Links with control characters or spaces are refused: they could smuggle extra arguments or headers.
    static bool OpenURL(const std::string& url);
    // Opens "market://details?id=" + appId.
    static bool OpenStorePage(const std::string& appId);
    // Opens a mailto: link; address, subject and body are percent-encoded, so none of them can add recipients
    // or headers.
    static bool OpenEmail(const std::string& address, const std::string& subject, const std::string& body);

    // nullptr puts the recording backend back.
    static void SetBackend(std::unique_ptr<OsBackend> backend);
    // What the recording backend was asked to open, oldest first.
    static const std::vector<std::string>& OpenedUrls();
    static void ClearOpenedUrls();
};

}  // namespace engine
