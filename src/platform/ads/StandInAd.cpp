/*
 * Runs one ad through a compare-and-swap state machine: idle, loading, loaded, showing, then idle
 * again, with disposed as the end state. Load sends the request, Finish or Fail settles it on the
 * report thread, and Show hands the creative to the presenter, whose callbacks come back through
 * Post or Closed. Each step first claims its state change and does nothing if it loses, which is
 * how late answers and repeated calls drop out. Handlers run holding gate_, which Dispose also
 * takes. Callbacks capture a shared pointer to the ad, so it outlives the work it has started.
 */
#include "platform/ads/StandInAd.h"

#include <nlohmann/json.hpp>

#include "platform/ads/AdEvents.h"
#include "platform/ads/AdNetworks.h"
#include "platform/ads/AdPresenter.h"
#include "platform/ads/AdReportThread.h"
#include "platform/core/MainThread.h"
#include "platform/core/MainThreadDispatcher.h"
#include "platform/net/Http.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/ServicePaths.h"
#include "platform/net/ServicesConfig.h"

namespace engine {
namespace {

constexpr std::size_t kMaxErrorLength = 200;

// Shifts each character by the distance from 'A' to 'a', so it holds only for names made wholly of
// capital letters; a digit or small letter would turn into another character.
std::string Lowercase(AdNetwork network) {
    std::string name = ToString(network);
    for (char& c : name)
        c = static_cast<char>(c - 'A' + 'a');
    return name;
}

// Every byte but the unreserved ones is percent-encoded: a unit from the settings cannot add a parameter or
// a path.
std::string PercentEncoded(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        // The unsigned copy keeps bytes of 0x80 and above from becoming negative indexes into
        // kHex. As an example, '/' is 0x2F, so its halves 2 and 15 give "%2F".
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        }
    }
    return out;
}

// The server's {"error": ...} text, on one line and cut short; empty when it has none.
std::string ServerError(const std::string& body) {
    // With exceptions turned off, a body that is not JSON comes back as a discarded value and not
    // as a throw, so an HTML error page simply yields no text.
    const auto json = nlohmann::json::parse(body, nullptr, false);
    if (json.is_discarded() || !json.is_object() || !json.contains("error") || !json["error"].is_string())
        return {};
    std::string error = json["error"].get<std::string>();
    if (error.size() > kMaxErrorLength)
        error.resize(kMaxErrorLength);
    // Line breaks, tabs and other control characters become spaces, one for one, so the length
    // stays within the limit set above.
    for (char& c : error) {
        if (static_cast<unsigned char>(c) < 0x20)
            c = ' ';
    }
    return error;
}

void Report(AdNetwork network, AdKind kind, AdEvent::Action action, std::string error = {}) {
    AdEvent event;
    event.network = network;
    event.kind = kind;
    event.action = action;
    event.error = std::move(error);
    AdEvents::Report(std::move(event));
}

}  // namespace

// The constructor is private, so std::make_shared cannot reach it. The ad must be owned by a
// shared_ptr from the start, because Load, Show, Post and Dispose call shared_from_this.
std::shared_ptr<StandInAd> StandInAd::Make(AdNetwork network, AdKind kind, std::string unit,
                                           Reports reports) {
    return std::shared_ptr<StandInAd>(new StandInAd(network, kind, std::move(unit), std::move(reports)));
}

StandInAd::StandInAd(AdNetwork network, AdKind kind, std::string unit, Reports reports)
    : network_(network),
      kind_(kind),
      unit_(std::move(unit)),
      reports_(std::move(reports)),
      thread_(AdNetworks::ReportThread(network)) {}

bool StandInAd::IsLoaded() const {
    return state_.load() == State::loaded;
}

bool StandInAd::IsIdle() const {
    return state_.load() == State::idle;
}

bool StandInAd::IsDisposed() const {
    return state_.load() == State::disposed;
}

// The swap from idle lets just one of several simultaneous calls start a load; the others return
// without an event or a report.
void StandInAd::Load(Headers headers, std::string unavailable) {
    State expected = State::idle;
    if (!state_.compare_exchange_strong(expected, State::loading))
        return;
    Report(network_, kind_, AdEvent::Action::request);
    auto self = shared_from_this();
    if (!unavailable.empty()) {
        // Posted and not called directly, so the failed handler runs on the report thread as for
        // other failures, and not inside the caller's Load.
        thread_->Post([self, unavailable = std::move(unavailable)] { self->Fail(unavailable); });
        return;
    }
    Send(std::move(headers));
}

void StandInAd::Send(Headers headers) {
    auto self = shared_from_this();
    // A copy of the settings, so the checks and the address built below all use the same values.
    const ServicesConfig config = ServicesConfig::CurrentCopy();
    if (!config.enabled || config.adServerHost.empty()) {
        thread_->Post([self] { self->Fail("no ad server is configured"); });
        return;
    }
    // The address has the form host, ads path, "/network/kind?unit=...", with the network in small
    // letters and only the unit percent-encoded.
    HttpRequest request =
        config.Get(config.adServerHost + std::string(ServicePaths::kAds) + "/" + Lowercase(network_) + "/" +
                   ToString(kind_) + "?unit=" + PercentEncoded(unit_));
    request.headers = std::move(headers);
    // Sent and answered away from the main thread, as a real network's loads are: a load landing in the
    // middle of play costs the game's frame nothing.
    Http::SendOffMainThread(std::move(request), [self](HttpResponse response) {
        // The answer hops to the report thread before it touches the ad, so Finish and Fail both
        // run there.
        self->thread_->Post([self, response = std::move(response)] { self->Finish(response); });
    });
}

// Sorts the answer into one error text or a parsed creative; an empty error is what marks success
// from here on. A 503 with the body {"error":"busy"} becomes "the ad server answered 503: busy",
// and without a readable reason the text ends after the code.
void StandInAd::Finish(const HttpResponse& response) {
    std::string error;
    AdCreative creative;
    if (response.networkError) {
        error = response.error;
    } else if (response.code == 204) {
        error = "No fill";
    } else if (response.code != 200) {
        const std::string reason = ServerError(response.body);
        error =
            "the ad server answered " + std::to_string(response.code) + (reason.empty() ? "" : ": " + reason);
    } else {
        AdCreative::Parse(response.body, network_, kind_, creative, error);
    }
    if (!error.empty()) {
        Fail(error);
        return;
    }
    std::lock_guard lock(gate_);
    // Stored before the swap to loaded, so a thread that sees loaded also sees the complete
    // creative. If the ad was disposed meanwhile, the swap fails and nothing is reported.
    creative_ = std::move(creative);
    State expected = State::loading;
    if (!state_.compare_exchange_strong(expected, State::loaded))
        return;
    Report(network_, kind_, AdEvent::Action::loaded);
    if (reports_.loaded)
        reports_.loaded();
}

// The state returns to idle before the handler runs, so the handler may call Load again at once.
// After Dispose the swap fails and the error is dropped.
void StandInAd::Fail(const std::string& error) {
    std::lock_guard lock(gate_);
    State expected = State::loading;
    if (!state_.compare_exchange_strong(expected, State::idle))
        return;
    Report(network_, kind_, AdEvent::Action::failed, error);
    if (reports_.failed)
        reports_.failed(error);
}

// Only the caller that moves loaded to showing goes on, so one loaded ad cannot be shown twice.
// For a banner, true means the show was accepted; the strip itself may still be waiting for the
// main thread.
bool StandInAd::Show(bool top) {
    State expected = State::loaded;
    if (!state_.compare_exchange_strong(expected, State::showing))
        return false;
    AdEvent event;
    event.network = network_;
    event.kind = kind_;
    event.action = AdEvent::Action::show;
    event.rotation = AdEvents::TakeShowRotation();
    AdEvents::Report(std::move(event));
    auto self = shared_from_this();
    if (kind_ == AdKind::banner) {
        auto show = [self, top] {
            // Dispose may have run while this waited in the main thread's queue; without the check
            // a strip would appear that nobody removes.
            if (self->IsDisposed())
                return;
            self->banner_ = AdPresenter::ShowBanner(self->creative_, top, [self] {
                self->Post([](const Reports& r) {
                    if (r.clicked)
                        r.clicked();
                });
            });
            self->Post([](const Reports& r) {
                if (r.opened)
                    r.opened();
            });
        };
        if (MainThread::IsCurrent())
            show();
        else
            MainThreadDispatcher::Instance().Enqueue(std::move(show));
        return true;
    }
    AdPresenter::Handlers handlers;
    // These handlers hold the ad alive while the presenter keeps them, even if its owner has let
    // go.
    handlers.opened = [self] {
        self->Post([](const Reports& r) {
            if (r.opened)
                r.opened();
        });
    };
    // Waits for the same reportDelay as the report in Closed, so the completion is not held back
    // longer than the close.
    handlers.completed = [self] {
        self->Post(
            [](const Reports& r) {
                if (r.completed)
                    r.completed();
            },
            self->creative_.reportDelay);
    };
    handlers.clicked = [self] {
        self->Post([](const Reports& r) {
            if (r.clicked)
                r.clicked();
        });
    };
    handlers.closed = [self](bool completed) { self->Closed(completed); };
    AdPresenter::Present(creative_, std::move(handlers));
    return true;
}

// Frees the ad for another Load at once, while the closed handler hears of it only after the
// delay. If Dispose came first, the swap fails and neither the event nor the report is sent.
void StandInAd::Closed(bool completed) {
    State expected = State::showing;
    // Shown once: it may load another ad now.
    if (!state_.compare_exchange_strong(expected, State::idle))
        return;
    AdEvent event;
    event.network = network_;
    event.kind = kind_;
    event.action = AdEvent::Action::close;
    event.early = !completed;
    AdEvents::Report(std::move(event));
    Post(
        [completed](const Reports& r) {
            if (r.closed)
                r.closed(completed);
        },
        creative_.reportDelay);
}

void StandInAd::Post(std::function<void(const Reports&)> report, double delay) {
    auto self = shared_from_this();
    thread_->Post(
        [self, report = std::move(report)] {
            // Disposal is checked when the report runs, not when it is queued, and the lock is
            // held through the handler. Dispose on another thread therefore waits for a running
            // handler, while the recursive mutex lets a handler call Dispose itself.
            std::lock_guard lock(self->gate_);
            if (!self->IsDisposed())
                report(self->reports_);
        },
        delay);
}

void StandInAd::Dispose() {
    State previous;
    {
        // The lock covers only the state change and is released before the presenter or the main
        // thread's queue is used. Once disposed is set, every later swap fails, since none of them
        // expects that state.
        std::lock_guard lock(gate_);
        previous = state_.exchange(State::disposed);
    }
    // Only a banner on show needs taking down here. A repeated Dispose ends here too, so the strip
    // is removed and its close event sent once.
    if (previous == State::disposed || kind_ != AdKind::banner || previous != State::showing)
        return;
    auto self = shared_from_this();
    // Reads banner_ when it runs, not when Dispose is called, because a show already under way on
    // the main thread may still be setting it. Both run on the main thread, so the handle needs no
    // lock.
    auto remove = [self] {
        AdPresenter::RemoveBanner(self->banner_);
        self->banner_ = 0;
        AdEvent event;
        event.network = self->network_;
        event.kind = self->kind_;
        event.action = AdEvent::Action::close;
        AdEvents::Report(std::move(event));
    };
    if (MainThread::IsCurrent())
        remove();
    else
        MainThreadDispatcher::Instance().Enqueue(std::move(remove));
}

}  // namespace engine
