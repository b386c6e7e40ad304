/*
 * Turns the command line into a ParseResult in two passes over one State. The scan walks the
 * arguments from left to right, applies each option through its table row at once and collects the
 * remaining words. Interpretation then takes the first word as the command, checks that the
 * options seen belong to it, and fills in that command's part of the result. What depends on the
 * command waits for the second pass, because options may come before the command word. The first
 * error ends the parse, and its message is the only thing a failed result carries over.
 */
#include "app/CommandLine.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

#include "platform/core/Calendar.h"
#include "platform/net/ServicesConfig.h"

namespace app {
namespace {

// Both limits are inclusive and apply to width and height alike. SetSize builds its message from
// them, but the help text repeats the numbers by hand, so change both together.
constexpr int kMinSize = 64;
constexpr int kMaxSize = 8192;
// A shorter frame step makes simulated time crawl (a second takes a million frames) and loses the float
// precision of the times the game adds up.
constexpr double kMinDt = 1e-6;

// Succeeds only when the number takes up the whole text: "12x" stops at the x and fails, as do an
// empty text, a leading space or plus sign, and a value that does not fit T. With "12x" the 12 has
// already been written to out by then, so callers may use out only after true.
template <typename T>
bool ParseWhole(std::string_view text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return !text.empty() && ec == std::errc() && ptr == end;
}

// The same whole-text rule for decimal numbers, with or without an exponent: "0.5" and "1e-3"
// pass, hexadecimal does not. from_chars also accepts "inf" and "nan"; the isfinite test turns
// them away, so the range checks of the callers never meet a NaN, which would slip through
// comparisons such as seconds < 0.
bool ParseReal(std::string_view text, double& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out, std::chars_format::general);
    return !text.empty() && ec == std::errc() && ptr == end && std::isfinite(out);
}

std::string Quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

// Where an option may be used. Global options go with every command; the others only with their own.
enum class Scope { Global, Game, Prefs, Layout, Levels, Serve, Gallery };

// Declared ahead because Apply takes a State while State holds pointers to OptionSpec, which in
// turn holds an Apply.
struct State;
using Apply = bool (*)(State&, std::string_view name, std::string_view value);

// One row of the option table. The name includes its dashes and is compared exactly. A row without
// a value gets an empty text in apply, and apply returns false only after it has set an error
// through Fail.
struct OptionSpec {
    std::string_view name;
    bool takesValue;
    Scope scope;
    Apply apply;
};

// All that the two passes share. The string views in it point into the text of argv, so they hold
// only while argv does; what must outlive the parse has to be copied into result.
struct State {
    ParseResult result;
    // Arguments that are not options, in order. The first is the command, so the operands of a
    // command start at index 1.
    std::vector<std::string_view> words;
    // The table rows of the options applied, one entry per use, in the order given. CheckScopes
    // needs them once the command is known.
    std::vector<const OptionSpec*> seen;
    // Read once the command is known: a level count for the bot, a range for layout.
    std::optional<std::string_view> levelsText;
    // Optional because level 0 is a valid request and could not stand for "not given".
    std::optional<int> layoutLevel;
    bool layoutJson = false;
    std::string layoutPlot;
    bool obscured = false;
    ServeCommand serve;
    std::string galleryOut;

    // Returns false so that a check can report and leave in one statement. Callers stop at the
    // first false, which keeps a later message from replacing this one.
    bool Fail(std::string message) {
        result.error = std::move(message);
        return false;
    }
};

// Shared by the options that store a plain text; a repeated option overwrites the earlier value.
// Since an empty value is refused, later checks may read an empty layoutPlot or galleryOut as
// "option not given".
bool SetText(std::string& field, State& s, std::string_view name, std::string_view value) {
    if (value.empty())
        return s.Fail(std::string(name) + " needs a non-empty value");
    field = value;
    return true;
}

// The field changes only after the checks pass, so a bad value leaves the default or an earlier
// value in place.
bool SetSize(int& field, State& s, std::string_view name, std::string_view value) {
    int size = 0;
    if (!ParseWhole(value, size) || size < kMinSize || size > kMaxSize) {
        return s.Fail(std::string(name) + " must be a whole number from " + std::to_string(kMinSize) +
                      " to " + std::to_string(kMaxSize) + ", got " + Quoted(value));
    }
    field = size;
    return true;
}

// Splits at the first colon only, so the file name may hold colons itself: "2.5:C:/a.png" gives
// 2.5 seconds and the file "C:/a.png". Seconds are read as a real number and may be 0.
bool ApplyScreenshot(State& s, std::string_view name, std::string_view value) {
    const auto colon = value.find(':');
    if (colon == std::string_view::npos) {
        return s.Fail(std::string(name) + " must be SECONDS:FILE.png, got " + Quoted(value));
    }
    double seconds = 0.0;
    const std::string_view time = value.substr(0, colon);
    if (!ParseReal(time, seconds) || seconds < 0.0) {
        return s.Fail(std::string(name) + " time must be a number >= 0, got " + Quoted(time));
    }
    const std::string_view file = value.substr(colon + 1);
    if (file.empty())
        return s.Fail(std::string(name) + " needs a file name after ':', got " + Quoted(value));
    // Appends where most setters overwrite: each use of the option adds one more screenshot, kept
    // in the order given and not sorted by time.
    s.result.options.screenshots.push_back({seconds, std::string(file)});
    return true;
}

// --help and --version are answered before the scan; they are listed so that "--help=x" reads as a misuse
// rather than as an unknown option.
bool AnsweredBeforeScan(State&, std::string_view, std::string_view) {
    return true;
}

bool ApplyServices(State& s, std::string_view name, std::string_view value) {
    std::string_view base = value;
    while (base.ends_with('/'))
        base.remove_suffix(1);
    if (!engine::ServicesConfig::IsWebAddress(base))
        return s.Fail(std::string(name) + " must be an http:// or https:// address, got " + Quoted(value));
    s.result.options.services = base;
    return true;
}

// Zero is let through on purpose: it asks for any free port. 65535 is the highest port number TCP
// has.
bool ApplyPort(State& s, std::string_view name, std::string_view value) {
    int port = 0;
    if (!ParseWhole(value, port) || port < 0 || port > 65535)
        return s.Fail(std::string(name) + " must be a whole number from 0 to 65535, got " + Quoted(value));
    s.serve.port = port;
    return true;
}

// The parser of faults explains what is wrong in error; this puts the option name before that
// explanation and the typed value after it.
bool ApplyFault(State& s, std::string_view name, std::string_view value) {
    std::string error;
    std::optional<ServerFault> fault = ParseServerFault(value, error);
    if (!fault)
        return s.Fail(std::string(name) + ": " + error + ", got " + Quoted(value));
    s.serve.fault = *fault;
    return true;
}

// The single list of known options. The size must equal the number of rows: one row too many does
// not compile, but one too few leaves a last row with an empty name and a null apply. The flag
// rows return the value of their assignment, which is true and so also reports success. A new row
// needs its line in the help text and a scope that CheckScopes handles.
constexpr std::array<OptionSpec, 32> kOptions{{
    {"--help", false, Scope::Global, AnsweredBeforeScan},
    {"-h", false, Scope::Global, AnsweredBeforeScan},
    {"--version", false, Scope::Global, AnsweredBeforeScan},
    {"--data-dir", true, Scope::Global,
     [](State& s, std::string_view n, std::string_view v) {
         return SetText(s.result.options.dataDir, s, n, v);
     }},
    {"--config", true, Scope::Global,
     [](State& s, std::string_view n, std::string_view v) {
         return SetText(s.result.options.config, s, n, v);
     }},
    {"--seed", true, Scope::Global,
     [](State& s, std::string_view n, std::string_view v) {
         std::uint32_t seed = 0;
         // The unsigned 32-bit type does the range check: 4294967296 does not fit, and a minus
         // sign is not accepted for an unsigned number.
         if (!ParseWhole(v, seed)) {
             return s.Fail(std::string(n) + " must be a whole number from 0 to 4294967295, got " + Quoted(v));
         }
         s.result.options.seed = seed;
         return true;
     }},
    {"--headless", false, Scope::Game,
     [](State& s, std::string_view, std::string_view) { return s.result.options.headless = true; }},
    {"--dt", true, Scope::Game,
     [](State& s, std::string_view n, std::string_view v) {
         double dt = 0.0;
         // The limits are compared as double, before the narrowing to float. The float nearest to
         // 0.000001 is slightly smaller than it, so a check after the cast would refuse the lowest
         // value the message allows.
         if (!ParseReal(v, dt) || dt < kMinDt || dt > 1.0) {
             return s.Fail(std::string(n) + " must be a number from 0.000001 to 1, got " + Quoted(v));
         }
         s.result.options.dt = static_cast<float>(dt);
         return true;
     }},
    {"--frames", true, Scope::Game,
     [](State& s, std::string_view n, std::string_view v) {
         int frames = 0;
         if (!ParseWhole(v, frames) || frames < 0) {
             return s.Fail(std::string(n) + " must be a whole number >= 0, got " + Quoted(v));
         }
         s.result.options.frames = frames;
         return true;
     }},
    {"--seconds", true, Scope::Game,
     [](State& s, std::string_view n, std::string_view v) {
         double seconds = 0.0;
         if (!ParseReal(v, seconds) || seconds < 0.0) {
             return s.Fail(std::string(n) + " must be a number >= 0, got " + Quoted(v));
         }
         s.result.options.seconds = seconds;
         return true;
     }},
    {"--script", true, Scope::Game,
     [](State& s, std::string_view n, std::string_view v) {
         return SetText(s.result.options.script, s, n, v);
     }},
    {"--trace", true, Scope::Game,
     [](State& s, std::string_view n, std::string_view v) {
         return SetText(s.result.options.trace, s, n, v);
     }},
    {"--autoplay", false, Scope::Game,
     [](State& s, std::string_view, std::string_view) { return s.result.options.autoplay = true; }},
    {"--levels", true, Scope::Levels,
     [](State& s, std::string_view, std::string_view v) {
         // Only kept here, unchecked: "5" is a count for the bot and "3-7" a range for layout, and
         // the command word may still follow.
         s.levelsText = v;
         return true;
     }},
    {"--screenshot", true, Scope::Game, ApplyScreenshot},
    {"--scene", true, Scope::Game,
     [](State& s, std::string_view n, std::string_view v) {
         return SetText(s.result.options.scene, s, n, v);
     }},
    {"--date", true, Scope::Game,
     [](State& s, std::string_view n, std::string_view v) {
         // The parsed date serves as a check alone; what is stored is the text as typed.
         if (!engine::LocalDate::Parse(v))
             return s.Fail(std::string(n) + " must be a calendar date YYYY-MM-DD, got " + Quoted(v));
         s.result.options.date = v;
         return true;
     }},
    {"--width", true, Scope::Game,
     [](State& s, std::string_view n, std::string_view v) {
         return SetSize(s.result.options.width, s, n, v);
     }},
    {"--height", true, Scope::Game,
     [](State& s, std::string_view n, std::string_view v) {
         return SetSize(s.result.options.height, s, n, v);
     }},
    {"--services", true, Scope::Game, ApplyServices},
    {"--offline", false, Scope::Game,
     [](State& s, std::string_view, std::string_view) { return s.result.options.offline = true; }},
    {"--ad-viewer", true, Scope::Game,
     [](State& s, std::string_view n, std::string_view v) {
         if (v != "watch" && v != "close-early" && v != "ignore")
             return s.Fail(std::string(n) + " must be watch, close-early or ignore, got " + Quoted(v));
         s.result.options.adViewer = v;
         return true;
     }},
    {"--port", true, Scope::Serve, ApplyPort},
    {"--settings", true, Scope::Serve,
     [](State& s, std::string_view n, std::string_view v) { return SetText(s.serve.settings, s, n, v); }},
    {"--ads", true, Scope::Serve,
     [](State& s, std::string_view n, std::string_view v) { return SetText(s.serve.ads, s, n, v); }},
    {"--fault", true, Scope::Serve, ApplyFault},
    {"--dump-stats", false, Scope::Serve,
     [](State& s, std::string_view, std::string_view) { return s.serve.dumpStats = true; }},
    {"--obscured", false, Scope::Prefs,
     [](State& s, std::string_view, std::string_view) { return s.obscured = true; }},
    {"--level", true, Scope::Layout,
     [](State& s, std::string_view n, std::string_view v) {
         int level = 0;
         if (!ParseWhole(v, level) || level < 0) {
             return s.Fail(std::string(n) + " must be a whole number >= 0, got " + Quoted(v));
         }
         s.layoutLevel = level;
         return true;
     }},
    {"--json", false, Scope::Layout,
     [](State& s, std::string_view, std::string_view) { return s.layoutJson = true; }},
    {"--out", true, Scope::Gallery,
     [](State& s, std::string_view n, std::string_view v) { return SetText(s.galleryOut, s, n, v); }},
    {"--plot", true, Scope::Layout,
     [](State& s, std::string_view n, std::string_view v) {
         // Asks for more than the ending itself: "a.png" passes, while ".png" has no name before
         // the ending and is refused. The comparison is case-sensitive, so "a.PNG" is refused too.
         const auto endsWith = [v](std::string_view tail) {
             return v.size() > tail.size() && v.substr(v.size() - tail.size()) == tail;
         };
         if (!endsWith(".png") && !endsWith(".svg"))
             return s.Fail(std::string(n) + " FILE must end in .png or .svg, got " + Quoted(v));
         return SetText(s.layoutPlot, s, n, v);
     }},
}};

// Matches full names only, so a shortened option such as "--head" is unknown. The pointer leads
// into the constant table and stays valid, which lets State keep it in seen.
const OptionSpec* FindOption(std::string_view name) {
    for (const OptionSpec& option : kOptions) {
        if (option.name == name)
            return &option;
    }
    return nullptr;
}

bool IsHelpOrVersion(std::string_view arg) {
    return arg == "--help" || arg == "-h" || arg == "--version";
}

// A negative number is a value (for example `prefs set KEY -5`), not an option.
bool LooksLikeOption(std::string_view arg) {
    // A lone "-" is an ordinary word, while "--" counts as an option and is picked out by the
    // scan.
    if (arg.size() < 2 || arg[0] != '-')
        return false;
    double number = 0.0;
    // "-5" and "-1.5e3" are values. "-5x" and "-inf" are not finite numbers in full, so they count
    // as options and end up as unknown ones.
    return !ParseReal(arg, number);
}

// Applies options as it meets them, so when one is repeated the later use wins for those that
// store a single value. Whether an option suits the command is not judged here.
bool ScanArguments(State& s, const std::vector<std::string_view>& args) {
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (optionsEnded || !LooksLikeOption(arg)) {
            s.words.push_back(arg);
            continue;
        }
        // Must come before the table lookup, which has no row for "--" and would report it as
        // unknown. Only the first one is dropped; a second "--" is kept as a word.
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        const auto equals = arg.find('=');
        // Without an equals sign find gives npos and the name is the whole argument. Only the
        // first sign splits: "--config=a=b" sets config to "a=b".
        const std::string_view name = arg.substr(0, equals);
        const OptionSpec* option = FindOption(name);
        if (option == nullptr)
            return s.Fail("unknown option " + Quoted(name));
        std::string_view value;
        if (equals != std::string_view::npos) {
            if (!option->takesValue)
                return s.Fail(std::string(name) + " takes no value");
            value = arg.substr(equals + 1);
        } else if (option->takesValue) {
            // A following option is not swallowed as the value: "--script --trace t" reports that
            // --script needs a value. A text that starts with a dash can still be given as
            // "--out=-dir". A negative number does pass as a value and is left to the range check
            // of the option.
            if (i + 1 >= args.size() || LooksLikeOption(args[i + 1])) {
                return s.Fail(std::string(name) + " needs a value");
            }
            // Advances the loop's own index, so the value is not scanned again as a word.
            value = args[++i];
        }
        if (!option->apply(s, name, value))
            return false;
        s.seen.push_back(option);
    }
    return true;
}

// Each form sets how many words it takes, counting "prefs" itself, and its text for the message;
// the check for surplus words below then serves all four.
bool ParsePrefsWords(State& s) {
    const auto& w = s.words;
    if (w.size() < 2)
        return s.Fail("'prefs' needs list, get KEY, set KEY VALUE or reset");
    PrefsCommand prefs;
    std::size_t expected = 2;
    std::string_view form;
    if (w[1] == "list") {
        prefs.kind = PrefsCommand::List;
        form = "prefs list";
    } else if (w[1] == "reset") {
        prefs.kind = PrefsCommand::Reset;
        form = "prefs reset";
    } else if (w[1] == "get") {
        prefs.kind = PrefsCommand::Get;
        expected = 3;
        form = "prefs get KEY";
        // The size test must come first, since it guards the access to w[2]. An empty key is
        // refused here and in set, but set accepts an empty VALUE.
        if (w.size() < 3 || w[2].empty())
            return s.Fail("'prefs get' needs KEY");
        prefs.key = w[2];
    } else if (w[1] == "set") {
        prefs.kind = PrefsCommand::Set;
        expected = 4;
        form = "prefs set KEY VALUE";
        if (w.size() < 4 || w[2].empty())
            return s.Fail("'prefs set' needs KEY and VALUE");
        prefs.key = w[2];
        prefs.value = w[3];
    } else {
        return s.Fail("unknown prefs command " + Quoted(w[1]) + " (expected list, get, set or reset)");
    }
    // w[expected] is the first word too many: in "prefs get K x" expected is 3, so the message
    // names x.
    if (w.size() > expected) {
        return s.Fail("unexpected argument " + Quoted(w[expected]) + " after '" + std::string(form) + "'");
    }
    if (s.obscured) {
        int value = 0;
        if (prefs.kind != PrefsCommand::Set && prefs.kind != PrefsCommand::Get)
            return s.Fail("--obscured is only for 'prefs get' and 'prefs set'");
        // The number is parsed only to check it, and the command carries the text on. An empty
        // VALUE, allowed for a plain set, fails here.
        if (prefs.kind == PrefsCommand::Set && !ParseWhole(prefs.value, value)) {
            return s.Fail("--obscured VALUE must be a whole number, got " + Quoted(prefs.value));
        }
        prefs.obscured = true;
    }
    s.result.prefs = std::move(prefs);
    return true;
}

// Accepts exactly one of a single level and a range, and a plot only with a range.
bool ParseLayout(State& s) {
    if (s.words.size() > 1)
        return s.Fail("unexpected argument " + Quoted(s.words[1]) + " after 'layout'");
    LayoutCommand layout;
    layout.json = s.layoutJson;
    layout.level = s.layoutLevel;
    layout.plot = s.layoutPlot;
    if (s.levelsText) {
        const std::string_view text = *s.levelsText;
        // Splits at the first dash: "3-7" gives 3 and 7, and "5-5" is a range of one level. "-1-5"
        // fails because nothing stands before its first dash, and "3--7" because the second number
        // reads as -7. The upper end needs no test against zero, as it may not be below the lower
        // one.
        const auto dash = text.find('-');
        int first = 0;
        int last = 0;
        if (dash == std::string_view::npos || !ParseWhole(text.substr(0, dash), first) ||
            !ParseWhole(text.substr(dash + 1), last) || first < 0 || first > last) {
            return s.Fail("--levels must be A-B with 0 <= A <= B, got " + Quoted(text));
        }
        layout.range = std::make_pair(first, last);
    }
    if (layout.level && layout.range)
        return s.Fail("--level and --levels cannot be used together");
    if (!layout.level && !layout.range)
        return s.Fail("'layout' needs --level N or --levels A-B");
    if (!layout.plot.empty() && !layout.range)
        return s.Fail("--plot draws a range of levels: it needs --levels A-B");
    s.result.layout = layout;
    return true;
}

bool ParseGallery(State& s) {
    if (s.words.size() > 1)
        return s.Fail("unexpected argument " + Quoted(s.words[1]) + " after 'gallery'");
    if (s.galleryOut.empty())
        return s.Fail("'gallery' needs --out DIR");
    s.result.gallery = GalleryCommand{s.galleryOut};
    return true;
}

// Runs after the whole scan, so --levels may stand before --autoplay. Without --levels the option
// keeps its default; an explicit 0 is refused.
bool ParseGameLevels(State& s) {
    if (!s.levelsText)
        return true;
    if (!s.result.options.autoplay)
        return s.Fail("--levels needs --autoplay");
    int levels = 0;
    if (!ParseWhole(*s.levelsText, levels) || levels < 1) {
        return s.Fail("--levels must be a whole number >= 1, got " + Quoted(*s.levelsText));
    }
    s.result.options.levels = levels;
    return true;
}

// Options that belong to another command are errors rather than silently ignored.
bool CheckScopes(State& s, std::string_view command) {
    // Walks the options in the order typed, so the leftmost misplaced one is reported.
    for (const OptionSpec* option : s.seen) {
        const std::string name(option->name);
        switch (option->scope) {
            case Scope::Global:
                break;
            case Scope::Game:
                if (!command.empty())
                    return s.Fail(name + " cannot be used with '" + std::string(command) + "'");
                break;
            case Scope::Levels:
                // Allowed with the game and with layout, whose own parsers read the text
                // differently.
                if (command == "prefs" || command == "serve" || command == "gallery")
                    return s.Fail(name + " cannot be used with '" + std::string(command) + "'");
                break;
            case Scope::Prefs:
                if (command != "prefs")
                    return s.Fail(name + " is only for 'prefs set'");
                break;
            case Scope::Layout:
                if (command != "layout")
                    return s.Fail(name + " is only for 'layout'");
                break;
            case Scope::Serve:
                if (command != "serve")
                    return s.Fail(name + " is only for 'serve'");
                // dumpStats was set during the scan, so the order does not matter: "--port 80
                // --dump-stats" and the reverse both name --port. Repeating --dump-stats itself is
                // fine.
                if (s.serve.dumpStats && option->name != "--dump-stats")
                    return s.Fail(name + " cannot be used with --dump-stats");
                break;
            case Scope::Gallery:
                if (command != "gallery")
                    return s.Fail(name + " is only for 'gallery'");
                break;
        }
    }
    // These pairs are tested for the game alone; with a subcommand the loop above has already
    // refused them by scope.
    if (command.empty() && s.result.options.frames && s.result.options.seconds) {
        return s.Fail("--frames and --seconds cannot be used together");
    }
    if (command.empty() && s.result.options.offline && !s.result.options.services.empty()) {
        return s.Fail("--services and --offline cannot be used together");
    }
    return true;
}

bool ParseServe(State& s) {
    if (s.words.size() > 1)
        return s.Fail("unexpected argument " + Quoted(s.words[1]) + " after 'serve'");
    s.result.serve = s.serve;
    return true;
}

// Checks the command word before the scopes, so a mistyped command is reported as such and not as
// a misplaced option. A subcommand fills its own part of the result; the game fills none of them.
bool Interpret(State& s) {
    const std::string_view command = s.words.empty() ? std::string_view() : s.words.front();
    // The test for no words at all keeps a bare call apart from an empty first argument: the
    // former starts the game, the latter is an unknown command.
    if (!s.words.empty() && command != "prefs" && command != "layout" && command != "serve" &&
        command != "gallery") {
        return s.Fail("unknown command " + Quoted(command));
    }
    if (!CheckScopes(s, command))
        return false;
    if (command == "prefs")
        return ParsePrefsWords(s);
    if (command == "layout")
        return ParseLayout(s);
    if (command == "serve")
        return ParseServe(s);
    if (command == "gallery")
        return ParseGallery(s);
    return ParseGameLevels(s);
}

}  // namespace

// Skips argv[0], treats a null argv as no arguments and a null entry as an empty one. The
// arguments are only viewed, not copied.
ParseResult ParseCommandLine(int argc, const char* const* argv) {
    std::vector<std::string_view> args;
    for (int i = 1; i < argc && argv != nullptr; ++i)
        args.emplace_back(argv[i] != nullptr ? argv[i] : "");

    State s;
    // --help and --version answer even when the rest of the line is wrong.
    for (std::string_view arg : args) {
        // After "--" the rest are plain words, so "-- --help" does not print the help but fails as
        // an unknown command.
        if (arg == "--")
            break;
        if (IsHelpOrVersion(arg)) {
            ParseResult help;
            help.ok = true;
            help.exitCode = 0;
            // The first of these options on the line decides, so help and version are never both
            // set.
            help.options.help = arg == "--help" || arg == "-h";
            help.options.version = !help.options.help;
            return help;
        }
    }
    if (ScanArguments(s, args) && Interpret(s)) {
        s.result.ok = true;
        s.result.exitCode = 0;
        return std::move(s.result);
    }
    // Starts from a fresh result so that options applied before the error do not reach the caller;
    // ok and exitCode keep their defaults.
    ParseResult failed;
    failed.error = std::move(s.result.error);
    return failed;
}

std::string UsageHint() {
    return "usage: brivo [options] | brivo prefs ... | brivo layout ... | brivo serve ... | brivo gallery "
           "...  "
           "(brivo --help)";
}

// Limits and defaults are written out by hand here and have to follow the table and the constants
// above. The raw string ends at the first closing parenthesis directly followed by a double quote,
// so the text must not contain that pair.
std::string UsageText() {
    return R"(usage: brivo [options]
       brivo prefs list | get KEY [--obscured] | set KEY VALUE [--obscured] | reset
       brivo layout --level N [--json] | --levels A-B [--json] [--plot FILE]
       brivo serve [--port N] [--settings FILE] [--ads FILE] [--fault KIND] | --dump-stats
       brivo gallery --out DIR

Runs the game. Without --headless it opens a window; with --headless it runs on a simulated clock
and, without --frames or --seconds, until the script quits or ends.

Options (--data-dir, --config and --seed also go with the subcommands, before or after their words):
  --headless                 no window and no GPU; the clock advances by --dt each frame
  --data-dir DIR             where preferences are kept (default: the user's data folder)
  --config FILE              configuration file (service addresses, ids, links, keys;
                             default: config.json in the game's assets)
  --seed N                   seed of the random generator, 0 to 4294967295
  --dt SECONDS               simulated frame step, 0.000001 to 1 (default 1/60)
  --frames N                 stop after N frames
  --seconds S                stop after S seconds of real time (not with --frames)
  --script FILE              play the input script FILE
  --trace FILE               write a JSON Lines trace to FILE
  --autoplay                 let the bot play, one line per level
  --levels N                 with --autoplay: stop after N levels (N >= 1)
  --screenshot SECONDS:FILE.png
                             save a screenshot at that real time; may be repeated
  --scene NAME               start in scene NAME instead of the game (Demo: the engine demo)
  --width W, --height H      window size in pixels, 64 to 8192 (default 540 x 960)
  --date YYYY-MM-DD          the local date the game sees (the daily bonus); default: today
  --services URL             base address of the settings, internet check, statistics and ad services,
                             in place of the configuration's
  --offline                  no services: nothing is requested, no ads
  --ad-viewer WHO            who watches a shown ad: watch (to the end, then close), close-early
                             (closes at once, no reward) or ignore (the script's clicks or the player);
                             default: watch when headless without a script or with --autoplay
  --help, -h                 print this help and exit
  --version                  print the version and exit
Options take their value as "--flag value" or "--flag=value"; "--" ends the options.

prefs:
  list                       print every stored entry
  get KEY [--obscured]       print one entry; --obscured reads the obscured store
  set KEY VALUE [--obscured] store an entry; --obscured stores an integer in the obscured store
  reset                      delete every entry

layout:
  --level N                  describe the layout of level N (N >= 0); --json as JSON
  --levels A-B               one row per level A to B: trains on rails, fastest train, parking places
                             (--json: the whole description of each level, one JSON line a level)
  --plot FILE                with --levels: draw those rows as curves into FILE (.png or .svg)

serve (services on 127.0.0.1 until interrupted; its first line is "listening on 127.0.0.1:PORT"):
  --port N                   port to listen on, 0 for any free one (default 8088)
  --settings FILE            the JSON array of settings entries to serve (default: settings.json in
                             the game's assets)
  --ads FILE                 the ad networks' fill, latency, ad lengths and report delay (default:
                             ads.json in the game's assets)
  --fault KIND               answer every request wrongly: refuse, 500, garbage, huge (10 MB),
                             stall (headers, then nothing) or slow:S (S seconds late)
  --dump-stats               print the stored player statistics (services.db in --data-dir), one
                             JSON line a player, and exit

gallery (needs a display; xvfb-run will do):
  --out DIR                  draw every car skin, train, platform piece and effect to PNG files in DIR

Script (one command a line, # starts a comment; T in seconds of real time, X and Y fractions of
the screen from 0 to 1 with the origin at the bottom left):
  at T press X Y    at T move X Y    at T release    at T tap X Y    at T click NAME
  at T key back     at T dump        at T quit

Exit status: 0 on success, 1 when the run fails, 2 for a usage error.
)";
}

}  // namespace app
