// Web requests for the game: Send starts a request on the installed backend and returns at once; the outcome
// reaches the main thread through the main-thread dispatcher, so no frame ever waits on the network. A
// routine waits for a request with `while (!op->isDone()) co_await NextFrame();`, or a caller passes a
// completion that runs on the main thread.
//
// The backend is the build's own (libcurl on a worker thread; the page's fetch in the browser) unless another
// one is installed. Main thread only.
#pragma once

#include <functional>
#include <memory>

#include "platform/net/HttpBackend.h"
#include "platform/net/HttpRequest.h"

namespace engine {

// A request in flight; done once its outcome has been handed to the main thread.
class HttpOperation {
  public:
    bool isDone() const { return done_; }
    // Meaningful once done.
    const HttpResponse& response() const { return response_; }

  private:
    friend class Http;
    void Complete(HttpResponse response);

    bool done_ = false;
    HttpResponse response_;
    std::function<void(const HttpResponse&)> onDone_;
};

class Http {
  public:
    using OnDone = std::function<void(const HttpResponse&)>;

    // A request that IsSendable refuses fails like any other, on the main thread, without being sent.
    static std::shared_ptr<HttpOperation> Send(HttpRequest request, OnDone onDone = nullptr);
    // Any thread: the request goes to the backend at once and `done` runs on the thread the backend
    // finishes on (its worker thread on the desktop), never through the main thread: for work that must
    // leave the main thread's frames alone (the ad networks). A refused request fails at once, on the
    // caller's thread.
    static void SendOffMainThread(HttpRequest request, HttpBackend::Completion done);

    // Replaces the backend (the old one is shut down first); nullptr goes back to the default one.
    static void SetBackend(std::unique_ptr<HttpBackend> backend);

    // Cancels every request in flight without waiting for their time-outs and stops the backend's threads.
    // The cancelled operations complete as network errors at the next drain of the dispatcher. A later Send
    // starts a fresh backend.
    static void Shutdown();
};

}  // namespace engine
