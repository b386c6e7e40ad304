// The services server on a real socket: what each endpoint answers, what it refuses, what it keeps, and
// that it listens on the loopback address only.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "NetTestKit.h"
#include "TestFolder.h"
#include "app/server/StatisticsDatabase.h"
#include "app/server/StatisticsEndpoint.h"
#include "platform/net/ServicePaths.h"

namespace nettest {
namespace {

using engine::Http;
using engine::HttpRequest;
using engine::HttpResponse;
using Json = nlohmann::json;
namespace fs = std::filesystem;
namespace paths = engine::ServicePaths;

// Blocks until the request has ended and returns a copy of the response, which outlives the
// operation. A network error comes back the same way, with networkError set, and is not reported
// here.
HttpResponse Fetch(HttpRequest request) {
    auto operation = Http::Send(std::move(request));
    Await(*operation);
    return operation->response();
}

// The version header is off by default, so the same helper can show the refusal of a settings
// request that lacks it.
HttpResponse Get(const app::ServicesServer& server, std::string_view path, bool versionHeader = false) {
    HttpRequest request;
    request.url = server.BaseUrl() + std::string(path);
    if (versionHeader)
        request.headers = {
            {std::string(paths::kSettingsVersionHeader), std::string(paths::kSettingsVersion)}};
    return Fetch(request);
}

HttpResponse Post(const app::ServicesServer& server, std::string_view path, const std::string& body,
                  const std::string& ticket = "") {
    HttpRequest request;
    request.method = HttpRequest::Method::Post;
    request.url = server.BaseUrl() + std::string(path);
    request.body = body;
    // An empty ticket sends no header at all, which is a different case from a header with an
    // unknown ticket.
    if (!ticket.empty())
        request.headers = {{app::StatisticsEndpoint::kTicketHeader, ticket}};
    return Fetch(request);
}

// Binary mode keeps line ends as they are, so the text can be compared byte for byte with a
// response body. A file that cannot be opened gives an empty string.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class ServicesServerTest : public NetTest {
  protected:
    ServicesServerTest() { dir = testfolder::FreshTestFolder("brivo-server"); }
    // Runs after the test body, whose local server is gone by then, and before the base class
    // shuts the request backend down.
    ~ServicesServerTest() override { fs::remove_all(dir); }

    // Differs from the shared StartServer in keeping statistics on disk, in this test's folder,
    // and in collecting the server's notes. The callback holds the fixture, so the server must not
    // outlive it.
    std::unique_ptr<app::ServicesServer> Start(std::string settingsFile = AssetFile("settings.json")) {
        app::ServicesServerOptions options;
        options.settingsFile = std::move(settingsFile);
        options.dataDir = dir.string();
        options.note = [this](const std::string& line) { notes.push_back(line); };
        auto server = std::make_unique<app::ServicesServer>(options);
        std::string error;
        EXPECT_TRUE(server->Start(error)) << error;
        return server;
    }

    fs::path dir;
    std::vector<std::string> notes;
};

TEST_F(ServicesServerTest, SettingsNeedTheVersionHeaderAndComeAsTheFileStands) {
    auto server = Start();
    EXPECT_EQ(Get(*server, paths::kSettings).code, 400);
    const HttpResponse settings = Get(*server, paths::kSettings, true);
    EXPECT_EQ(settings.code, 200);
    EXPECT_EQ(settings.body, ReadText(AssetFile("settings.json")));
    EXPECT_EQ(Get(*server, paths::kInternetCheck).code, 204);
    EXPECT_EQ(Get(*server, "/nothing-here").code, 404);
    // The message is evaluated only when the check fails, that is when there is a note, so front()
    // is not called on an empty list.
    EXPECT_TRUE(notes.empty()) << notes.front();
}

TEST_F(ServicesServerTest, ASettingsFileTheGameWouldRefuseIsServedWithANoteAndAMissingOneStopsTheStart) {
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the server reads it.
    std::ofstream(dir / "bad.json") << R"([{"id": 1, "key_name": "A", "string_value": "x"}])";
    auto server = Start((dir / "bad.json").string());
    // An ASSERT, since the next line reads notes[0].
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("int_value"), std::string::npos) << notes[0];
    EXPECT_EQ(Get(*server, paths::kSettings, true).body, ReadText((dir / "bad.json").string()));

    app::ServicesServerOptions options;
    options.settingsFile = (dir / "missing.json").string();
    app::ServicesServer missing(options);
    std::string error;
    EXPECT_FALSE(missing.Start(error));
    EXPECT_NE(error.find("missing.json"), std::string::npos) << error;
}

TEST_F(ServicesServerTest, StatisticsKeepPlayersByDeviceAndTheLatestValueOfEachName) {
    auto server = Start();
    const std::string login =
        R"({"titleId":"BRIVO1","deviceId":"dev-1","deviceModel":"pc","os":"Linux 6","createAccount":true})";
    const HttpResponse first = Post(*server, paths::kStatisticsLogin, login);
    ASSERT_EQ(first.code, 200) << first.body;
    const Json a = Json::parse(first.body);
    EXPECT_TRUE(a["newlyCreated"].get<bool>());
    // The same device logs in again: it must get the same player but a new ticket, and the updates
    // below use this newer one.
    const HttpResponse second = Post(*server, paths::kStatisticsLogin, login);
    const Json b = Json::parse(second.body);
    EXPECT_FALSE(b["newlyCreated"].get<bool>());
    EXPECT_EQ(a["playerId"], b["playerId"]);
    EXPECT_NE(a["sessionTicket"], b["sessionTicket"]);
    const std::string ticket = b["sessionTicket"];

    // An unknown device that does not ask for an account gets 404. It must not leave a player
    // behind either, which the count of one in the dump confirms.
    const HttpResponse stranger = Post(
        *server, paths::kStatisticsLogin,
        R"({"titleId":"BRIVO1","deviceId":"dev-2","deviceModel":"pc","os":"Linux","createAccount":false})");
    EXPECT_EQ(stranger.code, 404);

    EXPECT_EQ(
        Post(*server, paths::kStatisticsUpdate, R"({"statistics":[{"name":"PlayTime","value":3}]})", ticket)
            .code,
        200);
    // PlayTime is sent again with 4 after 3, and the dump must show 4: a new value replaces the
    // old one and is not added to it. Level shows that negative values are accepted.
    EXPECT_EQ(Post(*server, paths::kStatisticsUpdate,
                   R"({"statistics":[{"name":"PlayTime","value":4},{"name":"Level","value":-2}]})", ticket)
                  .code,
              200);
    struct Refused {
        const char* what;
        std::string body;
        std::string ticket;
        int code;
    };
    // A valid body, so the ticket alone decides the two 401 cases. Its value of 9 would show up in
    // the dump if either were stored, where Level must still be -2.
    const std::string one = R"({"statistics":[{"name":"Level","value":9}]})";
    std::string many = R"({"statistics":[)";
    // Builds 26 well-formed entries, S0 to S25, with a comma before all but the first, so their
    // number is the one thing left to refuse. The value 2147483648 further down is one more than a
    // signed 32-bit integer holds.
    for (int i = 0; i < 26; ++i)
        many += std::string(i ? "," : "") + R"({"name":"S)" + std::to_string(i) + R"(","value":1})";
    many += "]}";
    for (const Refused& r : std::vector<Refused>{
             {"no ticket", one, "", 401},
             {"unknown ticket", one, "0123", 401},
             {"not JSON", "PlayTime=3", ticket, 400},
             {"empty list", R"({"statistics":[]})", ticket, 400},
             {"26 at once", many, ticket, 400},
             {"name with a space", R"({"statistics":[{"name":"Play Time","value":1}]})", ticket, 400},
             {"value beyond 32 bits", R"({"statistics":[{"name":"Level","value":2147483648}]})", ticket, 400},
             {"value not an integer", R"({"statistics":[{"name":"Level","value":1.5}]})", ticket, 400},
         }) {
        EXPECT_EQ(Post(*server, paths::kStatisticsUpdate, r.body, r.ticket).code, r.code) << r.what;
    }
    EXPECT_EQ(Post(*server, paths::kStatisticsLogin, R"({"titleId":"BRIVO1"})").code, 400);
    // The server is stopped before the test opens the same database, so nothing writes to it while
    // it is read.
    server->Stop();

    app::StatisticsDatabase database;
    std::string error;
    ASSERT_TRUE(database.Open(app::ServicesServer::StatisticsPath(dir.string()), true, error)) << error;
    std::ostringstream dump;
    ASSERT_TRUE(database.Dump(dump, error)) << error;
    std::istringstream lines(dump.str());
    std::string line;
    std::vector<Json> players;
    // The dump holds one JSON object per line, one for each player.
    while (std::getline(lines, line))
        players.push_back(Json::parse(line));
    ASSERT_EQ(players.size(), 1u) << dump.str();
    EXPECT_EQ(players[0]["device"], "dev-1");
    EXPECT_EQ(players[0]["logins"], 2);
    // Counts single values and not requests: one from the first accepted update and two from the
    // second. The refused ones add nothing.
    EXPECT_EQ(players[0]["updates"], 3);
    // Both sides are parsed objects, so the order of the names in the text does not matter.
    EXPECT_EQ(players[0]["statistics"], Json::parse(R"({"Level":-2,"PlayTime":4})"));
}

TEST_F(ServicesServerTest, ListensOnTheLoopbackAddressOnly) {
    auto server = Start();
    EXPECT_EQ(server->BaseUrl().rfind("http://127.0.0.1:", 0), 0u);
    ifaddrs* interfaces = nullptr;
    ASSERT_EQ(::getifaddrs(&interfaces), 0);
    std::vector<in_addr> outward;
    for (ifaddrs* i = interfaces; i; i = i->ifa_next) {
        // getifaddrs may list an interface without an address, so the pointer is tested before the
        // family is read.
        if (i->ifa_addr && i->ifa_addr->sa_family == AF_INET) {
            const in_addr address = reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr;
            // In host order the top byte is the first number of the address, so this leaves out
            // the whole 127.x.x.x range and not just 127.0.0.1.
            if ((ntohl(address.s_addr) >> 24) != 127)
                outward.push_back(address);
        }
    }
    ::freeifaddrs(interfaces);
    // Without an outward address the loop below would check nothing and pass, so the test is
    // reported as skipped instead.
    if (outward.empty())
        GTEST_SKIP() << "this machine has no address besides the loopback one";
    for (const in_addr& address : outward) {
        const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_port = htons(static_cast<std::uint16_t>(server->port()));
        target.sin_addr = address;
        // A server bound to all interfaces would accept this connection. The result is kept so
        // that the socket can be closed before the check.
        const int connected = ::connect(sock, reinterpret_cast<sockaddr*>(&target), sizeof(target));
        ::close(sock);
        std::array<char, INET_ADDRSTRLEN> text{};
        ::inet_ntop(AF_INET, &address, text.data(), text.size());
        EXPECT_NE(connected, 0) << "reachable at " << text.data();
    }
}

TEST(ServerFault, ParsesEveryKindAndRefusesTheRest) {
    using app::ServerFault;
    using Kind = ServerFault::Kind;
    struct Case {
        const char* text;
        std::optional<ServerFault> parsed;
    };
    // The delay may run from 0 to 3600 inclusive. "slow:1e3" would be 1000 and within range, so it
    // is the notation that is refused, and "Stall" shows that case matters.
    for (const Case& c : std::vector<Case>{
             {"refuse", ServerFault{Kind::Refuse}},
             {"500", ServerFault{Kind::Status500}},
             {"garbage", ServerFault{Kind::Garbage}},
             {"huge", ServerFault{Kind::Huge}},
             {"stall", ServerFault{Kind::Stall}},
             {"slow:0", ServerFault{Kind::Slow, 0}},
             {"slow:2.5", ServerFault{Kind::Slow, 2.5}},
             {"slow:3600", ServerFault{Kind::Slow, 3600}},
             {"slow:3601", std::nullopt},
             {"slow:-1", std::nullopt},
             {"slow:", std::nullopt},
             {"slow:1e3", std::nullopt},
             {"Stall", std::nullopt},
             {"", std::nullopt},
         }) {
        // A fresh string for each case, since the check below expects a message exactly when
        // parsing fails.
        std::string error;
        EXPECT_EQ(app::ParseServerFault(c.text, error), c.parsed) << c.text;
        EXPECT_EQ(error.empty(), c.parsed.has_value()) << c.text;
        if (c.parsed) {
            // Parsing and printing must be inverses down to the characters: 2.5 has to come back
            // as "slow:2.5", without padding zeros.
            EXPECT_EQ(app::ToString(*c.parsed), c.text);
        }
    }
}

}  // namespace
}  // namespace nettest
