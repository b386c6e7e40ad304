// What a platform provides to carry web requests (libcurl on the desktop; a browser's fetch later). The Http
// facade calls Send on the main thread; the backend may finish on any thread, and the facade moves the
// outcome to the main thread.
#pragma once

#include <functional>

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

}  // namespace engine
