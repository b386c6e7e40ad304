// The fields of one trace line, in the order they were added: numbers, integers, booleans, texts, nested
// objects, arrays of objects or numbers, and raw JSON text. Kept free of any JSON library so that any code
// that reports into the trace can build fields.
#pragma once

#include <concepts>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace app {

class TraceFields {
  public:
    // JSON text written as it is; text that does not parse is written as a string instead.
    struct Raw {
        std::string json;
    };
    struct Entry;

    TraceFields& Add(std::string_view key, bool value);
    template <std::integral T>
    TraceFields& Add(std::string_view key, T value) {
        return AddInteger(key, static_cast<long long>(value));
    }
    // A float is written with the shortest digits that read back as the same float (0.8f as 0.8).
    TraceFields& Add(std::string_view key, float value);
    TraceFields& Add(std::string_view key, double value);
    TraceFields& Add(std::string_view key, std::string_view value);
    TraceFields& Add(std::string_view key, const char* value) { return Add(key, std::string_view(value)); }
    TraceFields& Add(std::string_view key, TraceFields object);
    TraceFields& AddArray(std::string_view key, std::vector<TraceFields> objects);
    TraceFields& AddNumbers(std::string_view key, std::initializer_list<float> values);
    TraceFields& AddNumbers(std::string_view key, std::initializer_list<double> values);
    TraceFields& AddRaw(std::string_view key, std::string_view json);

    const std::vector<Entry>& Entries() const { return entries_; }
    bool Empty() const { return entries_.empty(); }

  private:
    TraceFields& AddInteger(std::string_view key, long long value);

    std::vector<Entry> entries_;
};

struct TraceFields::Entry {
    std::string key;
    std::variant<bool, long long, double, std::string, Raw, TraceFields, std::vector<TraceFields>,
                 std::vector<double>>
        value;
};

}  // namespace app
