// Web requests against real sockets: the services server with each fault switch, a small server of the
// test's own for what the services server never does (redirects, unannounced large bodies, echoing what
// was sent) and a TLS server with a certificate nobody vouches for.
#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "NetTestKit.h"
#include "platform/net/ServicePaths.h"

namespace nettest {
namespace {

using app::ServerFault;
using engine::Http;
using engine::HttpRequest;
using engine::HttpResponse;
using Kind = ServerFault::Kind;
namespace paths = engine::ServicePaths;

// The version header belongs to a valid request: the services server answers 400 to a settings
// request without it.
HttpRequest SettingsRequest(const app::ServicesServer& server) {
    HttpRequest request;
    request.url = server.BaseUrl() + std::string(paths::kSettings);
    request.headers = {{std::string(paths::kSettingsVersionHeader), std::string(paths::kSettingsVersion)}};
    return request;
}

HttpRequest Get(std::string url) {
    HttpRequest request;
    request.url = std::move(url);
    return request;
}

// Takes the request by value and returns the extended copy, so calls can be nested around Get
// inside a table of cases.
HttpRequest With(HttpRequest request, std::pair<std::string, std::string> header) {
    request.headers.push_back(std::move(header));
    return request;
}

struct FaultCase {
    const char* name;
    ServerFault fault;
    double totalTimeout;
    // True when no usable response came back; the code is then expected to be 0 and the body
    // empty. A status of 500 is still a response and leaves this false.
    bool networkError;
    int code;
    const char* mention;  // in the error, or at the start of the body
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FaultCase. Failures then show the name instead of the raw bytes of the struct.
void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

class HttpAgainstFaults : public NetTest, public testing::WithParamInterface<FaultCase> {};

TEST_P(HttpAgainstFaults, EndsTheWayTheServerBrokeIt) {
    const FaultCase& c = GetParam();
    auto server = StartServer(c.fault);
    HttpRequest request = SettingsRequest(*server);
    request.totalTimeoutSeconds = c.totalTimeout;
    auto operation = Http::Send(request);
    // Nothing has drained the dispatcher since Send, so this holds even if the server has already
    // answered.
    EXPECT_FALSE(operation->isDone()) << "an outcome reaches the caller only through the dispatcher";
    Await(*operation);
    const HttpResponse& r = operation->response();
    EXPECT_EQ(r.networkError, c.networkError) << r.error;
    EXPECT_EQ(r.code, c.code);
    if (c.networkError) {
        EXPECT_NE(r.error.find(c.mention), std::string::npos) << r.error;
        EXPECT_TRUE(r.body.empty());
    } else {
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test that does not scan the body.
        EXPECT_EQ(r.body.rfind(c.mention, 0), 0u) << r.body.substr(0, 40);
    }
}

// The garbage case counts as a success, since judging the body is left to the caller. A delay of
// 0.2 s fits into 10 s, while 5 s does not fit into 0.5 s; the short limits also keep the stalling
// cases quick. "onnect" matches the word with a capital or a small first letter. The names given
// by the lambda become part of the test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(
    Faults, HttpAgainstFaults,
    testing::Values(FaultCase{"none", {}, 10, false, 200, "["},
                    FaultCase{"refuse", {Kind::Refuse}, 10, true, 0, "onnect"},
                    FaultCase{"status500", {Kind::Status500}, 10, false, 500, "{\"error\""},
                    FaultCase{"garbage", {Kind::Garbage}, 10, false, 200, "\x89PNG"},
                    FaultCase{"huge", {Kind::Huge}, 10, true, 0, "larger than 1048576 bytes"},
                    FaultCase{"stall", {Kind::Stall}, 0.5, true, 0, "timed out"},
                    FaultCase{"slowWithinTheTimeOut", {Kind::Slow, 0.2}, 10, false, 200, "["},
                    FaultCase{"slowBeyondTheTimeOut", {Kind::Slow, 5}, 0.5, true, 0, "timed out"}),
    [](const testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

using HttpTest = NetTest;

TEST_F(HttpTest, FramesGoOnWhileARequestWaitsAndShutdownEndsItWithoutTheTimeOut) {
    auto server = StartServer({Kind::Stall});
    auto operation = Http::Send(SettingsRequest(*server));  // the real 10 s time-out
    // Fifty rounds of at least 2 ms make 100 ms or more, far below the 10 s limit, so the request
    // must still be waiting afterwards.
    for (int frame = 0; frame < 50; ++frame) {
        engine::MainThreadDispatcher::Instance().Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_FALSE(operation->isDone());
    const auto start = std::chrono::steady_clock::now();
    Http::Shutdown();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, HttpRequest::kConnectTimeoutSeconds) << "shutting down waited for the time-out";
    // Shutdown leaves the cancelled outcome in the queue; this drain delivers it and makes the
    // operation done.
    engine::MainThreadDispatcher::Instance().Drain();
    ASSERT_TRUE(operation->isDone());
    EXPECT_TRUE(operation->response().networkError);
    EXPECT_NE(operation->response().error.find("cancelled"), std::string::npos);

    // The next request starts a fresh backend.
    server = StartServer();
    auto next = Http::Send(SettingsRequest(*server));
    Await(*next);
    EXPECT_EQ(next->response().code, 200);
}

// The counter and the thread id are plain locals captured by reference. That works because the
// completion runs inside a drain on this thread, while both are still in scope.
TEST_F(HttpTest, CompletionRunsOnTheMainThreadOnce) {
    auto server = StartServer();
    int calls = 0;
    std::thread::id where;
    auto operation = Http::Send(SettingsRequest(*server), [&](const HttpResponse& r) {
        ++calls;
        where = std::this_thread::get_id();
        EXPECT_EQ(r.code, 200);
    });
    Await(*operation);
    // Await stops as soon as the operation is done, so a completion queued a second time would run
    // in this extra drain and raise the count to 2.
    engine::MainThreadDispatcher::Instance().Drain();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(where, std::this_thread::get_id());
}

// A server of the test's own: echoes what it was sent, redirects, streams a body with no length, and counts
// every other request.
class OwnServer {
  public:
    OwnServer() {
        server.Post("/echo", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content(request.get_header_value("Content-Type") + "|" +
                                     request.get_header_value("X-Ticket") + "|" + request.body,
                                 "text/plain");
        });
        // The redirect points at a path that answers POST only. A client that followed it would
        // send a GET, end up at the counting route and get a 200 instead of the 302.
        server.Get("/moved", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("/echo");
            response.set_content("moved", "text/plain");
        });
        server.Get("/stream", [](const httplib::Request&, httplib::Response& response) {
            // A chunked response carries no Content-Length, so the client learns the size only
            // while reading and has to enforce its limit on the bytes received.
            response.set_chunked_content_provider("application/json",
                                                  [](std::size_t, httplib::DataSink& sink) {
                                                      // Forty chunks of 65536 bytes make 2621440 bytes.
                                                      // Sixteen of them are exactly the limit of 1048576,
                                                      // so the seventeenth goes beyond it.
                                                      const std::string chunk(64 * 1024, ' ');
                                                      for (int i = 0; i < 40; ++i) {
                                                          // Writing fails once the client has hung up, and
                                                          // returning false ends the stream early.
                                                          if (!sink.write(chunk.data(), chunk.size()))
                                                              return false;
                                                      }
                                                      sink.done();
                                                      return true;
                                                  });
        });
        // This pattern matches any path, and handlers are tried in the order they were added, so
        // it must come after the other GET routes.
        server.Get(".*", [this](const httplib::Request&, httplib::Response&) { ++hits; });
        // Binding before the thread starts fixes the port number, so Url can be used as soon as
        // the constructor returns.
        port = server.bind_to_any_port("127.0.0.1");
        serving = std::thread([this] { server.listen_after_bind(); });
        // Waits for the accept loop, so that a test can send at once and stop() in the destructor
        // finds a running server to end.
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The stop must come first, as it is what lets listen_after_bind return; join would otherwise
    // wait for ever.
    ~OwnServer() {
        server.stop();
        serving.join();
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }

    httplib::Server server;
    // Atomic because the handlers run on the server's threads while the test reads the count on
    // its own.
    std::atomic<int> hits{0};
    int port = 0;
    std::thread serving;
};

TEST_F(HttpTest, RequestsThatCouldSmuggleSomethingAreRefusedUnsent) {
    OwnServer own;
    const std::string base = own.Url("");
    struct Case {
        const char* what;
        HttpRequest request;
    };
    std::vector<Case> cases{
        {"file scheme", Get("file:///etc/passwd")},
        {"space in the address", Get(base + "/a b")},
        {"line break in the address", Get(base + "/a\r\nX-Evil: 1")},
        {"line break in a header", With(Get(base + "/"), {"X-Ticket", "t\r\nX-Evil: 1"})},
        {"colon in a header name", With(Get(base + "/"), {"X:Y", "1"})},
        {"no time-out", Get(base + "/")},
    };
    // This applies to the last entry of the table, so the "no time-out" case has to stay at the
    // end.
    cases.back().request.totalTimeoutSeconds = 0;
    for (const Case& c : cases) {
        auto operation = Http::Send(c.request);
        Await(*operation);
        EXPECT_TRUE(operation->response().networkError) << c.what;
        EXPECT_NE(operation->response().error.find("refused"), std::string::npos) << c.what;
    }
    // A request sent to this server from the table would be a GET that the counting route catches.
    // The file address never points here, so that case rests on its error alone.
    EXPECT_EQ(own.hits, 0);
}

TEST_F(HttpTest, PostCarriesItsBodyTypeAndHeadersRedirectsStayUnfollowedAndUnannouncedBigBodiesFail) {
    OwnServer own;
    HttpRequest post = With(Get(own.Url("/echo")), {"X-Ticket", "abc"});
    post.method = HttpRequest::Method::Post;
    post.body = R"({"a":1})";
    // All three requests are started before the first wait, so they are under way together.
    auto echoed = Http::Send(post);
    auto moved = Http::Send(Get(own.Url("/moved")));
    auto streamed = Http::Send(Get(own.Url("/stream")));
    Await(*echoed);
    Await(*moved);
    Await(*streamed);
    // The test sets no Content-Type, so application/json is what Http gives a POST by itself.
    EXPECT_EQ(echoed->response().body, R"(application/json|abc|{"a":1})");
    EXPECT_EQ(moved->response().code, 302);
    EXPECT_EQ(moved->response().body, "moved");
    EXPECT_TRUE(streamed->response().networkError);
    EXPECT_NE(streamed->response().error.find("larger than"), std::string::npos)
        << streamed->response().error;
}

// A self-signed certificate for 127.0.0.1, made in memory.
struct SelfSigned {
    SelfSigned() {
        key = EVP_RSA_gen(2048);
        cert = X509_new();
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert), 0);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        // Using the certificate's own subject as its issuer is what makes it self-signed. The
        // signature covers the fields set above, so signing has to be the last step.
        X509_set_issuer_name(cert, name);
        X509_sign(cert, key, EVP_sha256());
    }
    // X509_set_pubkey takes its own reference to the key, so the certificate and the key are each
    // freed once here.
    ~SelfSigned() {
        X509_free(cert);
        EVP_PKEY_free(key);
    }
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
};

TEST_F(HttpTest, HttpsRefusesAPeerWhoseCertificateNobodyVouchesFor) {
    // Declared before the server, so the certificate and key are destroyed after it.
    SelfSigned identity;
    httplib::SSLServer tls(identity.cert, identity.key);
    // A plain int is enough, as it is read only after the serving thread has been joined.
    int hits = 0;
    tls.Get("/", [&hits](const httplib::Request&, httplib::Response& response) {
        ++hits;
        response.set_content("secret", "text/plain");
    });
    const int port = tls.bind_to_any_port("127.0.0.1");
    std::thread serving([&tls] { tls.listen_after_bind(); });
    while (!tls.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    auto operation = Http::Send(Get("https://127.0.0.1:" + std::to_string(port) + "/"));
    Await(*operation);
    tls.stop();
    serving.join();
    EXPECT_TRUE(operation->response().networkError);
    EXPECT_NE(operation->response().error.find("certificate"), std::string::npos)
        << operation->response().error;
    // The client has to give up during the handshake: with no hit, the request itself was never
    // handed over, not just its answer dropped.
    EXPECT_EQ(hits, 0);
}

}  // namespace
}  // namespace nettest
