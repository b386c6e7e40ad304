/*
 * Collects named times in one fixed-size table, created on first use and shared by all callers
 * under a mutex, then dumps it to a file once. Marks made after the dump, or beyond the table's 32
 * places, are dropped silently.
 */
#include "app/desktop/StartupTimes.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace app::StartupTimes {
namespace {

struct Marks {
    static constexpr std::size_t kCapacity = 32;
    const char* file = std::getenv("BRIVO_STARTUP_TIMES");
    std::mutex mutex;
    std::array<const char*, kCapacity> names{};
    std::array<long long, kCapacity> micros{};
    std::size_t count = 0;
    bool written = false;
};

Marks& TheMarks() {
    static Marks marks;
    return marks;
}

}  // namespace

void Mark(const char* name) {
    Marks& marks = TheMarks();
    if (!marks.file || !*marks.file)
        return;
    // The clock is read before the lock, so waiting for another thread does not inflate the time.
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const long long micros = std::chrono::duration_cast<std::chrono::microseconds>(since).count();
    std::lock_guard lock(marks.mutex);
    if (marks.written || marks.count == Marks::kCapacity)
        return;
    marks.names[marks.count] = name;
    marks.micros[marks.count] = micros;
    ++marks.count;
}

void Write() {
    Marks& marks = TheMarks();
    if (!marks.file || !*marks.file)
        return;
    std::lock_guard lock(marks.mutex);
    if (marks.written)
        return;
    // Set before the file is opened, so a failed open is reported once and not tried again.
    marks.written = true;
    std::FILE* out = std::fopen(marks.file, "w");
    if (!out) {
        std::fprintf(stderr, "brivo: cannot write the start-up times to %s\n", marks.file);
        return;
    }
    for (std::size_t i = 0; i < marks.count; ++i)
        std::fprintf(out, "%s %lld\n", marks.names[i], marks.micros[i]);
    std::fclose(out);
}

}  // namespace app::StartupTimes
