/*
 * Lists, reads, writes or clears the entries of a data directory's store from the command line.
 * RunPrefsTool prepares the directory and opens the store before it looks at the command, so a
 * failure there ends any command with status 1. Set and Reset make their changes first and then
 * call Save, whose result decides the exit status.
 */
#include "app/PrefsTool.h"

#include <charconv>
#include <ostream>

#include "app/DataDirectory.h"
#include "platform/store/Store.h"

namespace app {
namespace {

// Accepts only text that is an integer from end to end and fits an int. "12" and "-3" pass; "12a",
// "+5", " 7", an empty string and 99999999999 do not.
bool ParseInt(const std::string& text, int& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && !text.empty();
}

}  // namespace

int RunPrefsTool(const PrefsCommand& command, const std::string& dataDir, std::ostream& out,
                 std::ostream& err) {
    std::string error;
    if (!PrepareDataDirectory(dataDir, error)) {
        err << "brivo prefs: " << error << "\n";
        return 1;
    }
    engine::Store store;
    if (!store.Open(StorePath(dataDir))) {
        err << "brivo prefs: " << store.LastError() << "\n";
        return 1;
    }
    switch (command.kind) {
        case PrefsCommand::List:
            for (const auto& e : store.Entries()) {
                out << (e.obscured ? "obscured " : "") << e.key << " = ";
                if (e.isText)
                    out << '"' << e.textValue << '"';
                else
                    out << e.intValue;
                out << "\n";
            }
            return 0;
        case PrefsCommand::Get:
            if (command.obscured) {
                if (!store.HasObscuredKey(command.key)) {
                    err << "brivo prefs: no obscured key " << command.key << "\n";
                    return 1;
                }
                out << store.GetObscuredInt(command.key) << "\n";
                return 0;
            }
            if (!store.HasKey(command.key)) {
                err << "brivo prefs: no key " << command.key << "\n";
                return 1;
            }
            for (const auto& e : store.Entries()) {
                // Plain and obscured entries are listed together, so an obscured one with the same
                // key has to be passed over here.
                if (e.obscured || e.key != command.key)
                    continue;
                if (e.isText)
                    out << e.textValue << "\n";
                else
                    out << e.intValue << "\n";
            }
            return 0;
        case PrefsCommand::Set: {
            int value = 0;
            // The value's form picks its type: 12 is stored as an integer, while 12a or a number
            // too large for an int becomes text. Obscured entries have no text form, so there the
            // same input is refused with status 2.
            bool isInt = ParseInt(command.value, value);
            if (command.obscured) {
                if (!isInt) {
                    err << "brivo prefs: an obscured value must be an integer, not '" << command.value
                        << "'\n";
                    return 2;
                }
                store.SetObscuredInt(command.key, value);
            } else if (isInt) {
                store.SetInt(command.key, value);
            } else {
                store.SetString(command.key, command.value);
            }
            return store.Save() ? 0 : 1;
        }
        case PrefsCommand::Reset:
            // The plain and the obscured entries are cleared by separate calls, and a full reset
            // needs both before the save.
            store.DeleteAll();
            store.DeleteAllObscured();
            if (!store.Save())
                return 1;
            out << "store reset: " << store.Path() << "\n";
            return 0;
    }
    return 2;
}

}  // namespace app
