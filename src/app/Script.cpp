/*
 * Turns the text of an input script into a list of timed commands. LoadScript reads the file and
 * hands its contents to ParseScript, which cuts it into lines, drops comments, and passes the
 * words of each remaining line to ParseLine. The first bad line ends the parse with its line
 * number and no commands; otherwise the commands come back sorted by time. The words are string
 * views into the script text, so that text must stay alive while it is parsed.
 */
#include "app/Script.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <system_error>
#include <utility>

namespace app {
namespace {

using Kind = ScriptCommand::Kind;

struct CommandSpec {
    std::string_view word;
    Kind kind;
    std::string_view form;  // how the command reads in full, for messages
};

// ParseLine looks commands up here by word. A new entry also needs a case in its switch if it
// takes arguments, and the array size must be raised with it.
constexpr std::array<CommandSpec, 8> kCommands{{
    {"press", Kind::Press, "press X Y"},
    {"move", Kind::Move, "move X Y"},
    {"release", Kind::Release, "release"},
    {"tap", Kind::Tap, "tap X Y"},
    {"click", Kind::Click, "click NAME"},
    {"key", Kind::Key, "key back"},
    {"dump", Kind::Dump, "dump"},
    {"quit", Kind::Quit, "quit"},
}};

// The whole word must be a finite number. "0.5" and "1e-2" pass; "0.5s" and "+1" fail, and the
// isfinite test turns away "inf" and "nan", which std::from_chars accepts.
bool ParseNumber(std::string_view text, double& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out, std::chars_format::general);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

// Splits at any run of white space. A carriage return counts as white space, so lines ending in CR
// LF need no special care. The cast is needed because std::isspace is undefined for negative char
// values.
std::vector<std::string_view> SplitWords(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
        // Trailing spaces leave an empty stretch at the end, which is not a word.
        if (i > start)
            words.push_back(line.substr(start, i - start));
    }
    return words;
}

// Parses one non-empty line; returns the problem, or an empty string when the line is good.
std::string ParseLine(const std::vector<std::string_view>& w, ScriptCommand& out) {
    if (w.size() < 3 || w[0] != "at")
        return "expected 'at T COMMAND'";
    if (!ParseNumber(w[1], out.time))
        return "T must be a number, got '" + std::string(w[1]) + "'";
    if (out.time < 0.0)
        return "T must be >= 0, got '" + std::string(w[1]) + "'";

    const auto command = std::find_if(kCommands.begin(), kCommands.end(),
                                      [&](const CommandSpec& c) { return c.word == w[2]; });
    if (command == kCommands.end())
        return "unknown command '" + std::string(w[2]) + "'";
    out.kind = command->kind;
    const std::string word(command->word);
    // Number of words the command takes, counting "at" and the time. It starts at 3, the cases
    // with arguments raise it, and anything beyond it is an error after the switch.
    std::size_t used = 3;
    switch (command->kind) {
        case Kind::Press:
        case Kind::Move:
        case Kind::Tap: {
            if (w.size() < 5)
                return "'" + word + "' needs X and Y";
            // Pairs each axis name with its target field, so X and Y share one check and the
            // message names the right one. Both limits are allowed: 0 and 1 pass, 1.01 does not.
            const std::array<std::pair<std::string_view, float*>, 2> coords{{{"X", &out.x}, {"Y", &out.y}}};
            for (std::size_t i = 0; i < coords.size(); ++i) {
                const auto [axis, field] = coords[i];
                double value = 0.0;
                if (!ParseNumber(w[3 + i], value)) {
                    return std::string(axis) + " must be a number, got '" + std::string(w[3 + i]) + "'";
                }
                if (value < 0.0 || value > 1.0)
                    return std::string(axis) + " must be between 0 and 1";
                *field = static_cast<float>(value);
            }
            used = 5;
            break;
        }
        case Kind::Click:
            if (w.size() < 4)
                return "'click' needs NAME";
            out.name = w[3];
            used = 4;
            break;
        case Kind::Key:
            if (w.size() < 4)
                return "'key' needs a key name (back)";
            if (w[3] != "back")
                return "unknown key '" + std::string(w[3]) + "' (only 'back')";
            out.name = w[3];
            used = 4;
            break;
        case Kind::Release:
        case Kind::Dump:
        case Kind::Quit:
            break;
    }
    // For "at 1 tap 0.5 0.5 now" there are 6 words and 5 used, so the message is "unexpected text
    // after 'tap X Y'".
    if (w.size() > used)
        return "unexpected text after '" + std::string(command->form) + "'";
    return {};
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

ScriptParseResult ParseScript(std::string_view text) {
    ScriptParseResult result;
    // Editors on some systems start UTF-8 files with a byte order mark.
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    if (text.starts_with(kBom))
        text.remove_prefix(kBom.size());

    int lineNumber = 0;
    while (!text.empty()) {
        // Counted before blank and comment lines are skipped, so messages give the line as an
        // editor shows it.
        ++lineNumber;
        const auto newline = text.find('\n');
        // On a last line without a line break, find gives npos, and substr then takes all the
        // rest.
        std::string_view line = text.substr(0, newline);
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        // A # starts a comment anywhere in the line, even inside a word: "click A#1" clicks A.
        line = line.substr(0, line.find('#'));

        const std::vector<std::string_view> words = SplitWords(line);
        if (words.empty())
            continue;
        ScriptCommand command;
        command.line = lineNumber;
        if (std::string problem = ParseLine(words, command); !problem.empty()) {
            result.error = "script:" + std::to_string(lineNumber) + ": " + problem;
            // Commands from earlier lines are dropped, so a caller never gets half a script.
            result.commands.clear();
            return result;
        }
        result.commands.push_back(std::move(command));
    }
    // The sort must be stable: commands with the same time keep the order of their lines, so a
    // press and a release both at 1 stay in that order.
    std::stable_sort(result.commands.begin(), result.commands.end(),
                     [](const ScriptCommand& a, const ScriptCommand& b) { return a.time < b.time; });
    result.ok = true;
    return result;
}

ScriptParseResult LoadScript(const std::string& path) {
    ScriptParseResult failed;
    const auto cannotRead = [&] {
        failed.error = "script: cannot read " + path + ": " + std::generic_category().message(errno);
        return failed;
    };
    // C streams report why a read failed (a directory, say), where iostreams only say that it did.
    errno = 0;
    // The deleter closes the file on each way out, and unique_ptr does not call it for a null
    // pointer. In the read error case below, the message is built from errno before the file is
    // closed.
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return cannotRead();
    std::string contents;
    std::array<char, 4096> buffer;
    std::size_t count = 0;
    while ((count = std::fread(buffer.data(), 1, buffer.size(), file.get())) > 0)
        contents.append(buffer.data(), count);
    // fread returns 0 both at the end of the file and on an error, and only ferror tells them
    // apart.
    if (std::ferror(file.get()))
        return cannotRead();
    return ParseScript(contents);
}

}  // namespace app
