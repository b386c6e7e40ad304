/*
 * Measures UTF-8 text by asking one process-wide provider for the advance of each character.
 * TextAdvance() walks the string with Decode(), passes each codepoint to GetAdvance() and sums
 * what the provider reports. SetProvider() replaces the function that Current() holds, and without
 * one the sum is 0.
 */
#include "platform/render/FontMetrics.h"

#include <utility>

namespace engine {
namespace {

FontMetrics::Provider& Current() {
    static FontMetrics::Provider provider;
    return provider;
}

// Next codepoint of UTF-8 text, advancing `i`; a malformed byte reads as U+FFFD on its own.
char32_t Decode(std::string_view text, std::size_t& i) {
    constexpr char32_t kReplacement = 0xFFFD;
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    int extra = 0;
    char32_t c = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1, c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, c = lead & 0x07;
    } else {
        ++i;
        return kReplacement;
    }
    // A sequence cut off by the end of the text gives up only its lead byte; the bytes after it
    // are then read on their own.
    if (i + static_cast<std::size_t>(extra) >= text.size()) {
        ++i;
        return kReplacement;
    }
    for (int k = 1; k <= extra; ++k) {
        const unsigned char next = byte(i + static_cast<std::size_t>(k));
        if ((next & 0xC0) != 0x80) {
            ++i;
            return kReplacement;
        }
        // Each continuation byte adds 6 bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        c = (c << 6) | (next & 0x3F);
    }
    i += static_cast<std::size_t>(extra) + 1;
    return c;
}

}  // namespace

void FontMetrics::SetProvider(Provider provider) {
    Current() = std::move(provider);
}

bool FontMetrics::HasProvider() {
    return static_cast<bool>(Current());
}

bool FontMetrics::GetAdvance(char32_t c, int fontSize, bool bold, float& advance) {
    advance = 0;
    // Calling an empty std::function throws, so it is tested first.
    return Current() && Current()(c, fontSize, bold, advance);
}

float FontMetrics::TextAdvance(std::string_view text, int fontSize, bool bold) {
    float total = 0;
    // No increment here: Decode() moves i by at least one byte on every path, which ends the loop.
    for (std::size_t i = 0; i < text.size();) {
        float advance = 0;
        if (GetAdvance(Decode(text, i), fontSize, bold, advance))
            total += advance;
    }
    return total;
}

}  // namespace engine
