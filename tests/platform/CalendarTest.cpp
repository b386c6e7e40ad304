// Local calendar dates: what counts as a date, the number the store keeps, and where today comes from.
#include <gtest/gtest.h>

#include <optional>

#include "platform/core/Calendar.h"

namespace engine {
namespace {

TEST(CalendarTest, ParseTakesExactlyRealCalendarDates) {
    struct Case {
        const char* text;
        // nullopt means that the text has to be rejected.
        std::optional<LocalDate> date;
    };
    for (const Case c : {
             Case{"2026-03-14", LocalDate{2026, 3, 14}},
             Case{"2024-02-29", LocalDate{2024, 2, 29}},  // a leap year
             Case{"2000-02-29", LocalDate{2000, 2, 29}},  // divisible by 400
             Case{"1900-02-28", std::nullopt},            // before 1970
             Case{"2100-02-29", std::nullopt},            // divisible by 100, not a leap year
             Case{"2026-02-29", std::nullopt},
             Case{"2026-04-31", std::nullopt},
             Case{"2026-13-01", std::nullopt},
             Case{"2026-00-10", std::nullopt},
             Case{"2026-3-14", std::nullopt},
             Case{"2026/03/14", std::nullopt},
             Case{"2026-03-14 ", std::nullopt},
             Case{"+026-03-14", std::nullopt},
             Case{"", std::nullopt},
         }) {
        // The whole text must fit the pattern: a one-digit month, slashes, a trailing space or a
        // leading plus sign all fail, even where the numbers alone would make a real date.
        EXPECT_EQ(LocalDate::Parse(c.text), c.date) << c.text;
        if (c.date) {
            EXPECT_EQ(c.date->ToString(), c.text);
        }
    }
}

TEST(CalendarTest, StoredNumbersOrderLikeDatesAndReadBackOnlyWhenReal) {
    const LocalDate a{2025, 12, 31}, b{2026, 1, 1};
    // The number is year * 10000 + month * 100 + day: 20250000 + 1200 + 31. Comparing two such
    // numbers therefore compares the dates.
    EXPECT_EQ(a.ToNumber(), 20251231);
    EXPECT_LT(a.ToNumber(), b.ToNumber());
    EXPECT_LT(a, b);
    EXPECT_EQ(LocalDate::FromNumber(20260101), b);
    // These fail on sign, month 13, 30 February or too few digits: 197001 would split into year
    // 19, month 70, day 1.
    for (int bad : {0, -20260101, 20261301, 20260230, 99999999, 197001})
        EXPECT_EQ(LocalDate::FromNumber(bad), std::nullopt) << bad;
}

TEST(CalendarTest, TodayComesFromTheSetDateOrSourceAndOtherwiseTheSystem) {
    const LocalDate system = Calendar::Today();
    EXPECT_TRUE(LocalDate::IsValid(system.year, system.month, system.day));
    Calendar::SetToday(LocalDate{2030, 7, 1});
    EXPECT_EQ(Calendar::Today(), (LocalDate{2030, 7, 1}));
    LocalDate moving{2030, 7, 1};
    // The lambda reads moving by reference, so the changed day shows up only if Today asks the
    // source on each call.
    Calendar::SetSource([&moving] { return moving; });
    moving.day = 2;
    EXPECT_EQ(Calendar::Today(), (LocalDate{2030, 7, 2}));
    // Clearing the set date also drops the source, so the system date returns and no fake clock is
    // left behind.
    Calendar::SetToday(std::nullopt);
    EXPECT_EQ(Calendar::Today(), system);
}

}  // namespace
}  // namespace engine
