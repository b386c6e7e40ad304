// Where the services report what happened with the outside world, for the run's trace: the end of the
// settings request and every statistics call. The application installs a sink; without one the reports are
// dropped. Main thread only.
#pragma once

#include <string_view>

namespace Brivo {

class ServicesSink {
  public:
    enum class StatResult { sent, dropped, failed };

    virtual ~ServicesSink() = default;

    // The settings request ended: `entries` settings were stored, or it failed for `error`.
    virtual void SettingsApplied(int entries) = 0;
    virtual void SettingsFailed(std::string_view error) = 0;
    // One statistics upload: sent (the service took it), dropped (not logged in) or failed.
    virtual void Statistic(std::string_view name, int value, StatResult result) = 0;

    static void Install(ServicesSink* sink) { installed_ = sink; }
    static ServicesSink* Installed() { return installed_; }

    static const char* ToString(StatResult result) {
        switch (result) {
            case StatResult::sent:
                return "sent";
            case StatResult::dropped:
                return "dropped";
            case StatResult::failed:
                return "failed";
        }
        return "unknown";
    }

  private:
    static inline ServicesSink* installed_ = nullptr;
};

}  // namespace Brivo
