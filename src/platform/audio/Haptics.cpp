#include "platform/audio/Haptics.h"

#include <array>
#include <utility>

namespace engine {
namespace {

// Keeps the most recent impacts in a ring of fixed size, so that playing one never reaches the heap.
class RecordingHapticsBackend final : public HapticsBackend {
  public:
    static constexpr std::size_t kKept = 1024;
    void Impact(HapticStrength strength) override {
        ring[(first + count) % kKept] = strength;
        if (count < kKept)
            ++count;
        else
            first = (first + 1) % kKept;
    }
    std::vector<HapticStrength> Impacts() const {
        std::vector<HapticStrength> out;
        out.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            out.push_back(ring[(first + i) % kKept]);
        return out;
    }
    void Clear() { first = count = 0; }

  private:
    std::array<HapticStrength, kKept> ring{};
    std::size_t first = 0;
    std::size_t count = 0;
};

struct ListenerEntry {
    int id;
    Haptics::Listener listener;
    bool removed = false;
};

struct HapticsState {
    RecordingHapticsBackend recorder;
    std::unique_ptr<HapticsBackend> installed;
    std::vector<ListenerEntry> listeners;
    // Listeners added while a Play is calling them wait here, so the vector being walked never reallocates
    // under a running listener.
    std::vector<ListenerEntry> added;
    int playDepth = 0;
    int nextId = 1;
};

HapticsState& State() {
    static HapticsState state;
    return state;
}

// Removed entries are only marked while listeners run (a listener may be removing itself); they are dropped
// here.
void SettleListeners(HapticsState& s) {
    std::erase_if(s.listeners, [](const ListenerEntry& e) { return e.removed; });
    for (ListenerEntry& e : s.added) {
        if (!e.removed)
            s.listeners.push_back(std::move(e));
    }
    s.added.clear();
}

}  // namespace

void Haptics::Play(HapticStrength strength) {
    HapticsState& s = State();
    if (s.installed) {
        s.installed->Impact(strength);
    } else {
        s.recorder.Impact(strength);
    }
    ++s.playDepth;
    for (std::size_t i = 0; i < s.listeners.size(); ++i) {
        if (!s.listeners[i].removed)
            s.listeners[i].listener(strength);
    }
    if (--s.playDepth == 0)
        SettleListeners(s);
}

void Haptics::SetBackend(std::unique_ptr<HapticsBackend> backend) {
    State().installed = std::move(backend);
}

std::vector<HapticStrength> Haptics::RecordedImpacts() {
    return State().recorder.Impacts();
}

void Haptics::ClearRecordedImpacts() {
    State().recorder.Clear();
}

int Haptics::AddListener(Listener listener) {
    HapticsState& s = State();
    const int id = s.nextId++;
    (s.playDepth > 0 ? s.added : s.listeners).push_back({id, std::move(listener)});
    return id;
}

void Haptics::RemoveListener(int id) {
    HapticsState& s = State();
    for (auto* list : {&s.listeners, &s.added}) {
        for (ListenerEntry& e : *list) {
            if (e.id == id)
                e.removed = true;
        }
    }
    if (s.playDepth == 0)
        SettleListeners(s);
}

}  // namespace engine
