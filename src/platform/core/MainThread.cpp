/*
 * Keeps the main thread's id in one atomic; the id that belongs to no thread means unclaimed, and
 * then every thread counts as the main one.
 */
#include "platform/core/MainThread.h"

#include <atomic>
#include <thread>

namespace engine::MainThread {
namespace {

std::atomic<std::thread::id>& Claimed() {
    static std::atomic<std::thread::id> id{};
    return id;
}

}  // namespace

void Claim() {
    Claimed().store(std::this_thread::get_id(), std::memory_order_release);
}

bool IsCurrent() {
    const std::thread::id id = Claimed().load(std::memory_order_acquire);
    return id == std::thread::id() || id == std::this_thread::get_id();
}

}  // namespace engine::MainThread
