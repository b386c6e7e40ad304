/*
 * Runs child processes for the desktop tests and keeps an Xvfb server alive for a suite.
 * SuiteDisplay looks the server up on PATH, makes a folder for its log and hands both to
 * VirtualDisplay, which spawns it and reads the display number back through a pipe. Stopping goes
 * the other way, server first and folder second.
 */
#include "VirtualDisplay.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

extern char** environ;

namespace desktop_test {

namespace fs = std::filesystem;

std::string FindOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        // An empty PATH entry means the current directory, so "/usr/bin::/bin" also looks in "."
        // between the two.
        const fs::path candidate = fs::path(dir.empty() ? "." : dir) / name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    }
    return {};
}

pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& log,
            int closeFd) {
    // The arrays only borrow the characters of argv and env, and each must end with a null
    // pointer. argv[0] has to be a path, because posix_spawn does not search PATH.
    std::vector<char*> args, envp;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Must follow the open: stderr becomes a copy of the new stdout, so both write to one file
    // with a shared position.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (closeFd >= 0)
        posix_spawn_file_actions_addclose(&actions, closeFd);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

std::vector<std::string> Environment(const std::vector<std::pair<std::string, std::string>>& overrides) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string key = entry.substr(0, entry.find('='));
        // Overridden variables are left out here and appended below, so the child does not see two
        // entries for one name.
        if (std::none_of(overrides.begin(), overrides.end(), [&](const auto& o) { return o.first == key; }))
            env.push_back(entry);
    }
    for (const auto& [key, value] : overrides)
        env.push_back(key + "=" + value);
    return env;
}

int WaitFor(pid_t pid, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    // WNOHANG makes waitpid return 0 while the child still runs, which allows a time limit. After
    // the kill, the blocking waitpid collects the child so that no zombie stays behind.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // A child ended by a signal has no exit status and also gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

VirtualDisplay::~VirtualDisplay() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        // Waits until the server is really gone, so its log is no longer being written when the
        // caller removes the folder.
        waitpid(pid_, nullptr, 0);
    }
}

bool VirtualDisplay::Start(const std::string& xvfb, const std::string& log, std::string& error) {
    int fds[2];
    if (pipe(fds) != 0) {
        error = "no pipe for Xvfb";
        return false;
    }
    // The child inherits the pipe's write end and learns its number from the argument; the read
    // end is closed in it.
    pid_ =
        Spawn({xvfb, "-displayfd", std::to_string(fds[1]), "-screen", "0", "540x960x24", "-nolisten", "tcp"},
              Environment({}), log, fds[0]);
    // With the parent's copy closed, a server that dies ends the pipe and the read below returns
    // at once instead of waiting out the timeout.
    close(fds[1]);
    if (pid_ < 0) {
        close(fds[0]);
        error = "cannot start " + xvfb;
        return false;
    }
    // Xvfb writes the display number once it accepts clients.
    std::string number;
    // Waits up to 20 seconds for each byte. "7" and a newline give the display ":7".
    pollfd ready{fds[0], POLLIN, 0};
    while (poll(&ready, 1, 20000) > 0) {
        char c = 0;
        if (read(fds[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        error = "Xvfb did not start: " + ReadFile(log);
        return false;
    }
    display_ = ":" + number;
    return true;
}

bool SuiteDisplay::Start(const std::string& folder, const std::string& skipReason) {
    const std::string xvfb = FindOnPath("Xvfb");
    if (xvfb.empty()) {
        skip = skipReason;
        return false;
    }
    // The process id keeps test programs running at the same time out of each other's folder.
    dir = fs::path(testing::TempDir()) / (folder + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    server = std::make_unique<VirtualDisplay>();
    return server->Start(xvfb, (dir / "xvfb.log").string(), failure);
}

void SuiteDisplay::Stop() {
    server.reset();
    if (!dir.empty())
        fs::remove_all(dir);
}

}  // namespace desktop_test
