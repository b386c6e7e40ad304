// Where built analytics parameter sets go. The game builds the sets; the application installs a sink that
// delivers them (the trace and a local file). Without a sink a set is built and dropped.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace Brivo {

// One parameter set: parameter names with integer or text values, in the order they were added.
struct AnalyticsParameters {
    using Value = std::variant<int, std::string>;
    std::vector<std::pair<std::string, Value>> entries;

    void Add(std::string_view name, Value value) {
        entries.emplace_back(std::string(name), std::move(value));
    }
    // The value under `name`, or null.
    const Value* Find(std::string_view name) const {
        for (const auto& [key, value] : entries)
            if (key == name)
                return &value;
        return nullptr;
    }
};

class AnalyticsSink {
  public:
    virtual ~AnalyticsSink() = default;
    virtual void Deliver(std::string_view gameName, std::string_view eventName,
                         const AnalyticsParameters& parameters) = 0;
};

}  // namespace Brivo
