// An int that never sits in memory as its plain value, so that a memory scanner cannot find the coin balance
// by searching for the number on screen. It holds value XOR key, with a fresh random key on every write. It
// reads and writes as a 32-bit signed int; arithmetic wraps around on overflow instead of being undefined.
#pragma once

#include <cstdint>

namespace engine {

class ObscuredInt {
  public:
    // Implicit both ways on purpose: it stands in for an int in game code.
    ObscuredInt(int value = 0);
    operator int() const;

    ObscuredInt& operator=(int value);
    ObscuredInt& operator+=(int delta);
    ObscuredInt& operator-=(int delta);
    ObscuredInt& operator++();
    ObscuredInt& operator--();
    // Return the value before the step, as for an int.
    int operator++(int);
    int operator--(int);

  private:
    std::uint32_t key_ = 0;
    std::uint32_t hidden_ = 0;
};

}  // namespace engine
