// Runs the real brivo binary in a scratch folder and collects its exit code, output and trace.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace scenario {

struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// A fresh folder under the system temp dir, removed when the object dies.
class ScratchDir {
  public:
    explicit ScratchDir(const std::string& tag);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    // Writes a text file inside the folder and returns its path.
    std::filesystem::path Write(const std::string& name, const std::string& text) const;

  private:
    std::filesystem::path path_;
};

// Arguments are passed without a shell.
RunResult RunBrivo(const std::vector<std::string>& args, const std::filesystem::path& workDir);

// Writes `script` to s.txt and plays it headless, the store in d and the trace in t.jsonl, with `more`
// arguments after those.
RunResult PlayScript(const ScratchDir& dir, const std::string& script,
                     const std::vector<std::string>& more = {});
// The lines of the trace t.jsonl; only the events `ev` when it is given.
std::vector<nlohmann::json> TraceEvents(const ScratchDir& dir, const std::string& ev = "");

// The brivo binary running in the background, for tests that act while it runs (signals, kills). Its
// standard output is read line by line; standard error goes to workDir/.stderr. A process still running
// when the object dies is killed.
class BrivoProcess {
  public:
    BrivoProcess(const std::vector<std::string>& args, const std::filesystem::path& workDir);
    ~BrivoProcess();
    BrivoProcess(const BrivoProcess&) = delete;
    BrivoProcess& operator=(const BrivoProcess&) = delete;

    // The next line of standard output without its newline; false at the end of the output.
    bool ReadLine(std::string& line);
    void Signal(int signal);
    // Waits for the end; the exit code, or 128 + the signal that ended it.
    int Wait();

  private:
    int pid_ = -1;
    int out_ = -1;
    std::string buffer_;
};

std::string ReadFile(const std::filesystem::path& path);
std::vector<std::string> ReadLines(const std::filesystem::path& path);

}  // namespace scenario
