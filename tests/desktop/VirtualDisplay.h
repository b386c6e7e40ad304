// Child processes and a virtual display (Xvfb) for the desktop tests that need a window.
#pragma once

#include <sys/types.h>

#include <chrono>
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

}  // namespace desktop_test
