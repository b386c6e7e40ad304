// One web request and its outcome, as every HTTP backend takes and reports them. Plain data: no library type
// appears here, so a backend on another platform (a browser's fetch) speaks the same interface.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace engine {

struct HttpRequest {
    enum class Method { Get, Post };

    // The limits every request of the game keeps to.
    static constexpr double kConnectTimeoutSeconds = 5.0;
    static constexpr double kTotalTimeoutSeconds = 10.0;
    static constexpr std::size_t kMaxBodyBytes = 1024 * 1024;

    Method method = Method::Get;
    // http:// or https:// only; redirects are never followed.
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    // Sent with Post; contentType names it.
    std::string body;
    std::string contentType = "application/json";
    double connectTimeoutSeconds = kConnectTimeoutSeconds;
    double totalTimeoutSeconds = kTotalTimeoutSeconds;
    // A larger response body fails the request.
    std::size_t maxBodyBytes = kMaxBodyBytes;
};

struct HttpResponse {
    // No complete HTTP answer: refused, timed out, cut off, too large, refused before sending, or cancelled.
    bool networkError = false;
    // Why, when networkError; one line.
    std::string error;
    // The status code of a complete answer (0 with a network error).
    int code = 0;
    std::string body;

    static HttpResponse Failure(std::string why) {
        HttpResponse response;
        response.networkError = true;
        response.error = std::move(why);
        return response;
    }
};

// Whether a request may be sent at all: an http(s) address without spaces or control characters, and
// header names and values that cannot start another header. False with the reason in `why`.
bool IsSendable(const HttpRequest& request, std::string& why);

}  // namespace engine
