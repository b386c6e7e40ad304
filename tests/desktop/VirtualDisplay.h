// Child processes and a virtual display (Xvfb) for the desktop tests that need a window.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace desktop_test {

// The full path of an executable on PATH; empty when there is none.
std::string FindOnPath(const std::string& name);
// Spawns `argv` with stdout and stderr going to `log`; -1 on failure. `closeFd`, when given, is closed in
// the child.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& log,
            int closeFd = -1);
// The environment of this process with some variables replaced.
std::vector<std::string> Environment(const std::vector<std::pair<std::string, std::string>>& overrides);
// Waits for the child to exit, at most `limit`; kills it past that. Its exit status, or -1 when killed.
int WaitFor(pid_t pid, std::chrono::seconds limit);
std::string ReadFile(const std::string& path);

// An Xvfb server on a display number it picks itself (-displayfd), for the life of the object.
class VirtualDisplay {
  public:
    VirtualDisplay() = default;
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // False with the reason when the server does not come up.
    bool Start(const std::string& xvfb, const std::string& log, std::string& error);
    const std::string& display() const { return display_; }

  private:
    pid_t pid_ = -1;
    std::string display_;
};

// One virtual display for the tests of a suite, with a fresh folder of its own below the test temporary
// folder for Xvfb's log and whatever the tests write. Started in SetUpTestSuite, stopped in
// TearDownTestSuite; each test's SetUp skips on `skip` and fails on `failure`.
struct SuiteDisplay {
    // Starts Xvfb in the folder `folder`-PID; `skipReason` is what `skip` says when Xvfb is not installed.
    // False, with `skip` or `failure` set, when there is no display.
    bool Start(const std::string& folder, const std::string& skipReason);
    // Stops the server and removes the folder.
    void Stop();
    const std::string& display() const { return server->display(); }

    std::string skip, failure;
    std::filesystem::path dir;
    std::unique_ptr<VirtualDisplay> server;
};

}  // namespace desktop_test
