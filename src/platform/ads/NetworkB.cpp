/*
 * Translates the reports of two StandInAd slots, one rewarded and one interstitial, into network
 * B's text messages. The Sdk calls work on one process-wide State; each report goes through Send,
 * which looks up the receiver's name in that State and then its function in a separate registry
 * filled by MessageReceiver. Each of the two has its own mutex, and Send releases the first before
 * taking the second. Ads are loaded, shown and disposed of outside the State lock, because their
 * reports need it.
 */
#include "platform/ads/NetworkB.h"

#include <map>
#include <memory>
#include <mutex>

#include "platform/ads/StandInAd.h"
#include "platform/core/Log.h"
#include "platform/net/ServicePaths.h"

namespace engine::networkb {
namespace {

struct Receivers {
    std::mutex mutex;
    std::map<std::string, std::function<void(const std::string&)>, std::less<>> byName;
};

Receivers& TheReceivers() {
    static Receivers receivers;
    return receivers;
}

struct State {
    std::mutex mutex;
    bool initialized = false;
    std::string sdkKey;
    std::string receiver;
    std::shared_ptr<StandInAd> rewarded;
    std::shared_ptr<StandInAd> interstitial;
};

State& TheState() {
    static State state;
    return state;
}

// Hands `message` to the receiver named at the time it is sent (on the report thread).
void Send(const std::string& message) {
    // The name is copied so that the State lock is free again when the receiver runs, which may
    // then call the Sdk. As it is read for each message, a change of receiver also applies to ads
    // already loading or showing.
    std::string name;
    {
        State& s = TheState();
        std::lock_guard lock(s.mutex);
        name = s.receiver;
    }
    Receivers& r = TheReceivers();
    std::lock_guard lock(r.mutex);
    const auto found = r.byName.find(name);
    if (found == r.byName.end()) {
        Log::Error("[NetworkB] no scene object named '" + name + "' takes the message " + message);
        return;
    }
    // Called with the registry locked, so a MessageReceiver's destructor on another thread waits
    // for the message to be handled. The mutex is not recursive: a receiver must not create or
    // destroy a MessageReceiver from within this call.
    found->second(message);
}

// `self` is the ad these reports are for, to read the verdict of the network's check.
StandInAd::Reports RewardedReports(const std::shared_ptr<std::weak_ptr<StandInAd>>& self) {
    StandInAd::Reports reports;
    reports.loaded = [] { Send("LOADEDREWARDED"); };
    reports.failed = [](const std::string&) { Send("LOADREWARDEDFAILED"); };
    reports.opened = [] {
        Send("DISPLAYEDREWARDED");
        Send("VIDEOBEGAN");
    };
    reports.completed = [self] {
        Send("VIDEOSTOPPED");
        const auto ad = self->lock();
        // If the ad is already gone there is no verdict to read, and the game is told of a
        // timeout, not of a reward.
        switch (ad ? ad->creative().verdict : AdCreative::Verdict::timeout) {
            case AdCreative::Verdict::approved:
                Send("REWARDAPPROVEDINFO|1|coins");
                Send("REWARDAPPROVED");
                break;
            case AdCreative::Verdict::rejected:
                Send("REWARDREJECTED");
                break;
            case AdCreative::Verdict::timeout:
                Send("REWARDTIMEOUT");
                break;
        }
    };
    reports.clicked = [] { Send("CLICKED"); };
    reports.closed = [](bool completed) {
        // A video played to its end has sent "VIDEOSTOPPED" from the completed report, so it is
        // sent here only for an early close. "HIDDENREWARDED" comes last in both cases.
        if (!completed) {
            Send("VIDEOSTOPPED");
            Send("USERCLOSEDEARLY");
        }
        Send("HIDDENREWARDED");
    };
    return reports;
}

StandInAd::Reports InterstitialReports() {
    StandInAd::Reports reports;
    reports.loaded = [] { Send("LOADEDINTER"); };
    reports.failed = [](const std::string&) { Send("LOADINTERFAILED"); };
    reports.opened = [] { Send("DISPLAYEDINTER"); };
    reports.clicked = [] { Send("CLICKED"); };
    reports.closed = [](bool) { Send("HIDDENINTER"); };
    return reports;
}

// Loads `slot` anew unless its ad is loading, waiting or showing.
void Load(AdKind kind, std::shared_ptr<StandInAd> State::*slot) {
    // `slot` is a pointer to a member of State, so one function serves both the rewarded video and
    // the interstitial.
    State& s = TheState();
    std::shared_ptr<StandInAd> ad;
    StandInAd::Headers headers;
    std::string unavailable;
    {
        std::lock_guard lock(s.mutex);
        std::shared_ptr<StandInAd>& current = s.*slot;
        // The test and the replacement below share one lock, so the slot cannot be changed by
        // another thread between them.
        if (current && !current->IsIdle())
            return;
        if (!s.initialized)
            unavailable = "network B's SDK is not initialised";
        // The key is copied into this load's headers: a key set later applies from the next load
        // on.
        headers.emplace_back(std::string(ServicePaths::kAdsSdkKeyHeader), s.sdkKey);
        auto self = std::make_shared<std::weak_ptr<StandInAd>>();
        current = StandInAd::Make(AdNetwork::B, kind, "default",
                                  kind == AdKind::rewarded ? RewardedReports(self) : InterstitialReports());
        *self = current;
        ad = current;
    }
    ad->Load(std::move(headers), std::move(unavailable));
}

std::shared_ptr<StandInAd> Current(std::shared_ptr<StandInAd> State::*slot) {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    // Returns a shared copy, so the caller can use the ad without the lock even if Reset empties
    // the slot meanwhile.
    return s.*slot;
}

}  // namespace

void Sdk::InitializeSdk() {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    s.initialized = true;
}

void Sdk::SetSdkKey(const std::string& key) {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    s.sdkKey = key;
}

void Sdk::SetEventReceiver(const std::string& objectName) {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    s.receiver = objectName;
}

void Sdk::LoadRewardedVideo() {
    Load(AdKind::rewarded, &State::rewarded);
}

void Sdk::PreloadInterstitial() {
    Load(AdKind::interstitial, &State::interstitial);
}

bool Sdk::HasPreloadedInterstitial() {
    const auto ad = Current(&State::interstitial);
    return ad && ad->IsLoaded();
}

void Sdk::ShowPreloadedInterstitial() {
    if (const auto ad = Current(&State::interstitial))
        ad->Show();
}

bool Sdk::IsRewardedVideoPreloaded() {
    const auto ad = Current(&State::rewarded);
    return ad && ad->IsLoaded();
}

void Sdk::ShowRewardedVideo() {
    if (const auto ad = Current(&State::rewarded))
        ad->Show();
}

void Sdk::Reset() {
    std::shared_ptr<StandInAd> rewarded, interstitial;
    {
        State& s = TheState();
        std::lock_guard lock(s.mutex);
        // The ads are moved out under the lock but disposed of after it, since a report still
        // running may be waiting for this mutex in Send. Registered receivers stay registered;
        // only the chosen name is cleared.
        rewarded = std::move(s.rewarded);
        interstitial = std::move(s.interstitial);
        s.initialized = false;
        s.sdkKey.clear();
        s.receiver.clear();
    }
    if (rewarded)
        rewarded->Dispose();
    if (interstitial)
        interstitial->Dispose();
}

MessageReceiver::MessageReceiver(std::string objectName, std::function<void(const std::string&)> onMessage)
    : name_(std::move(objectName)) {
    Receivers& r = TheReceivers();
    std::lock_guard lock(r.mutex);
    r.byName[name_] = std::move(onMessage);
}

MessageReceiver::~MessageReceiver() {
    Receivers& r = TheReceivers();
    std::lock_guard lock(r.mutex);
    r.byName.erase(name_);
}

}  // namespace engine::networkb
