/*
 * Runs web requests on libcurl's multi interface with one worker thread. Send puts a Transfer in a
 * mutex-guarded queue and wakes the worker; Run hands it to Begin, which sets up an easy handle
 * and files it in the active map, and Finish takes it out again and calls its completion. Shutdown
 * only raises a flag and joins: the worker itself cancels what is active or still queued. Easy
 * handles and the active map are therefore touched by the worker alone.
 */
#include "platform/net/CurlHttpBackend.h"

#include <curl/curl.h>

#include <array>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#ifndef BRIVO_VERSION
#define BRIVO_VERSION "0.0.0-dev"
#endif

namespace engine {
namespace {

constexpr long kIdlePollMs = 1000;
constexpr const char* kUserAgent = "Brivo/" BRIVO_VERSION;
// Loopback services (the embedded server, tests) are never sent to a proxy named in the environment.
constexpr const char* kNoProxy = "localhost,127.0.0.1,::1";

// Several backends may be constructed, even at once, yet libcurl's global set-up must run a single
// time and before the first curl_multi_init.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Rounds to the nearest millisecond for values of 0 and up: 1.2344 s becomes 1234 and 1.2346 s
// becomes 1235.
long Milliseconds(double seconds) {
    return static_cast<long>(seconds * 1000.0 + 0.5);
}

// Owns what libcurl points into while a request runs: the header list, the error buffer and the
// body. It stays behind a unique_ptr so that its address holds while ownership moves from queue to
// active map. The easy handle must have left the multi handle before this is destroyed.
struct Transfer {
    HttpRequest request;
    HttpBackend::Completion done;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string body;
    // Tells Finish that WriteBody stopped the transfer at the cap; libcurl itself reports just a
    // general write error.
    bool tooLarge = false;
    std::array<char, CURL_ERROR_SIZE> errorText{};

    ~Transfer() {
        curl_slist_free_all(headers);
        if (easy)
            curl_easy_cleanup(easy);
    }
};

// Called by libcurl for each piece of the body as it arrives. With a cap of 1000 and 900 bytes
// held, a piece of 100 still fits and one of 101 is refused.
std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    if (transfer->body.size() + bytes > transfer->request.maxBodyBytes) {
        transfer->tooLarge = true;
        return 0;  // aborts the transfer
    }
    transfer->body.append(data, bytes);
    return bytes;
}

// A failed append returns null and leaves the old list intact, so the old pointer is kept for the
// destructor to free.
bool AddHeader(Transfer& transfer, const std::string& line) {
    curl_slist* grown = curl_slist_append(transfer.headers, line.c_str());
    if (!grown)
        return false;
    transfer.headers = grown;
    return true;
}

}  // namespace

struct CurlHttpBackend::Impl {
    CURLM* multi = nullptr;
    std::mutex mutex;
    std::vector<std::unique_ptr<Transfer>> queued;      // guarded by mutex
    bool stopping = false;                              // guarded by mutex
    std::thread worker;                                 // started by the first Send
    std::map<CURL*, std::unique_ptr<Transfer>> active;  // the worker's own

    void Run();
    void Begin(std::unique_ptr<Transfer> transfer);
    void Finish(CURL* easy, CURLcode result);
    void CancelActive();
};

CurlHttpBackend::CurlHttpBackend() : impl_(std::make_unique<Impl>()) {
    GlobalInit();
    impl_->multi = curl_multi_init();
}

// The worker has to be joined first: it uses the multi handle until it has removed its last easy
// handle.
CurlHttpBackend::~CurlHttpBackend() {
    Shutdown();
    if (impl_->multi)
        curl_multi_cleanup(impl_->multi);
}

void CurlHttpBackend::Send(HttpRequest request, Completion done) {
    auto transfer = std::make_unique<Transfer>();
    transfer->request = std::move(request);
    transfer->done = std::move(done);
    {
        std::lock_guard lock(impl_->mutex);
        if (!impl_->stopping && impl_->multi) {
            impl_->queued.push_back(std::move(transfer));
            // Checked under the mutex, so that of several concurrent callers just one creates the
            // thread.
            if (!impl_->worker.joinable())
                impl_->worker = std::thread([impl = impl_.get()] { impl->Run(); });
        }
    }
    // Still holding the transfer means it was not queued, because of a shutdown or a missing multi
    // handle. The completion then runs on the caller's thread, with the mutex released.
    if (transfer) {
        transfer->done(HttpResponse::Failure("cancelled: web requests are shut down"));
        return;
    }
    // Without this a request could sit for up to kIdlePollMs. A wake-up sent before the worker
    // reaches its poll is not lost: the next poll returns at once.
    curl_multi_wakeup(impl_->multi);
}

// A second call finds nothing to join and returns. Must not be called from a completion running on
// the worker, which would then join itself.
void CurlHttpBackend::Shutdown() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    if (impl_->multi)
        curl_multi_wakeup(impl_->multi);
    if (impl_->worker.joinable())
        impl_->worker.join();
}

void CurlHttpBackend::Impl::Run() {
    for (;;) {
        std::vector<std::unique_ptr<Transfer>> starting;
        {
            std::lock_guard lock(mutex);
            if (stopping)
                break;
            // Taking the whole queue keeps the lock short and lets Begin call completions without
            // holding the mutex.
            starting.swap(queued);
        }
        for (auto& transfer : starting)
            Begin(std::move(transfer));
        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        // Finish gets the handle and result by value because removing the handle from the multi
        // invalidates the message.
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg == CURLMSG_DONE)
                Finish(message->easy_handle, message->data.result);
        }
        // Returns early for socket activity, curl's own timers and curl_multi_wakeup.
        curl_multi_poll(multi, nullptr, 0, kIdlePollMs, nullptr);
    }
    CancelActive();
    std::vector<std::unique_ptr<Transfer>> unstarted;
    {
        std::lock_guard lock(mutex);
        // Send queues nothing once stopping is set, so this takes the last requests and none is
        // left unanswered.
        unstarted.swap(queued);
    }
    for (auto& transfer : unstarted)
        transfer->done(HttpResponse::Failure("cancelled: web requests are shut down"));
}

// Each step runs only if the ones before it succeeded. On failure the transfer never enters the
// active map: it reports here and is freed on return.
void CurlHttpBackend::Impl::Begin(std::unique_ptr<Transfer> transfer) {
    Transfer& t = *transfer;
    t.easy = curl_easy_init();
    bool ok = t.easy != nullptr;
    const HttpRequest& r = t.request;
    for (const auto& [name, value] : r.headers)
        ok = ok && AddHeader(t, name + ": " + value);
    if (r.method == HttpRequest::Method::Post) {
        ok = ok && AddHeader(t, "Content-Type: " + r.contentType);
        // No 100-continue round trip for the small bodies the game sends.
        ok = ok && AddHeader(t, "Expect:");
    }
    if (ok) {
        CURL* e = t.easy;
        curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        // Keeps libcurl from using signals for time-outs, which does not suit a program with
        // several threads.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_NOPROXY, kNoProxy);
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(r.connectTimeoutSeconds));
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, Milliseconds(r.totalTimeoutSeconds));
        // Refuses at once a body whose announced length is over the cap; WriteBody catches the others.
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r.maxBodyBytes));
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, WriteBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorText.data());
        curl_easy_setopt(e, CURLOPT_USERAGENT, kUserAgent);
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);
        if (r.method == HttpRequest::Method::Post) {
            curl_easy_setopt(e, CURLOPT_POST, 1L);
            // The size must be set before COPYPOSTFIELDS, which copies that many bytes; without it
            // the body would end at its first NUL.
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
            curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, r.body.c_str());
        }
        ok = curl_multi_add_handle(multi, e) == CURLM_OK;
    }
    if (!ok) {
        transfer->done(HttpResponse::Failure("the request could not be started"));
        return;
    }
    // libcurl names a finished transfer by its easy handle, so that is the key Finish looks up.
    CURL* key = t.easy;
    active.emplace(key, std::move(transfer));
}

void CurlHttpBackend::Impl::Finish(CURL* easy, CURLcode result) {
    auto found = active.find(easy);
    if (found == active.end())
        return;
    std::unique_ptr<Transfer> transfer = std::move(found->second);
    active.erase(found);
    // Has to come before the transfer goes out of scope, since its destructor cleans up the easy
    // handle.
    curl_multi_remove_handle(multi, easy);
    Transfer& t = *transfer;
    HttpResponse response;
    // CURLE_OK means a complete answer of whatever status: a 404 arrives here with code 404 and
    // its body, not as a network error.
    if (result == CURLE_OK) {
        long code = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
        response.code = static_cast<int>(code);
        response.body = std::move(t.body);
    } else if (t.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
        response = HttpResponse::Failure("the response body is larger than " +
                                         std::to_string(t.request.maxBodyBytes) + " bytes");
    } else {
        // The buffer starts zeroed, so an empty first character means libcurl wrote no detail and
        // its general text for the code is used.
        const std::string detail = t.errorText[0] != '\0' ? t.errorText.data() : curl_easy_strerror(result);
        response =
            HttpResponse::Failure(result == CURLE_OPERATION_TIMEDOUT ? "timed out: " + detail : detail);
    }
    t.done(std::move(response));
}

// Handles leave the multi one by one, but the transfers are freed together by the clear, so the
// loop never erases from the map it walks.
void CurlHttpBackend::Impl::CancelActive() {
    for (auto& [easy, transfer] : active) {
        curl_multi_remove_handle(multi, easy);
        transfer->done(HttpResponse::Failure("cancelled: web requests are shut down"));
    }
    active.clear();
}

std::unique_ptr<HttpBackend> MakePlatformHttpBackend() {
    return std::make_unique<CurlHttpBackend>();
}

}  // namespace engine
