/*
 * Turns the page's query string into run options in one pass, then settles the combinations that
 * conflict. Each part between '&' signs is split at its first '=', decoded and matched by key; a
 * part that fails leaves its option untouched and adds a line to the problems. When a key is
 * repeated, the last valid value wins.
 */
#include "app/web/PageOptions.h"

#include "platform/net/ServicesConfig.h"

#include <charconv>
#include <cstdint>
#include <optional>

namespace app {
namespace {

// Gives -1 for anything but a hex digit, which PercentDecode uses to tell an escape from a plain
// '%'.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// '+' is a space in a query; a '%' without two hex digits stays as it is.
std::string PercentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
                   HexDigit(text[i + 2]) >= 0) {
            // "%41" gives 4 * 16 + 1 = 65, the letter 'A'; the two digits are then skipped.
            out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// Accepts the text only if all of it is one number in range, so "", "5x", "+5" and values too big
// for T give nullopt.
template <typename T>
std::optional<T> Number(const std::string& text, T min, T max) {
    T value{};
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || value < min || value > max)
        return std::nullopt;
    return value;
}

}  // namespace

PageOptions ParsePageOptions(std::string_view query) {
    PageOptions page;
    if (query.starts_with('?'))
        query.remove_prefix(1);
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view part = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        if (part.empty())
            continue;
        const std::size_t eq = part.find('=');
        // Splitting comes before decoding, so an escaped '&' or '=' (%26, %3D) stays part of the
        // value.
        const std::string key = PercentDecode(part.substr(0, eq));
        const bool hasValue = eq != std::string_view::npos;
        const std::string value = hasValue ? PercentDecode(part.substr(eq + 1)) : std::string();
        auto bad = [&](const std::string& why) {
            page.problems.push_back("'" + std::string(part) + "': " + why);
        };
        if (key == "autoplay") {
            if (hasValue && value != "1" && value != "true")
                bad("autoplay takes no value");
            else
                page.options.autoplay = true;
        } else if (key == "levels") {
            if (auto n = Number<int>(value, 1, 1'000'000))
                page.options.levels = *n;
            else
                bad("levels must be a whole number from 1");
        } else if (key == "fast") {
            // fast=0 is refused too: 0 is the default that stands for the wall clock.
            if (auto n = Number<int>(value, 1, kMaxFastFrames))
                page.fast = *n;
            else
                bad("fast must be a whole number from 1 to " + std::to_string(kMaxFastFrames));
        } else if (key == "seed") {
            if (auto n = Number<std::uint32_t>(value, 0, UINT32_MAX))
                page.options.seed = *n;
            else
                bad("seed must be a whole number from 0 to 4294967295");
        } else if (key == "services") {
            std::string_view base = value;
            while (base.ends_with('/'))
                base.remove_suffix(1);
            if (engine::ServicesConfig::IsWebAddress(base))
                page.options.services = base;
            else
                bad("services must be an http:// or https:// address");
        } else if (key == "offline") {
            if (hasValue && value != "1" && value != "true")
                bad("offline takes no value");
            else
                page.options.offline = true;
        } else {
            bad("unknown parameter");
        }
    }
    // Checked after the loop, so the order of the parameters in the address does not matter.
    if (page.options.offline && !page.options.services.empty()) {
        page.problems.push_back("'services' and 'offline' cannot go together; the services are off");
        page.options.services.clear();
    }
    if (page.options.levels && !page.options.autoplay) {
        page.problems.push_back("'levels' goes with 'autoplay'; left out");
        page.options.levels.reset();
    }
    return page;
}

}  // namespace app
