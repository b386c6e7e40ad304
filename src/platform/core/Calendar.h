// The local calendar date, as features that count days see it (the daily bonus). The date comes from the
// operating system's local time unless a front end or a test sets one (the --date option); either way it is
// read afresh on every call, so a run that passes midnight sees the new day.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct LocalDate {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31

    constexpr auto operator<=>(const LocalDate&) const = default;

    // YYYYMMDD as one number (20260315): ordered like the dates, and small enough for an int in the store.
    int ToNumber() const { return year * 10000 + month * 100 + day; }
    // The date a number of ToNumber() stands for; none when it is not a real calendar date.
    static std::optional<LocalDate> FromNumber(int number);
    // "YYYY-MM-DD"; none unless the text is exactly that and a real calendar date (years 1970..9999).
    static std::optional<LocalDate> Parse(std::string_view text);
    std::string ToString() const;
    // Whether year-month-day exists in the Gregorian calendar (years 1970..9999).
    static bool IsValid(int year, int month, int day);
};

class Calendar {
  public:
    using Source = std::function<LocalDate()>;

    // Today in local time, from the source when one is set.
    static LocalDate Today();
    // Replaces where today comes from; an empty source goes back to the system clock.
    static void SetSource(Source source);
    // Sets today to one fixed date; none goes back to the system clock.
    static void SetToday(std::optional<LocalDate> date);
};

}  // namespace engine
