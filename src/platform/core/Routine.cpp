/*
 * Supplies the memory for routine frames and the hand-over of control between a routine, the
 * routine it awaits and the scheduler. A wait parks the frame under its slot number in the current
 * scheduler; awaiting another routine passes that slot down to it and makes it the slot's leaf.
 * When the inner one ends, its final awaiter makes the parent the leaf again and resumes it.
 */
#include "platform/core/Routine.h"

#include <cstdlib>
#include <new>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/RoutineScheduler.h"

namespace engine {
namespace {

// Frames are recycled by size class (64-byte steps); the lists keep what they hold for the program's life.
// The pool is made with a few frames of every class a routine of the game needs (up to 1 KB) and room in
// every list, so that routines started in play find a frame waiting.
constexpr std::size_t kClassBytes = 64;
// Class n holds blocks of n * 64 bytes, so the largest pooled block is 63 * 64 = 4032 bytes; class
// 0 stays empty because sizes round up.
constexpr std::size_t kClasses = 64;
constexpr std::size_t kStockedClasses = 16;
constexpr std::size_t kStockedFrames = 12;
constexpr std::size_t kListRoom = 64;

struct FramePool {
    std::vector<void*> free[kClasses];
    FramePool() {
        for (std::size_t cls = 0; cls < kClasses; ++cls)
            free[cls].reserve(kListRoom);
        for (std::size_t cls = 1; cls <= kStockedClasses; ++cls)
            for (std::size_t i = 0; i < kStockedFrames; ++i)
                if (void* p = std::malloc(cls * kClassBytes))
                    free[cls].push_back(p);
    }
    ~FramePool() {
        for (auto& list : free)
            for (void* p : list)
                std::free(p);
    }
};

FramePool& Pool() {
    static FramePool pool;
    return pool;
}

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    // A 100-byte frame gives (100 + 63) / 64 = 2, a 128-byte block. operator delete must round the
    // same way, or a block could land in a list that promises more room than it has.
    std::size_t cls = (size + kClassBytes - 1) / kClassBytes;
    if (cls < kClasses) {
        auto& list = Pool().free[cls];
        if (!list.empty()) {
            void* p = list.back();
            list.pop_back();
            return p;
        }
        void* p = std::malloc(cls * kClassBytes);
        if (!p)
            throw std::bad_alloc();
        return p;
    }
    void* p = std::malloc(size);
    if (!p)
        throw std::bad_alloc();
    return p;
}

void Routine::promise_type::operator delete(void* p, std::size_t size) {
    std::size_t cls = (size + kClassBytes - 1) / kClassBytes;
    if (cls < kClasses) {
        Pool().free[cls].push_back(p);
        return;
    }
    std::free(p);
}

void Routine::promise_type::unhandled_exception() {
    Log::Error("routine ended by an exception");
}

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    // A routine ended by an exception also comes through here, so an awaiting parent still
    // continues. Returning the parent's handle resumes it without deepening the call stack.
    promise_type& p = h.promise();
    if (p.parent) {
        if (auto* s = RoutineScheduler::Current())
            s->SetLeaf(p.slot, p.parent);
        return p.parent;
    }
    if (auto* s = RoutineScheduler::Current())
        s->MarkFinished(p.slot);
    return std::noop_coroutine();
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (handle_)
            handle_.destroy();
        handle_ = o.handle_;
        o.handle_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (handle_)
        handle_.destroy();
}

std::coroutine_handle<> Routine::await_suspend(std::coroutine_handle<promise_type> parent) {
    promise_type& child = handle_.promise();
    // Waits inside the child park under the same slot, so one slot serves the whole chain however
    // deep the nesting goes.
    child.slot = parent.promise().slot;
    child.parent = parent;
    if (auto* s = RoutineScheduler::Current())
        s->SetLeaf(child.slot, handle_);
    return handle_;
}

void NextFrame::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    if (auto* s = RoutineScheduler::Current())
        s->SuspendForFrame(h.promise().slot, h);
}

void WaitForSeconds::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    if (auto* s = RoutineScheduler::Current())
        s->SuspendForGameTime(h.promise().slot, h, seconds);
}

void WaitForSecondsRealtime::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    if (auto* s = RoutineScheduler::Current())
        s->SuspendForRealTime(h.promise().slot, h, seconds);
}

}  // namespace engine
