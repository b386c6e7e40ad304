/*
 * Runs coroutines and delayed calls against a clock that SetNow must move before ResumeDue or
 * RunDueInvokes, since both compare stored frames and times with it. Start puts a routine in a
 * slot and runs it at once up to its first suspension, where a Suspend method records the handle
 * to continue and the wait. ResumeDue later continues that handle through Resume, which frees the
 * slot once the routine has finished or been cancelled. Slots are reused, so a handle pairs the
 * slot with a generation. Delayed calls wait in a list of their own.
 */
#include "platform/core/RoutineScheduler.h"

#include <algorithm>
#include <cstring>

namespace engine {
namespace {
RoutineScheduler* gCurrent = nullptr;
}

// Schedulers nest: the new one becomes current and remembers the one it replaced, which the
// destructor puts back.
RoutineScheduler::RoutineScheduler() : previous_(gCurrent) {
    gCurrent = this;
    // Within this room the lists don't allocate during a frame; beyond it they still grow, which
    // moves the slots.
    slots_.reserve(kRoom);
    freeSlots_.reserve(kRoom);
    active_.reserve(kRoom);
    resumeScratch_.reserve(kRoom);
    invokes_.reserve(kInvokeRoom);
    invokeScratch_.reserve(kInvokeRoom);
}

RoutineScheduler::~RoutineScheduler() {
    for (Slot& s : slots_)
        if (s.inUse && s.top)
            s.top.destroy();
    // Only the current scheduler hands back its predecessor; destroying an older one leaves the
    // newer one current.
    if (gCurrent == this)
        gCurrent = previous_;
}

RoutineScheduler* RoutineScheduler::Current() {
    return gCurrent;
}

void RoutineScheduler::SetNow(std::uint64_t frame, double gameTime, double realTime) {
    frame_ = frame;
    gameTime_ = gameTime;
    realTime_ = realTime;
}

void RoutineScheduler::CopyName(char (&dst)[kNameLength], std::string_view name) {
    // With a kNameLength of 48, at most 47 bytes are kept, leaving one for the terminator.
    std::size_t n = std::min(name.size(), kNameLength - 1);
    std::memcpy(dst, name.data(), n);
    dst[n] = '\0';
}

RoutineHandle RoutineScheduler::Start(Behaviour* owner, std::string_view name, Routine routine) {
    if (!routine.valid())
        return {};
    int slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        slot = static_cast<int>(slots_.size());
        slots_.emplace_back();
    }
    Slot& s = slots_[static_cast<std::size_t>(slot)];
    // The slot now owns the coroutine frame; Release or the destructor destroys it.
    s.top = routine.release();
    s.leaf = s.top;
    s.owner = owner;
    CopyName(s.name, name);
    s.wait = Wait::None;
    s.inUse = true;
    s.running = false;
    s.cancelled = false;
    s.finished = false;
    s.order = nextOrder_++;
    s.top.promise().slot = slot;
    active_.push_back(slot);
    // Built before Resume, which may free the slot or move the table under s. If a routine in slot
    // 3, generation 5, ends without suspending, Release raises the generation to 6 and the
    // caller's {3, 5} already reads as not running.
    RoutineHandle handle{slot, s.generation};
    Resume(slot);
    return handle;
}

void RoutineScheduler::Resume(int slot) {
    auto idx = static_cast<std::size_t>(slot);
    slots_[idx].running = true;
    // Cleared first, so the routine becomes due again only if it records a new wait while it runs.
    slots_[idx].wait = Wait::None;
    std::coroutine_handle<> leaf = slots_[idx].leaf;
    leaf.resume();
    // The slot table may have grown while the routine ran.
    Slot& s = slots_[idx];
    s.running = false;
    if (s.finished || s.cancelled)
        Release(slot);
}

void RoutineScheduler::Release(int slot) {
    Slot& s = slots_[static_cast<std::size_t>(slot)];
    if (!s.inUse)
        return;
    // The slot is fully detached before the frame is destroyed, because destructors of the
    // routine's locals may call back into the scheduler. By then the old handle is stale and the
    // slot can be taken again, so nothing after the destroy may touch s.
    auto top = s.top;
    s.top = {};
    s.leaf = {};
    s.inUse = false;
    s.owner = nullptr;
    ++s.generation;
    std::erase(active_, slot);
    freeSlots_.push_back(slot);
    // Destroying the outermost frame destroys the nested routines it awaits.
    if (top)
        top.destroy();
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    if (!IsRunning(handle))
        return;
    Slot& s = slots_[static_cast<std::size_t>(handle.slot)];
    // A running frame can't be destroyed under its own feet, so it is only marked here, and Resume
    // releases it once control comes back.
    if (s.running) {
        s.cancelled = true;  // released when it next suspends
        return;
    }
    Release(handle.slot);
}

void RoutineScheduler::StopByName(const Behaviour* owner, std::string_view name) {
    // Goes by index and rereads the size, since destroying a routine may start another and grow
    // the table.
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        Slot& s = slots_[i];
        if (s.inUse && !s.cancelled && s.owner == owner && name == s.name)
            Stop({static_cast<int>(i), s.generation});
    }
}

void RoutineScheduler::StopAll(const Behaviour* owner) {
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        Slot& s = slots_[i];
        if (s.inUse && !s.cancelled && s.owner == owner)
            Stop({static_cast<int>(i), s.generation});
    }
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    if (handle.slot < 0 || static_cast<std::size_t>(handle.slot) >= slots_.size())
        return false;
    const Slot& s = slots_[static_cast<std::size_t>(handle.slot)];
    // A cancelled or finished routine counts as stopped even while it still holds its slot; the
    // generation rejects handles from earlier uses of that slot.
    return s.inUse && !s.cancelled && !s.finished && s.generation == handle.generation;
}

int RoutineScheduler::RunningCount(const Behaviour* owner, std::string_view name) const {
    int n = 0;
    for (const Slot& s : slots_)
        if (s.inUse && !s.cancelled && !s.finished && s.owner == owner && name == s.name)
            ++n;
    return n;
}

int RoutineScheduler::RunningCount() const {
    int n = 0;
    for (const Slot& s : slots_)
        if (s.inUse && !s.cancelled && !s.finished)
            ++n;
    return n;
}

bool RoutineScheduler::Due(const Slot& s) const {
    // A routine suspended in frame 10 can't continue before frame 11, even after a wait of zero
    // seconds, so a loop of such waits advances once per frame.
    if (!s.inUse || s.running || s.cancelled || s.finished || s.suspendFrame >= frame_)
        return false;
    switch (s.wait) {
        case Wait::Frame:
            return true;
        case Wait::GameTime:
            return gameTime_ >= s.wakeTime;
        case Wait::RealTime:
            return realTime_ >= s.wakeTime;
        case Wait::None:
            return false;
    }
    return false;
}

void RoutineScheduler::ResumeDue() {
    // Iterates over a copy because resumed routines may start or stop others and so change
    // active_. A slot freed and reused during the pass isn't run twice: its new routine suspended
    // in this same frame, which Due refuses.
    resumeScratch_.assign(active_.begin(), active_.end());
    for (int slot : resumeScratch_) {
        const Slot& s = slots_[static_cast<std::size_t>(slot)];
        if (Due(s))
            Resume(slot);
    }
}

void RoutineScheduler::SuspendForFrame(int slot, std::coroutine_handle<> leaf) {
    if (slot < 0)
        return;
    Slot& s = slots_[static_cast<std::size_t>(slot)];
    s.leaf = leaf;
    s.wait = Wait::Frame;
    s.suspendFrame = frame_;
}

void RoutineScheduler::SuspendForGameTime(int slot, std::coroutine_handle<> leaf, float seconds) {
    if (slot < 0)
        return;
    Slot& s = slots_[static_cast<std::size_t>(slot)];
    s.leaf = leaf;
    s.wait = Wait::GameTime;
    // Counts from this frame's game time, so lateness carries over. A 0.5 s wait begun at 2.0 is
    // due at 2.5; if frames fall at 2.4 and 2.6 it resumes at 2.6, and another such wait ends at
    // 3.1.
    s.wakeTime = gameTime_ + static_cast<double>(seconds);
    s.suspendFrame = frame_;
}

void RoutineScheduler::SuspendForRealTime(int slot, std::coroutine_handle<> leaf, float seconds) {
    if (slot < 0)
        return;
    Slot& s = slots_[static_cast<std::size_t>(slot)];
    s.leaf = leaf;
    s.wait = Wait::RealTime;
    s.wakeTime = realTime_ + static_cast<double>(seconds);
    s.suspendFrame = frame_;
}

// Changes only where the routine continues; the wait and its frame stay as they were.
void RoutineScheduler::SetLeaf(int slot, std::coroutine_handle<> leaf) {
    if (slot >= 0)
        slots_[static_cast<std::size_t>(slot)].leaf = leaf;
}

void RoutineScheduler::MarkFinished(int slot) {
    if (slot >= 0)
        slots_[static_cast<std::size_t>(slot)].finished = true;
}

void RoutineScheduler::Invoke(Behaviour* owner, std::string_view name, float delaySeconds,
                              std::function<void()> call) {
    // The name is an array, so it starts empty here and is copied in afterwards.
    PendingInvoke p{owner,  {},           gameTime_ + static_cast<double>(delaySeconds),
                    frame_, nextOrder_++, std::move(call)};
    CopyName(p.name, name);
    invokes_.push_back(std::move(p));
}

void RoutineScheduler::CancelInvoke(const Behaviour* owner, std::string_view name) {
    std::erase_if(invokes_, [&](const PendingInvoke& p) { return p.owner == owner && name == p.name; });
}

void RoutineScheduler::CancelAllInvokes(const Behaviour* owner) {
    std::erase_if(invokes_, [&](const PendingInvoke& p) { return p.owner == owner; });
}

bool RoutineScheduler::IsInvoking(const Behaviour* owner, std::string_view name) const {
    return std::any_of(invokes_.begin(), invokes_.end(),
                       [&](const PendingInvoke& p) { return p.owner == owner && name == p.name; });
}

void RoutineScheduler::RunDueInvokes() {
    // Take the due calls out first: a call may schedule or cancel others.
    invokeScratch_.clear();
    for (auto it = invokes_.begin(); it != invokes_.end();) {
        // A call scheduled in this frame waits for a later one, even with no delay, so a call that
        // schedules itself again can't loop within a frame.
        if (it->scheduledFrame < frame_ && gameTime_ >= it->dueTime) {
            invokeScratch_.push_back(std::move(*it));
            it = invokes_.erase(it);
        } else {
            ++it;
        }
    }
    // Orders are unique, so this order is total and a plain sort (which needs no buffer) keeps it.
    std::sort(invokeScratch_.begin(), invokeScratch_.end(),
              [](const PendingInvoke& a, const PendingInvoke& b) {
                  // Equal due times run in the order they were scheduled: orders 3, 4 and 5 due at
                  // 1.5, 1.2 and 1.5 run as 4, 3, 5.
                  return a.dueTime != b.dueTime ? a.dueTime < b.dueTime : a.order < b.order;
              });
    for (PendingInvoke& p : invokeScratch_)
        p.call();
    invokeScratch_.clear();
}

}  // namespace engine
