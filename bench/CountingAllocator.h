// Counts the heap allocations and releases of one benchmark executable at the C library's level: malloc,
// calloc, realloc, the aligned allocations and free are replaced (the C++ operators, Bullet's and SQLite's
// allocators and every other library all end there), and the calls made on the thread that first asked for
// a count are counted. Include it in exactly one file of an executable.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstddef>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* p);
}

namespace bench {

inline std::atomic<long> gAllocations{0};
inline std::atomic<long> gReleases{0};
inline std::atomic<bool> gCounting{false};
inline pthread_t gCountedThread{};

// From now on, the calls made on this thread are counted.
inline void CountThisThread() {
    gCountedThread = pthread_self();
    gCounting.store(true, std::memory_order_release);
}
inline bool Counted() {
    return gCounting.load(std::memory_order_acquire) && pthread_equal(pthread_self(), gCountedThread);
}
inline long Allocations() {
    if (!gCounting.load(std::memory_order_acquire))
        CountThisThread();
    return gAllocations.load(std::memory_order_relaxed);
}
inline long Releases() {
    if (!gCounting.load(std::memory_order_acquire))
        CountThisThread();
    return gReleases.load(std::memory_order_relaxed);
}
inline void NoteAllocation() {
    if (Counted())
        gAllocations.fetch_add(1, std::memory_order_relaxed);
}
inline void NoteRelease(void* p) {
    if (p && Counted())
        gReleases.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace bench

extern "C" {

void* malloc(std::size_t size) noexcept {
    bench::NoteAllocation();
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) noexcept {
    bench::NoteAllocation();
    return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) noexcept {
    bench::NoteAllocation();
    return __libc_realloc(p, size);
}
void free(void* p) noexcept {
    bench::NoteRelease(p);
    __libc_free(p);
}
void* memalign(std::size_t alignment, std::size_t size) noexcept {
    bench::NoteAllocation();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
    bench::NoteAllocation();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept {
    bench::NoteAllocation();
    void* p = __libc_memalign(alignment, size);
    if (!p)
        return ENOMEM;
    *out = p;
    return 0;
}

}  // extern "C"
