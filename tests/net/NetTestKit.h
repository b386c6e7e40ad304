// Pieces shared by the web request and services server tests: a services server on a real socket, and a
// wait for a request that drains the main-thread dispatcher the way a frame does.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "app/server/ServicesServer.h"
#include "platform/core/MainThreadDispatcher.h"
#include "platform/net/Http.h"

namespace nettest {

inline std::string AssetFile(const std::string& name) {
    return std::string(BRIVO_SOURCE_DIR) + "/assets/" + name;
}

// Started on a free port with the game's settings file and statistics kept in memory.
inline std::unique_ptr<app::ServicesServer> StartServer(
    app::ServerFault fault = {}, std::string settingsFile = AssetFile("settings.json")) {
    app::ServicesServerOptions options;
    options.settingsFile = std::move(settingsFile);
    options.fault = fault;
    auto server = std::make_unique<app::ServicesServer>(options);
    std::string error;
    EXPECT_TRUE(server->Start(error)) << error;
    return server;
}

// Drains the dispatcher until the operation is done; a safety limit far beyond any time-out keeps a broken
// build from hanging the suite. Returns the number of drains it took.
inline int Await(const engine::HttpOperation& operation) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int drains = 0;
    while (!operation.isDone() && std::chrono::steady_clock::now() < limit) {
        engine::MainThreadDispatcher::Instance().Drain();
        ++drains;
        if (!operation.isDone())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(operation.isDone()) << "the request never ended";
    return drains;
}

// Every test leaves no backend thread and no queued outcome behind.
class NetTest : public testing::Test {
  protected:
    ~NetTest() override {
        engine::Http::Shutdown();
        engine::MainThreadDispatcher::Instance().Drain();
    }
};

}  // namespace nettest
