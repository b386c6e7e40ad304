#include "platform/audio/Haptics.h"

#include <utility>

namespace engine {
namespace {

class RecordingHapticsBackend final : public HapticsBackend {
  public:
    void Impact(HapticStrength strength) override { impacts.push_back(strength); }
    std::vector<HapticStrength> impacts;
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

const std::vector<HapticStrength>& Haptics::RecordedImpacts() {
    return State().recorder.impacts;
}

void Haptics::ClearRecordedImpacts() {
    State().recorder.impacts.clear();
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
