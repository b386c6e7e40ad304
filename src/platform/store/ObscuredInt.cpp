#include "platform/store/ObscuredInt.h"

#include <chrono>
#include <exception>
#include <random>

namespace engine {
namespace {

std::uint64_t SeedFromSystem() {
    try {
        std::random_device device;
        return (static_cast<std::uint64_t>(device()) << 32) ^ device();
    } catch (const std::exception&) {
        // No entropy source on this platform: the keys only need to differ between runs, not be secret.
        return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    }
}

// SplitMix64: cheap, allocation-free and independent of the game's seeded random sequence, which must not be
// disturbed by how often counters are written.
std::uint32_t NextKey() {
    thread_local std::uint64_t state = SeedFromSystem();
    state += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 16);
}

// Wrapping arithmetic on the bit pattern; the conversion back to int is modular since C++20.
int Wrap(std::uint32_t bits) {
    return static_cast<int>(bits);
}
std::uint32_t Bits(int value) {
    return static_cast<std::uint32_t>(value);
}

}  // namespace

ObscuredInt::ObscuredInt(int value) {
    *this = value;
}

ObscuredInt::operator int() const {
    return Wrap(hidden_ ^ key_);
}

ObscuredInt& ObscuredInt::operator=(int value) {
    key_ = NextKey();
    hidden_ = Bits(value) ^ key_;
    return *this;
}

ObscuredInt& ObscuredInt::operator+=(int delta) {
    return *this = Wrap(Bits(*this) + Bits(delta));
}
ObscuredInt& ObscuredInt::operator-=(int delta) {
    return *this = Wrap(Bits(*this) - Bits(delta));
}
ObscuredInt& ObscuredInt::operator++() {
    return *this += 1;
}
ObscuredInt& ObscuredInt::operator--() {
    return *this -= 1;
}

int ObscuredInt::operator++(int) {
    int before = *this;
    ++*this;
    return before;
}

int ObscuredInt::operator--(int) {
    int before = *this;
    --*this;
    return before;
}

}  // namespace engine
