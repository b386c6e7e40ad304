/*
 * Collects the key and value pairs of a trace line by appending to entries_. Keys and texts are
 * copied and objects are taken over, so string views need not outlive the call, and the methods
 * return *this for chaining. The order of calls is the order of the entries; a repeated key is
 * stored again, not replaced.
 */
#include "app/TraceFields.h"

#include <array>
#include <charconv>
#include <system_error>
#include <utility>

namespace app {
namespace {

// Widening a float to double exposes binary noise (0.8f becomes 0.800000011920929); going through the
// float's shortest decimal form keeps the number a reader expects.
double ShortestDouble(float value) {
    std::array<char, 64> text{};
    // Without a precision argument to_chars writes the fewest digits that read back as the same
    // float, so 0.8f becomes the text 0.8 and then the double 0.8. If it fails, the plainly
    // widened value is returned.
    auto [end, ec] = std::to_chars(text.data(), text.data() + text.size(), value);
    double result = value;
    if (ec == std::errc())
        std::from_chars(text.data(), end, result);
    return result;
}

}  // namespace

// bool is integral too, but a non-template overload wins over the template on an equal match, so
// true is stored as a boolean and not as 1.
TraceFields& TraceFields::Add(std::string_view key, bool value) {
    entries_.push_back({std::string(key), value});
    return *this;
}

TraceFields& TraceFields::AddInteger(std::string_view key, long long value) {
    entries_.push_back({std::string(key), value});
    return *this;
}

TraceFields& TraceFields::Add(std::string_view key, float value) {
    return Add(key, ShortestDouble(value));
}

TraceFields& TraceFields::Add(std::string_view key, double value) {
    entries_.push_back({std::string(key), value});
    return *this;
}

TraceFields& TraceFields::Add(std::string_view key, std::string_view value) {
    entries_.push_back({std::string(key), std::string(value)});
    return *this;
}

TraceFields& TraceFields::Add(std::string_view key, TraceFields object) {
    entries_.push_back({std::string(key), std::move(object)});
    return *this;
}

TraceFields& TraceFields::AddArray(std::string_view key, std::vector<TraceFields> objects) {
    entries_.push_back({std::string(key), std::move(objects)});
    return *this;
}

TraceFields& TraceFields::AddNumbers(std::string_view key, std::initializer_list<float> values) {
    std::vector<double> numbers;
    numbers.reserve(values.size());
    for (float v : values)
        numbers.push_back(ShortestDouble(v));
    entries_.push_back({std::string(key), std::move(numbers)});
    return *this;
}

TraceFields& TraceFields::AddNumbers(std::string_view key, std::initializer_list<double> values) {
    entries_.push_back({std::string(key), std::vector<double>(values)});
    return *this;
}

// The text is not parsed here; the writer does that.
TraceFields& TraceFields::AddRaw(std::string_view key, std::string_view json) {
    entries_.push_back({std::string(key), Raw{std::string(json)}});
    return *this;
}

}  // namespace app
