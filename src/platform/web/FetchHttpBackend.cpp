/*
 * Sends HTTP requests through the browser, one heap-allocated Transfer for each. Send() fills a
 * Transfer and starts it, and Finish() builds the response and frees it once the browser is done.
 * Shutdown() answers the requests still open without waiting for the browser. Once a Transfer
 * exists, its completion runs through Report(), whose reported flag keeps a late ending from
 * calling it again.
 */
#include "platform/web/FetchHttpBackend.h"

#include <emscripten/fetch.h>

#include <cstring>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace engine {

struct FetchHttpBackend::Impl {
    // One request; it lives until the browser ends its transfer, even after a Shutdown reported it.
    struct Transfer {
        // Weak, so a transfer that ends after the backend is gone finds no owner and touches no
        // inFlight set.
        std::weak_ptr<Impl> owner;
        HttpRequest request;
        Completion done;
        std::vector<std::string> headerText;
        std::vector<const char*> headers;  // name, value, ..., null: what emscripten_fetch reads
        bool reported = false;
    };

    // Transfers not yet reported. The set does not own them: Finish() deletes them, or Send() when
    // the start fails.
    std::unordered_set<Transfer*> inFlight;
    bool stopped = false;

    static void Report(Transfer& transfer, HttpResponse response) {
        if (transfer.reported)
            return;
        // Marked and taken out of inFlight before the completion runs, so a completion that calls
        // Shutdown() does not get a second report.
        transfer.reported = true;
        if (std::shared_ptr<Impl> owner = transfer.owner.lock())
            owner->inFlight.erase(&transfer);
        // Moved to a local, so the completion is gone when this returns, though the transfer may
        // live on until the browser ends it.
        Completion done = std::move(transfer.done);
        done(std::move(response));
    }

    static void Finish(emscripten_fetch_t* fetch) {
        auto* transfer = static_cast<Transfer*>(fetch->userData);
        HttpResponse response;
        const auto bytes = static_cast<std::size_t>(fetch->numBytes);
        // 0: no answer at all; 65535: closed in flight (never done here).
        const bool answered = fetch->status >= 100 && fetch->status < 1000;
        if (!answered) {
            response = HttpResponse::Failure("no answer from " + transfer->request.url +
                                             " (refused, timed out, or not allowed to this page)");
        } else if (bytes > transfer->request.maxBodyBytes) {
            response = HttpResponse::Failure("the answer from " + transfer->request.url + " is larger than " +
                                             std::to_string(transfer->request.maxBodyBytes) + " bytes");
        } else {
            // An error status is still an answer: 404 arrives as a response with code 404, not as
            // a Failure.
            response.code = fetch->status;
            response.body.assign(fetch->data ? fetch->data : "", fetch->data ? bytes : 0);
        }
        Report(*transfer, std::move(response));
        // Closing a transfer that the browser did not mark done (a time-out) calls onerror again.
        fetch->__attributes.onsuccess = nullptr;
        fetch->__attributes.onerror = nullptr;
        // Closed before the delete, because the fetch still points at the transfer through
        // userData.
        emscripten_fetch_close(fetch);
        delete transfer;
    }

    // Both end a transfer: an answer other than 2xx arrives as an error with its status.
    static void OnEnd(emscripten_fetch_t* fetch) { Finish(fetch); }
};

FetchHttpBackend::FetchHttpBackend() : impl_(std::make_shared<Impl>()) {}

FetchHttpBackend::~FetchHttpBackend() {
    Shutdown();
}

void FetchHttpBackend::Send(HttpRequest request, Completion done) {
    // Shutdown() is final: later requests fail at once, with the completion called inside Send().
    if (impl_->stopped) {
        done(HttpResponse::Failure("the page's requests are stopped"));
        return;
    }
    auto* transfer = new Impl::Transfer{impl_, std::move(request), std::move(done), {}, {}, false};
    const HttpRequest& r = transfer->request;
    for (const auto& [name, value] : r.headers) {
        transfer->headerText.push_back(name);
        transfer->headerText.push_back(value);
    }
    if (r.method == HttpRequest::Method::Post) {
        transfer->headerText.push_back("Content-Type");
        transfer->headerText.push_back(r.contentType);
    }
    // Pointers are taken only once headerText is complete; a later push_back could move the
    // strings and leave them dangling.
    for (const std::string& text : transfer->headerText)
        transfer->headers.push_back(text.c_str());
    transfer->headers.push_back(nullptr);

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, r.method == HttpRequest::Method::Post ? "POST" : "GET");
    // Straight to the network: no copy kept in the page's IndexedDB.
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_REPLACE;
    // Seconds to milliseconds: 2.5 becomes 2500.
    attr.timeoutMSecs = static_cast<unsigned long>(r.totalTimeoutSeconds * 1000.0);
    attr.requestHeaders = transfer->headers.data();
    if (r.method == HttpRequest::Method::Post) {
        // Points into the transfer's own copy of the request, since the body must stay valid until
        // the transfer ends.
        attr.requestData = r.body.data();
        attr.requestDataSize = r.body.size();
    }
    attr.userData = transfer;
    attr.onsuccess = Impl::OnEnd;
    attr.onerror = Impl::OnEnd;
    impl_->inFlight.insert(transfer);
    if (!emscripten_fetch(&attr, r.url.c_str())) {
        // Without a fetch there is no callback left to free the transfer, so it is reported and
        // deleted here.
        Impl::Report(*transfer, HttpResponse::Failure("the page could not start a request to " + r.url));
        delete transfer;
    }
}

void FetchHttpBackend::Shutdown() {
    impl_->stopped = true;
    // A copy, because Report() erases from inFlight while the loop runs. The destructor's call
    // after an earlier Shutdown() finds the set empty.
    std::vector<Impl::Transfer*> cancelled(impl_->inFlight.begin(), impl_->inFlight.end());
    for (Impl::Transfer* transfer : cancelled)
        Impl::Report(*transfer, HttpResponse::Failure("cancelled"));
}

std::unique_ptr<HttpBackend> MakePlatformHttpBackend() {
    return std::make_unique<FetchHttpBackend>();
}

}  // namespace engine
