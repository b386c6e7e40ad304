/*
 * Runs an HTTP server on a background thread and lets its owner stop it promptly. Start reads the
 * settings text, opens the statistics, registers the endpoints and then the fault handler, and
 * binds the port before the thread begins to listen, so a bind failure reaches the caller. Under
 * the refuse fault it only holds a port and runs no server at all. Waits made while answering a
 * request share one mutex, condition variable and stopping flag, which Stop sets before it joins
 * the thread.
 */
#include "app/server/ServicesServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "app/server/AdsEndpoint.h"
#include "app/server/InternetCheckEndpoint.h"
#include "app/server/SettingsEndpoint.h"
#include "app/server/StatisticsDatabase.h"
#include "app/server/StatisticsEndpoint.h"
#include "platform/net/SettingsRecords.h"

namespace app {
namespace {

constexpr const char* kLoopback = "127.0.0.1";
// A request that waits for a slow or stalled answer, or for an ad's latency, keeps one of these
// threads for the whole wait.
constexpr std::size_t kWorkerThreads = 8;
constexpr std::size_t kHugeBodyBytes = 10 * 1024 * 1024;
// A stalled answer promises this much body and sends none of it.
constexpr std::size_t kStallPromisedBytes = 4096;
// Longer than any client time-out; Stop ends the wait at once.
constexpr auto kStallLimit = std::chrono::minutes(10);
constexpr auto kStartLimit = std::chrono::seconds(5);
// An update of 25 statistics with 64-character names is about 2.4 KB of compact JSON, far below
// this limit.
constexpr std::size_t kMaxRequestBody = 64 * 1024;

bool ReadWholeFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream out;
    out << in.rdbuf();
    // An empty file is a success with empty text; the result is false only when the file can't be
    // opened or reading it breaks.
    text = out.str();
    return !in.bad();
}

// A JSON array of well-formed entries, 10 MB long: without the client's size cap it would be applied.
std::string HugeBody() {
    const std::string entry =
        R"({"id":0,"int_value":1,"key_name":"HugeFill","string_value":")" + std::string(200, 'x') + R"("})";
    std::string body = "[";
    // The last pass starts at most one byte short of the target and adds a comma and an entry,
    // then the bracket follows, so this reserve covers the final size without a reallocation.
    body.reserve(kHugeBodyBytes + entry.size() + 2);
    while (body.size() < kHugeBodyBytes) {
        // The length is 1 only while the body holds just the opening bracket, so the first entry
        // gets no comma before it.
        if (body.size() > 1)
            body += ',';
        body += entry;
    }
    body += ']';
    return body;
}

std::string GarbageBody() {
    // The explicit length of 45 counts every byte of the literal, the 8 leading signature bytes
    // included. The 0xff bytes that follow can't occur in valid UTF-8.
    return std::string("\x89PNG\r\n\x1a\n<html><body>502 upstream {\"config\": [", 45) +
           std::string(64, '\xff');
}

}  // namespace

// Handlers keep references to this object and to the endpoints in it, so it stays at one heap
// address and the serving thread must be joined before it goes. The statistics are declared before
// the endpoints because the statistics endpoint refers to them and members are destroyed in
// reverse order.
struct ServicesServer::Impl {
    ServicesServerOptions options;
    StatisticsDatabase statistics;
    httplib::Server server;
    std::thread thread;
    std::vector<std::unique_ptr<ServiceEndpoint>> endpoints;
    int port = 0;
    int refuseSocket = -1;
    std::string hugeBody;

    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    bool started = false;

    // With request logging on, this is called from worker threads, so the callback must not count
    // on running on the thread that called Start.
    void Note(const std::string& line) const {
        if (options.note)
            options.note(line);
    }

    // Waits `limit` or until Stop, whichever comes first; false when stopping.
    template <class Duration>
    bool WaitOrStop(Duration limit) {
        // The lock is released during the wait, so several requests can wait at once. wait_for
        // returns the predicate's value: false after the full time, which becomes true here.
        std::unique_lock lock(mutex);
        return !wake.wait_for(lock, limit, [this] { return stopping; });
    }

    bool HoldPortWithoutListening(std::string& error);
    void InstallFault();
};

// A socket that is bound but never listens keeps the port taken while the system refuses
// connections to it. On failure the descriptor stays in refuseSocket, and Stop closes it.
bool ServicesServer::Impl::HoldPortWithoutListening(std::string& error) {
    refuseSocket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(options.port));
    ::inet_pton(AF_INET, kLoopback, &address.sin_addr);
    // getsockname overwrites the address with the one really bound, which is how the port becomes
    // known when options.port is 0.
    socklen_t length = sizeof(address);
    if (refuseSocket < 0 || ::bind(refuseSocket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::getsockname(refuseSocket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        error = std::string("cannot bind ") + kLoopback + ":" + std::to_string(options.port) + ": " +
                std::strerror(errno);
        return false;
    }
    port = ntohs(address.sin_port);
    return true;
}

void ServicesServer::Impl::InstallFault() {
    using Kind = ServerFault::Kind;
    const ServerFault fault = options.fault;
    if (fault.kind == Kind::None)
        return;
    // Built once before serving begins; the handlers then only read it, so they need no lock.
    if (fault.kind == Kind::Huge)
        hugeBody = HugeBody();
    // This handler runs before routing: Handled sends the response as it stands and skips the
    // endpoints, while Unhandled lets the request go on to its route.
    server.set_pre_routing_handler([this, fault](const httplib::Request&, httplib::Response& response) {
        using Answer = httplib::Server::HandlerResponse;
        switch (fault.kind) {
            case Kind::Slow:
                // The result is ignored on purpose: when the server stops, the request simply goes
                // on to its endpoint without the rest of the delay.
                WaitOrStop(std::chrono::duration<double>(fault.seconds));
                return Answer::Unhandled;
            case Kind::Status500:
                response.status = 500;
                response.set_content(R"json({"error":"internal error (fault switch)"})json",
                                     "application/json");
                return Answer::Handled;
            case Kind::Garbage:
                response.set_content(GarbageBody(), "application/json");
                return Answer::Handled;
            case Kind::Huge:
                response.set_content(hugeBody, "application/json");
                return Answer::Handled;
            case Kind::Stall:
                response.set_content_provider(kStallPromisedBytes, "application/json",
                                              [this](std::size_t, std::size_t, httplib::DataSink&) {
                                                  WaitOrStop(kStallLimit);
                                                  return false;  // closes the connection
                                              });
                return Answer::Handled;
            // Neither kind gets here: None returned above, and Start leaves before InstallFault
            // for Refuse.
            case Kind::None:
            case Kind::Refuse:
                break;
        }
        return Answer::Unhandled;
    });
}

ServicesServer::ServicesServer(ServicesServerOptions options) : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
}

// Defined here because the header only declares Impl, and destroying the pointer needs the full
// type.
ServicesServer::~ServicesServer() {
    Stop();
}

bool ServicesServer::Start(std::string& error) {
    Impl& s = *impl_;
    // Stop does not clear the started flag, so an object that has served once can't be started
    // again.
    if (s.started) {
        error = "the services server is already started";
        return false;
    }
    std::string settings;
    // The file is read before the fault is looked at, so even the refuse fault needs a readable
    // settings file.
    if (!ReadWholeFile(s.options.settingsFile, settings)) {
        error = "cannot read the settings file " + s.options.settingsFile;
        return false;
    }
    std::vector<engine::SettingsRecord> records;
    std::string problem;
    if (!engine::ReadSettingsRecords(settings, records, problem))
        s.Note("settings file " + s.options.settingsFile +
               " is served as it is, but the game refuses it: " + problem);

    if (s.options.fault.kind == ServerFault::Kind::Refuse) {
        s.started = s.HoldPortWithoutListening(error);
        return s.started;
    }
    // An empty directory has to stay an empty path, which Open takes as in-memory; StatisticsPath
    // would turn it into "/services.db".
    const std::string database = s.options.dataDir.empty() ? "" : StatisticsPath(s.options.dataDir);
    if (!s.statistics.Open(database, false, error))
        return false;
    s.endpoints.push_back(std::make_unique<SettingsEndpoint>(std::move(settings)));
    s.endpoints.push_back(std::make_unique<InternetCheckEndpoint>());
    s.endpoints.push_back(std::make_unique<StatisticsEndpoint>(s.statistics));
    // The ad latency uses the same interruptible wait as the faults, so Stop cuts it short too.
    s.endpoints.push_back(std::make_unique<AdsEndpoint>(s.options.ads, [&s](double seconds) {
        return s.WaitOrStop(std::chrono::duration<double>(seconds));
    }));
    // Routes, fault handler and options are all set before the listening thread starts, so no
    // request meets a half-configured server.
    for (auto& endpoint : s.endpoints)
        endpoint->Register(s.server);
    s.InstallFault();
    // The library takes ownership of the returned pool and deletes it.
    s.server.new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); };
    // SO_REUSEADDR only: the library's default SO_REUSEPORT would let a second server share the port.
    s.server.set_socket_options([](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
    // One request a connection: a kept-alive connection would hold Stop up for its idle time-out.
    s.server.set_keep_alive_max_count(1);
    s.server.set_payload_max_length(kMaxRequestBody);
    if (s.options.logRequests) {
        // The path leaves out the query string, so an ad request's unit does not show in the log.
        s.server.set_logger([&s](const httplib::Request& request, const httplib::Response& response) {
            s.Note(request.method + " " + request.path + " " + std::to_string(response.status));
        });
    }
    // Both ways of binding are brought to one rule: a positive port is success, anything else is
    // failure.
    s.port = s.options.port == 0 ? s.server.bind_to_any_port(kLoopback)
                                 : (s.server.bind_to_port(kLoopback, s.options.port) ? s.options.port : -1);
    if (s.port <= 0) {
        error = std::string("cannot listen on ") + kLoopback + ":" + std::to_string(s.options.port) +
                " (is the port in use?)";
        s.port = 0;
        return false;
    }
    s.thread = std::thread([&s] { s.server.listen_after_bind(); });
    // Stop can only end a server that has begun listening.
    const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    while (!s.server.is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    s.started = true;
    return true;
}

void ServicesServer::Stop() {
    Impl& s = *impl_;
    {
        // Setting the flag under the mutex keeps a waiter from checking it, missing the
        // notification and then sleeping out its full time.
        std::lock_guard lock(s.mutex);
        s.stopping = true;
    }
    // Waiters are woken before the join, because the join waits for running handlers and a stalled
    // one could hold it for ten minutes.
    s.wake.notify_all();
    if (s.thread.joinable()) {
        s.server.stop();
        s.thread.join();
    }
    if (s.refuseSocket >= 0) {
        ::close(s.refuseSocket);
        // The reset to -1, like the joined thread above, leaves a second call nothing to do.
        s.refuseSocket = -1;
    }
}

int ServicesServer::port() const {
    // Zero until Start has bound a port; under the refuse fault it is the port being held.
    return impl_->port;
}

std::string ServicesServer::StatisticsPath(const std::string& dataDir) {
    return dataDir + "/services.db";
}

std::string ServicesServer::BaseUrl() const {
    return std::string("http://") + kLoopback + ":" + std::to_string(impl_->port);
}

}  // namespace app
