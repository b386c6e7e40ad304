// Multicast event hook. Handlers run in subscription order. A handler is identified by (object, member
// function) or by an owner pointer for free callables, so it can be removed the way it was added. Removing
// handlers during a raise is safe: a removed handler that has not run yet is skipped; handlers added during a
// raise run from the next raise on.
#pragma once

#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

template <class... Args>
class Event {
  public:
    // Hooks are made with their owners, when a scene or pool is built; room for their usual handlers is made
    // then, so that subscribing in play (a car's park hook, a train waking up) does not allocate.
    static constexpr std::size_t kReservedHandlers = 32;
    Event() { entries_.reserve(kReservedHandlers); }

    template <class T>
    void Add(T* object, void (T::*method)(Args...)) {
        Entry e;
        e.owner = object;
        e.SetKey(method);
        e.thunk = [](const Entry& self, Args... args) {
            void (T::*m)(Args...);
            std::memcpy(&m, self.key, sizeof(m));
            (static_cast<T*>(const_cast<void*>(self.owner))->*m)(args...);
        };
        entries_.push_back(std::move(e));
    }
    template <class T>
    void Remove(T* object, void (T::*method)(Args...)) {
        Entry probe;
        probe.SetKey(method);
        for (Entry& e : entries_) {
            if (e.live && !e.fn && e.owner == object && e.SameKey(probe)) {
                Kill(e);
                break;
            }
        }
    }
    // A free callable, removed with RemoveAll(owner).
    void Add(const void* owner, std::function<void(Args...)> fn) {
        Entry e;
        e.owner = owner;
        e.fn = std::make_unique<std::function<void(Args...)>>(std::move(fn));
        entries_.push_back(std::move(e));
    }
    void RemoveAll(const void* owner) {
        for (Entry& e : entries_)
            if (e.live && e.owner == owner)
                Kill(e);
    }
    void Clear() {
        for (Entry& e : entries_)
            Kill(e);
    }

    void Invoke(Args... args) {
        ++raising_;
        const std::size_t count = entries_.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (!entries_[i].live)
                continue;
            // Entries are not removed during a raise, but a handler may add some and move the list: take what
            // the call needs first (the callable itself lives on the heap and does not move).
            if (entries_[i].fn) {
                std::function<void(Args...)>* fn = entries_[i].fn.get();
                (*fn)(args...);
            } else {
                Entry copy;
                copy.owner = entries_[i].owner;
                std::memcpy(copy.key, entries_[i].key, sizeof(copy.key));
                entries_[i].thunk(copy, args...);
            }
        }
        if (--raising_ == 0 && dead_ > 0)
            Compact();
    }
    void operator()(Args... args) { Invoke(args...); }

    std::size_t Count() const {
        std::size_t n = 0;
        for (const Entry& e : entries_)
            n += e.live ? 1 : 0;
        return n;
    }

  private:
    struct Entry {
        const void* owner = nullptr;
        alignas(void*) unsigned char key[2 * sizeof(void*)] = {};
        void (*thunk)(const Entry&, Args...) = nullptr;
        std::unique_ptr<std::function<void(Args...)>> fn;
        bool live = true;

        template <class M>
        void SetKey(M method) {
            static_assert(sizeof(M) <= sizeof(key));
            std::memcpy(key, &method, sizeof(M));
        }
        bool SameKey(const Entry& o) const { return std::memcmp(key, o.key, sizeof(key)) == 0; }
    };

    void Kill(Entry& e) {
        if (!e.live)
            return;
        e.live = false;
        ++dead_;
        if (raising_ == 0)
            Compact();
    }
    void Compact() {
        std::erase_if(entries_, [](const Entry& e) { return !e.live; });
        dead_ = 0;
    }

    std::vector<Entry> entries_;
    int raising_ = 0;
    int dead_ = 0;
};

}  // namespace engine
