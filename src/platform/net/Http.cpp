#include "platform/net/Http.h"

#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "platform/core/Log.h"
#include "platform/core/MainThreadDispatcher.h"
#include "platform/net/TextChecks.h"

namespace engine {
namespace {

// Guards the installed backend: requests may be sent from any thread.
std::mutex& BackendMutex() {
    static std::mutex mutex;
    return mutex;
}

std::unique_ptr<HttpBackend>& Installed() {
    // The dispatcher is made first so that it outlives the backend, whose shutdown at exit still reports
    // cancelled requests to it.
    MainThreadDispatcher::Instance();
    static std::unique_ptr<HttpBackend> backend;
    return backend;
}

HttpBackend& Backend() {
    std::unique_ptr<HttpBackend>& backend = Installed();
    if (!backend)
        backend = MakePlatformHttpBackend();
    return *backend;
}

bool HasLineBreakOrNul(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

}  // namespace

bool IsSendable(const HttpRequest& request, std::string& why) {
    const std::string_view url = request.url;
    if (!(url.starts_with("http://") || url.starts_with("https://"))) {
        why = "the address is not http:// or https://";
        return false;
    }
    if (HasControlOrSpace(url)) {
        why = "the address has spaces or control characters";
        return false;
    }
    for (const auto& [name, value] : request.headers) {
        if (name.empty() || HasControlOrSpace(name) || name.find(':') != std::string::npos ||
            HasLineBreakOrNul(value)) {
            why = "a request header is malformed";
            return false;
        }
    }
    if (HasLineBreakOrNul(request.contentType)) {
        why = "the content type is malformed";
        return false;
    }
    if (!(request.connectTimeoutSeconds > 0) || !(request.totalTimeoutSeconds > 0)) {
        why = "the time-outs must be above 0";
        return false;
    }
    return true;
}

void HttpOperation::Complete(HttpResponse response) {
    response_ = std::move(response);
    done_ = true;
    if (auto onDone = std::move(onDone_))
        onDone(response_);
}

std::shared_ptr<HttpOperation> Http::Send(HttpRequest request, OnDone onDone) {
    auto operation = std::make_shared<HttpOperation>();
    operation->onDone_ = std::move(onDone);
    // Shared with the backend's thread only through the dispatcher: the operation itself is touched on the
    // main thread alone.
    auto deliver = [operation](HttpResponse response) {
        MainThreadDispatcher::Instance().Enqueue([operation, response = std::move(response)]() mutable {
            operation->Complete(std::move(response));
        });
    };
    std::string why;
    if (!IsSendable(request, why)) {
        Log::Error("[Http] request refused: " + why);
        deliver(HttpResponse::Failure("request refused: " + why));
        return operation;
    }
    std::lock_guard lock(BackendMutex());
    Backend().Send(std::move(request), std::move(deliver));
    return operation;
}

void Http::SendOffMainThread(HttpRequest request, HttpBackend::Completion done) {
    std::string why;
    if (!IsSendable(request, why)) {
        done(HttpResponse::Failure("request refused: " + why));
        return;
    }
    std::lock_guard lock(BackendMutex());
    Backend().Send(std::move(request), std::move(done));
}

void Http::SetBackend(std::unique_ptr<HttpBackend> backend) {
    Shutdown();
    std::lock_guard lock(BackendMutex());
    Installed() = std::move(backend);
}

void Http::Shutdown() {
    // A backend's completions never send: holding the lock while it stops cannot wait on itself.
    std::lock_guard lock(BackendMutex());
    std::unique_ptr<HttpBackend>& backend = Installed();
    if (!backend)
        return;
    backend->Shutdown();
    backend.reset();
}

}  // namespace engine
