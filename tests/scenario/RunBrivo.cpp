/*
 * Starts the brivo binary with fork and exec, either to its end with the output caught in files,
 * or in the background with standard output on a pipe. On both paths the child first changes to
 * the work folder and redirects its descriptors, then calls ExecBrivo, so relative names in the
 * arguments resolve in that folder. PlayScript and TraceEvents share the name t.jsonl: the first
 * has the run write it, the second reads it back.
 */
#include "RunBrivo.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <fstream>
#include <sstream>

namespace scenario {

namespace fs = std::filesystem;

ScratchDir::ScratchDir(const std::string& tag) {
    // Keeps two folders with the same tag apart within one process, as the process id does between
    // processes.
    static std::atomic<int> counter{0};
    path_ = fs::temp_directory_path() /
            ("brivo-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(path_);
    fs::create_directories(path_);
}

ScratchDir::~ScratchDir() {
    // A destructor must not throw, so a failed removal is ignored through the error code.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

fs::path ScratchDir::Write(const std::string& name, const std::string& text) const {
    fs::path p = path_ / name;
    std::ofstream(p, std::ios::binary) << text;
    return p;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<std::string> ReadLines(const fs::path& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

// In a forked child: runs brivo with `args`, exit code 127 when it cannot.
[[noreturn]] void ExecBrivo(const std::vector<std::string>& args) {
    std::vector<std::string> argv{BRIVO_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    // These pointers lead into the strings of argv, which must not change or go away before execv.
    std::vector<char*> cargs;
    for (auto& a : argv)
        cargs.push_back(a.data());
    cargs.push_back(nullptr);
    ::execv(cargs[0], cargs.data());
    ::_exit(127);
}

RunResult RunBrivo(const std::vector<std::string>& args, const fs::path& workDir) {
    fs::path outPath = workDir / ".stdout", errPath = workDir / ".stderr";
    pid_t pid = ::fork();
    if (pid == 0) {
        // _exit leaves without running the exit handlers or flushing the stdio buffers the child
        // copied from the test process.
        if (::chdir(workDir.c_str()) != 0)
            ::_exit(127);
        // Opened after the chdir, so workDir has to be absolute: a relative one would be looked up
        // inside itself.
        int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ExecBrivo(args);
    }
    RunResult r;
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A run ended by SIGKILL (9), for example, gives 137.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = ReadFile(outPath);
    r.err = ReadFile(errPath);
    return r;
}

RunResult PlayScript(const ScratchDir& dir, const std::string& script, const std::vector<std::string>& more) {
    dir.Write("s.txt", script);
    std::vector<std::string> args{"--headless", "--data-dir", "d", "--script", "s.txt", "--trace", "t.jsonl"};
    args.insert(args.end(), more.begin(), more.end());
    return RunBrivo(args, dir.path());
}

std::vector<nlohmann::json> TraceEvents(const ScratchDir& dir, const std::string& ev) {
    std::vector<nlohmann::json> events;
    for (const std::string& line : ReadLines(dir / "t.jsonl")) {
        nlohmann::json event = nlohmann::json::parse(line);
        if (ev.empty() || event["ev"] == ev)
            events.push_back(std::move(event));
    }
    return events;
}

BrivoProcess::BrivoProcess(const std::vector<std::string>& args, const fs::path& workDir) {
    int pipeEnds[2];
    // With no pipe, pid_ and out_ stay -1: ReadLine then returns false, Signal does nothing and
    // Wait returns -1.
    if (::pipe(pipeEnds) != 0)
        return;
    const fs::path errPath = workDir / ".stderr";
    pid_ = ::fork();
    if (pid_ == 0) {
        if (::chdir(workDir.c_str()) != 0)
            ::_exit(127);
        int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(pipeEnds[1], 1);
        ::dup2(err, 2);
        ::close(pipeEnds[0]);
        ExecBrivo(args);
    }
    ::close(pipeEnds[1]);
    // The parent's write end had to be closed first: while it is open, read never reports the end
    // of the output.
    out_ = pipeEnds[0];
}

BrivoProcess::~BrivoProcess() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        Wait();
    }
    if (out_ >= 0)
        ::close(out_);
}

bool BrivoProcess::ReadLine(std::string& line) {
    // One read may bring part of a line or several. With "ab\ncd" in buffer_, the call returns
    // "ab" and leaves "cd" for the next one.
    while (true) {
        const auto newline = buffer_.find('\n');
        if (newline != std::string::npos) {
            line = buffer_.substr(0, newline);
            buffer_.erase(0, newline + 1);
            return true;
        }
        char chunk[4096];
        const ssize_t n = out_ >= 0 ? ::read(out_, chunk, sizeof chunk) : 0;
        if (n <= 0)
            return false;
        buffer_.append(chunk, static_cast<std::size_t>(n));
    }
}

void BrivoProcess::Signal(int signal) {
    // kill with -1 would signal every process this user may signal.
    if (pid_ > 0)
        ::kill(pid_, signal);
}

int BrivoProcess::Wait() {
    if (pid_ <= 0)
        return -1;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    // Forgets the reaped id, which the system may reuse, so the destructor neither kills nor waits
    // for it again.
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace scenario
