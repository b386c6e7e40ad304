// The browser build's HTTP backend on emscripten's fetch API (an XMLHttpRequest of the page), on the main
// thread: callbacks arrive between frames. Each request: the whole-request time-out from the request, the
// body capped (checked when it has arrived), the headers as given. What the page cannot do as the desktop
// does: the browser follows redirects itself, has no separate connect time-out, and lets a page read only
// from its own origin or from a server that allows it (CORS; a request with the settings header is
// preflighted).
//
// Shutdown reports every request in flight as cancelled at once; their transfers are closed when the browser
// ends them (emscripten 3.1.6 cannot abort one it has started), and their outcomes are dropped.
#pragma once

#include <memory>

#include "platform/net/HttpBackend.h"

namespace engine {

class FetchHttpBackend final : public HttpBackend {
  public:
    FetchHttpBackend();
    ~FetchHttpBackend() override;
    FetchHttpBackend(const FetchHttpBackend&) = delete;
    FetchHttpBackend& operator=(const FetchHttpBackend&) = delete;

    void Send(HttpRequest request, Completion done) override;
    void Shutdown() override;

  private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

}  // namespace engine
