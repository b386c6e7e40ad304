// The desktop's HTTP backend on libcurl: one worker thread drives every transfer through a curl multi handle,
// so a stalled request never holds up another, and Shutdown wakes the thread and drops what is in flight at
// once. Each transfer: connect time-out and whole-request time-out from the request, redirects off, TLS peer
// and host verified, http and https only, loopback never through a proxy, the body capped.
#pragma once

#include <memory>

#include "platform/net/HttpBackend.h"

namespace engine {

class CurlHttpBackend final : public HttpBackend {
  public:
    CurlHttpBackend();
    ~CurlHttpBackend() override;
    CurlHttpBackend(const CurlHttpBackend&) = delete;
    CurlHttpBackend& operator=(const CurlHttpBackend&) = delete;

    // Any thread.
    void Send(HttpRequest request, Completion done) override;
    void Shutdown() override;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
