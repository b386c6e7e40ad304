// `brivo serve` as an operator runs it: the first line names the port, requests are answered, SIGTERM ends
// it cleanly, and --dump-stats shows what the statistics service kept.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "RunBrivo.h"
#include "platform/core/MainThreadDispatcher.h"
#include "platform/net/Http.h"
#include "platform/net/ServicePaths.h"

namespace scenario {
namespace {

// Does the work of a frame loop for one request: drains the main-thread dispatcher about once a
// millisecond until the operation is done. After 20 seconds it gives up and returns whatever
// response the operation holds, so callers check the code or networkError.
engine::HttpResponse Fetch(engine::HttpRequest request) {
    auto operation = engine::Http::Send(std::move(request));
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!operation->isDone() && std::chrono::steady_clock::now() < limit) {
        engine::MainThreadDispatcher::Instance().Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return operation->response();
}

TEST(ServeScenario, FirstLineNamesThePortStatisticsAreKeptAndDumpedAfterAStop) {
    ScratchDir dir("serve");
    std::string base;
    {
        // Port 0 lets the system pick a free port, so parallel runs do not collide; the printed
        // line is how the test learns which one.
        BrivoProcess serve({"serve", "--port", "0", "--data-dir", "d"}, dir.path());
        std::string first;
        // Blocks until the server has printed its line, so no request is sent before then.
        ASSERT_TRUE(serve.ReadLine(first));
        const std::string prefix = "listening on 127.0.0.1:";
        ASSERT_EQ(first.rfind(prefix, 0), 0u) << first;
        const int port = std::stoi(first.substr(prefix.size()));
        EXPECT_GT(port, 0);
        base = "http://127.0.0.1:" + std::to_string(port);

        engine::HttpRequest login;
        login.method = engine::HttpRequest::Method::Post;
        login.url = base + std::string(engine::ServicePaths::kStatisticsLogin);
        login.body = R"({"titleId":"T","deviceId":"d1","deviceModel":"m","os":"o","createAccount":true})";
        const engine::HttpResponse answer = Fetch(login);
        ASSERT_EQ(answer.code, 200) << answer.error << answer.body;
        // The copy keeps the Post method; address, headers and body are replaced below. The ticket
        // comes from the login's answer, so the login has to succeed first.
        engine::HttpRequest update = login;
        update.url = base + std::string(engine::ServicePaths::kStatisticsUpdate);
        update.headers = {{"X-Session-Ticket", nlohmann::json::parse(answer.body)["sessionTicket"]}};
        update.body = R"({"statistics":[{"name":"Level","value":7}]})";
        EXPECT_EQ(Fetch(update).code, 200);
        serve.Signal(SIGTERM);
        // Zero means the server handled the signal and returned; dying from SIGTERM (15) would
        // give 143.
        EXPECT_EQ(serve.Wait(), 0);
    }
    engine::HttpRequest after;
    after.url = base + std::string(engine::ServicePaths::kInternetCheck);
    EXPECT_TRUE(Fetch(after).networkError) << "the server still answers after SIGTERM";
    engine::Http::Shutdown();

    // Runs in the same work folder, so "d" is the data folder the stopped server wrote to.
    const RunResult dump = RunBrivo({"serve", "--dump-stats", "--data-dir", "d"}, dir.path());
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    // Parses the first line only; without a newline, find gives npos and substr takes the whole
    // output.
    const auto player = nlohmann::json::parse(dump.out.substr(0, dump.out.find('\n')));
    EXPECT_EQ(player["device"], "d1");
    EXPECT_EQ(player["statistics"]["Level"], 7);

    // Nothing has created the folder "empty", so there is no database to dump and the message must
    // name the file.
    const RunResult nothing = RunBrivo({"serve", "--dump-stats", "--data-dir", "empty"}, dir.path());
    EXPECT_EQ(nothing.exitCode, 1);
    EXPECT_NE(nothing.err.find("services.db"), std::string::npos) << nothing.err;
}

TEST(ServeScenario, APortInUseIsReportedAndExitsOne) {
    ScratchDir dir("serve-busy");
    // Declared after dir and so destroyed before it: the server is killed and reaped before its
    // folder is removed.
    BrivoProcess first({"serve", "--port", "0", "--data-dir", "a"}, dir.path());
    std::string line;
    // Waiting for this line makes sure the port is taken before the second server tries it.
    ASSERT_TRUE(first.ReadLine(line));
    const std::string port = line.substr(line.rfind(':') + 1);
    // Separate data folders leave the port as the one thing the two servers contend for.
    const RunResult second = RunBrivo({"serve", "--port", port, "--data-dir", "b"}, dir.path());
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_NE(second.err.find(port), std::string::npos) << second.err;
}

}  // namespace
}  // namespace scenario
