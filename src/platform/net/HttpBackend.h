// What a platform provides to carry web requests (libcurl on the desktop, the page's fetch in the browser).
// The Http facade calls Send on the main thread; the backend may finish on any thread, and the facade moves
// the outcome to the main thread.
#pragma once

#include <functional>
#include <memory>

#include "platform/net/HttpRequest.h"

namespace engine {

class HttpBackend {
  public:
    using Completion = std::function<void(HttpResponse)>;

    virtual ~HttpBackend() = default;

    // Starts the request without waiting for it; `done` is called exactly once, from any thread, also when
    // the request is cancelled by Shutdown. The request has passed IsSendable.
    virtual void Send(HttpRequest request, Completion done) = 0;

    // Cancels every request in flight (each reports a network error) and returns once the backend has
    // stopped; later sends fail at once. Never waits for a request's time-out.
    virtual void Shutdown() = 0;
};

// The build's own backend, made at the first request when no other was installed: libcurl on a worker thread
// (CurlHttpBackend.cpp), the page's fetch in the browser build (web/FetchHttpBackend.cpp).
std::unique_ptr<HttpBackend> MakePlatformHttpBackend();

}  // namespace engine
