// The statistics login and uploads against the game's own services server on a real socket.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>
#include <filesystem>
#include <sstream>

#include "ServicesTestKit.h"
#include "TestFolder.h"
#include "app/server/StatisticsDatabase.h"
#include "platform/net/StatisticsClient.h"
#include "platform/store/Prefs.h"
#include "services/PlayfabManager.h"

namespace servicestest {
namespace {

using Brivo::PlayfabManager;
using engine::Prefs;
using Stat = RecordingServicesSink::Stat;
using Result = Brivo::ServicesSink::StatResult;
namespace fs = std::filesystem;

class PlayfabManagerTest : public ServicesTest {
  protected:
    PlayfabManagerTest() {
        dir = testfolder::FreshTestFolder("brivo-playfab");
        config.statisticsTitleId = "BRIVO1";
    }
    // The client is reset first so that it no longer works with the server. The server then goes
    // before its data folder is deleted, because it keeps its statistics there.
    ~PlayfabManagerTest() override {
        engine::StatisticsClient::Reset();
        server.reset();
        fs::remove_all(dir);
    }

    // Starts a server that keeps its statistics in the folder of the test, so they can be read
    // after it stops. It returns void because ASSERT needs that; a failed start ends this
    // function, not the calling test.
    void ServeKeeping(app::ServerFault fault = {}) {
        app::ServicesServerOptions options;
        options.settingsFile = AssetFile("settings.json");
        options.dataDir = dir.string();
        options.fault = fault;
        server = std::make_unique<app::ServicesServer>(options);
        std::string error;
        ASSERT_TRUE(server->Start(error)) << error;
        config.enabled = true;
        config.UseServicesAt(server->BaseUrl());
        engine::ServicesConfig::SetCurrent(config);
    }

    PlayfabManager* StartManager() {
        PlayfabManager* manager =
            engine::GameObject::Create("PlayfabManager")->AddComponent<PlayfabManager>();
        Step();
        return manager;
    }

    // What the server kept, one JSON object a player.
    std::vector<nlohmann::json> Kept() {
        // The server is stopped before its database file is opened from here. A test that calls
        // this can send nothing afterwards, so it belongs at the end.
        server->Stop();
        app::StatisticsDatabase database;
        std::string error;
        std::ostringstream out;
        EXPECT_TRUE(database.Open(app::ServicesServer::StatisticsPath(dir.string()), true, error) &&
                    database.Dump(out, error))
            << error;
        std::vector<nlohmann::json> players;
        std::istringstream lines(out.str());
        // The dump holds one JSON object per line, and each line is parsed on its own.
        for (std::string line; std::getline(lines, line);)
            players.push_back(nlohmann::json::parse(line));
        return players;
    }

    fs::path dir;
};

TEST_F(PlayfabManagerTest, LogsInByTheStoredDeviceIdSendsPlayTimeAndThenEachUpload) {
    ServeKeeping();
    Prefs::SetInt("PlayTime", 5);
    PlayfabManager* manager = StartManager();
    EXPECT_EQ(PlayfabManager::instance(), manager);
    // The play time is sent once the login has succeeded, so this first report also marks the
    // moment from which uploads are accepted.
    ASSERT_GE(StepUntil([&] { return sink.stats.size() == 1; }), 0);
    EXPECT_TRUE(manager->_isLogin);
    manager->SavePlayerLevel(3);
    ASSERT_GE(StepUntil([&] { return sink.stats.size() == 2; }), 0);
    EXPECT_EQ(sink.stats, (std::vector<Stat>{{"PlayTime", 5, Result::sent}, {"Level", 3, Result::sent}}));
    const std::string device = Prefs::GetString("DeviceId");
    EXPECT_FALSE(device.empty());

    // The next start logs in as the same player.
    engine::Destroy(manager->gameObject());
    Step();
    Prefs::SetInt("PlayTime", 6);
    StartManager();
    ASSERT_GE(StepUntil([&] { return sink.stats.size() == 3; }), 0);
    EXPECT_EQ(Prefs::GetString("DeviceId"), device);
    const std::vector<nlohmann::json> players = Kept();
    ASSERT_EQ(players.size(), 1u);
    EXPECT_EQ(players[0]["device"], device);
    EXPECT_EQ(players[0]["title"], "BRIVO1");
    EXPECT_EQ(players[0]["logins"], 2);
    // Level is left from the first session, while the PlayTime of 5 was replaced by 6: an upload
    // overwrites its own statistic and leaves the others alone.
    EXPECT_EQ(players[0]["statistics"], nlohmann::json::parse(R"({"Level":3,"PlayTime":6})"));
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(PlayfabManagerTest, UploadsBeforeALoginAreDroppedAndAFailedLoginKeepsThemOff) {
    // The delay keeps the login open while the next lines run, so the upload comes before the
    // manager is logged in.
    ServeKeeping({app::ServerFault::Kind::Slow, 0.3});
    PlayfabManager* manager = StartManager();
    manager->SavePlayerData("ContinueRV", 1);  // the login is still on its way
    EXPECT_EQ(sink.stats, (std::vector<Stat>{{"ContinueRV", 1, Result::dropped}}));
    ASSERT_GE(StepUntil([&] { return sink.stats.size() == 2; }), 0);
    EXPECT_TRUE(manager->_isLogin);
    // Two reports in all: the early upload is not held back and sent after the login, only the
    // play time follows.
    EXPECT_EQ(sink.stats.back().name, "PlayTime");
    engine::Destroy(manager->gameObject());
    Step();
    server.reset();
    // The second half compares the complete list again, so the reports of the first half have to
    // go.
    sink.stats.clear();

    ServeKeeping({app::ServerFault::Kind::Status500});
    manager = StartManager();
    // A failed login produces no statistic report, so the log is the only sign that it has ended.
    // It is logged as information, and the error list stays empty.
    ASSERT_GE(StepUntil([&] {
                  return std::any_of(infos.begin(), infos.end(),
                                     [](const std::string& l) { return l.find("login failed") != l.npos; });
              }),
              0);
    manager->SavePlayerData("AddCoinRV", 2);
    Step(30);
    EXPECT_FALSE(manager->_isLogin);
    EXPECT_EQ(sink.stats, (std::vector<Stat>{{"AddCoinRV", 2, Result::dropped}}));
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(PlayfabManagerTest, AFailedUploadIsLoggedAsAnErrorAndNotTriedAgain) {
    ServeKeeping();
    PlayfabManager* manager = StartManager();
    ASSERT_GE(StepUntil([&] { return sink.stats.size() == 1; }), 0);
    // Stopped only after the login, so the manager still takes itself for logged in and really
    // sends. The result is therefore "failed" and not "dropped".
    server->Stop();
    manager->SavePlayerData("Level", 4);
    ASSERT_GE(StepUntil([&] { return sink.stats.size() == 2; }), 0);
    EXPECT_EQ(sink.stats.back(), (Stat{"Level", 4, Result::failed}));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("/api/stats/update"), std::string::npos) << errors[0];
    // Leaves many frames in which a second attempt would add another report or error.
    Step(120);
    EXPECT_EQ(sink.stats.size(), 2u) << "a failed upload is not tried again";
}

TEST_F(PlayfabManagerTest, WithTheServicesOffNothingIsAskedAndUploadsAreDropped) {
    PlayfabManager* manager = StartManager();
    manager->SavePlayerData("Level", 1);
    Step(10);
    EXPECT_FALSE(manager->_isLogin);
    EXPECT_EQ(sink.stats, (std::vector<Stat>{{"Level", 1, Result::dropped}}));
    // The id is made only when a login is attempted, so a game with the services off stores none.
    EXPECT_FALSE(Prefs::HasKey("DeviceId")) << "no login, no id";
}

}  // namespace
}  // namespace servicestest
