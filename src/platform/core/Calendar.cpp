/*
 * Supplies today's date from a replaceable source or the system clock, and converts dates to and
 * from numbers and text. Both ways of reading a date end in IsValid, so neither returns a day that
 * doesn't exist.
 */
#include "platform/core/Calendar.h"

#include <charconv>
#include <cstdio>
#include <ctime>
#include <utility>

namespace engine {

namespace {

Calendar::Source& CurrentSource() {
    // Built on first use, so it is ready even if called during static initialisation.
    static Calendar::Source source;
    return source;
}

LocalDate SystemToday() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local))
        return {};
    // tm counts years from 1900 and months from 0: 126, 2, 15 becomes 2026-03-15.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// Checks each character first because from_chars alone would accept "-1" and stop quietly after
// the 1 in "1x".
bool ParseDigits(std::string_view text, int& out) {
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return std::from_chars(text.data(), text.data() + text.size(), out).ec == std::errc();
}

}  // namespace

bool LocalDate::IsValid(int year, int month, int day) {
    if (year < 1970 || year > 9999 || month < 1 || month > 12 || day < 1)
        return false;
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Century years are leap only when divisible by 400: 2000 is, 1900 isn't.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int days = month == 2 && leap ? 29 : kDays[month - 1];
    return day <= days;
}

std::optional<LocalDate> LocalDate::FromNumber(int number) {
    // 20260315 splits into 2026, 202603 % 100 = 3, and 15.
    const int year = number / 10000, month = number / 100 % 100, day = number % 100;
    if (number < 0 || !IsValid(year, month, day))
        return std::nullopt;
    return LocalDate{year, month, day};
}

std::optional<LocalDate> LocalDate::Parse(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    int year = 0, month = 0, day = 0;
    if (!ParseDigits(text.substr(0, 4), year) || !ParseDigits(text.substr(5, 2), month) ||
        !ParseDigits(text.substr(8, 2), day) || !IsValid(year, month, day))
        return std::nullopt;
    return LocalDate{year, month, day};
}

std::string LocalDate::ToString() const {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return text;
}

LocalDate Calendar::Today() {
    const Source& source = CurrentSource();
    return source ? source() : SystemToday();
}

void Calendar::SetSource(Source source) {
    CurrentSource() = std::move(source);
}

void Calendar::SetToday(std::optional<LocalDate> date) {
    // The lambda holds its own copy of the date, so it outlives the argument.
    if (date)
        SetSource([d = *date] { return d; });
    else
        SetSource({});
}

}  // namespace engine
