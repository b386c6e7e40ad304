/*
 * Checks that an ObscuredInt computes like an int while its bytes in memory do not show the value.
 * The arithmetic test runs each operator through a table of lambdas and checks both what the
 * expression yields and what is stored afterwards. The memory test takes a snapshot of the object
 * with RawBytes after each write and compares it with the one before.
 */
#include "platform/store/ObscuredInt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace engine {
namespace {

TEST(ObscuredIntTest, ArithmeticBehavesLikeAnIntAndWrapsOnOverflow) {
    struct Case {
        const char* name;
        int start;
        std::function<int(ObscuredInt&)> op;  // returns what the expression yields
        int expectedResult;
        int expectedValue;
    };
    // The two result columns differ only for the postfix operators: 9 with v++ yields 9 and stores
    // 10. Stepping past INT_MAX has to give INT_MIN, although the same overflow on a plain int is
    // undefined behaviour.
    const std::vector<Case> cases = {
        {"add", 5, [](ObscuredInt& v) { return static_cast<int>(v += 3); }, 8, 8},
        {"subtract below zero", 2, [](ObscuredInt& v) { return static_cast<int>(v -= 7); }, -5, -5},
        {"pre-increment", 9, [](ObscuredInt& v) { return static_cast<int>(++v); }, 10, 10},
        {"pre-decrement", 0, [](ObscuredInt& v) { return static_cast<int>(--v); }, -1, -1},
        {"post-increment", 9, [](ObscuredInt& v) { return v++; }, 9, 10},
        {"post-decrement", 9, [](ObscuredInt& v) { return v--; }, 9, 8},
        {"assign", 1, [](ObscuredInt& v) { return static_cast<int>(v = -40); }, -40, -40},
        {"wrap past max", INT_MAX, [](ObscuredInt& v) { return static_cast<int>(++v); }, INT_MIN, INT_MIN},
        {"wrap past min", INT_MIN, [](ObscuredInt& v) { return static_cast<int>(v -= 1); }, INT_MAX, INT_MAX},
        {"add negative", 10, [](ObscuredInt& v) { return static_cast<int>(v += -25); }, -15, -15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObscuredInt value = c.start;
        EXPECT_EQ(c.op(value), c.expectedResult);
        EXPECT_EQ(static_cast<int>(value), c.expectedValue);
    }
}

TEST(ObscuredIntTest, CopiesAreIndependent) {
    ObscuredInt a = 100;
    ObscuredInt b = a;
    b += 1;
    EXPECT_EQ(a, 100);
    EXPECT_EQ(b, 101);
    a = b;
    EXPECT_EQ(a, 101);
}

using Raw = std::array<unsigned char, sizeof(ObscuredInt)>;

Raw RawBytes(const ObscuredInt& value) {
    Raw raw;
    std::memcpy(raw.data(), &value, raw.size());
    return raw;
}

TEST(ObscuredIntTest, MemoryNeverHoldsThePlainValueAndChangesOnEveryWrite) {
    const int secret = 0x12345678;
    // Copied from memory, so the pattern searched for has the byte order of the machine the test
    // runs on.
    std::array<unsigned char, sizeof(int)> plain;
    std::memcpy(plain.data(), &secret, plain.size());
    ObscuredInt value;
    Raw previous = RawBytes(value);
    for (int write = 0; write < 64; ++write) {
        // The same number is written each time, so a change between neighbouring snapshots cannot
        // come from the value.
        value = secret;
        const Raw raw = RawBytes(value);
        EXPECT_EQ(std::search(raw.begin(), raw.end(), plain.begin(), plain.end()), raw.end());
        EXPECT_NE(raw, previous) << "every write draws a new key";
        previous = raw;
    }
    EXPECT_EQ(value, secret);
}

}  // namespace
}  // namespace engine
