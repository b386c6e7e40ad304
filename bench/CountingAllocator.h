// Replaces the global operator new of one benchmark executable so that it can count heap allocations.
// Include it in exactly one file of an executable.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace bench {
inline std::atomic<long> gAllocations{0};
inline long Allocations() {
    return gAllocations.load(std::memory_order_relaxed);
}
}  // namespace bench

// Kept out of line, so that the compiler does not pair the malloc() and free() inside with the calls to new
// and delete and warn about a mismatch.
[[gnu::noinline]] void* operator new(std::size_t size) {
    bench::gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
