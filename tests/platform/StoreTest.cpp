/*
 * Exercises the key-value store, its Prefs and ObscuredPrefs facades and SaveScope against real
 * SQLite files in a folder that the fixture sets up and removes around each test. The usual path
 * is that one Store writes and saves inside a block, the end of the block destroys it, and another
 * Store opened on the same path shows what reached the file. The fixture also gathers error-level
 * log lines, so tests check how often a problem is reported as well as what the calls return.
 * Permission and crash tests do part of their work in a forked child, which hands back nothing but
 * its exit status and the files it leaves.
 */
#include "TestFolder.h"
#include "platform/core/Log.h"
#include "platform/store/ObscuredPrefs.h"
#include "platform/store/Prefs.h"
#include "platform/store/SaveScope.h"
#include "platform/store/Store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

namespace engine {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened yields an empty string, because the stream iterator is at its end
// from the start. The test that also reads the -wal file relies on this when there is no such
// file.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole file. The length is passed explicitly, so zero bytes inside the string are
// written too.
void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Gives the four bytes from highest to lowest; 123456789 is 0x075BCD15 and becomes 07 5B CD 15.
// The cast to unsigned makes the shifts work on the plain bit pattern for negative values as well.
std::string BigEndian32(int value) {
    const auto bits = static_cast<unsigned>(value);
    return {static_cast<char>(bits >> 24), static_cast<char>(bits >> 16), static_cast<char>(bits >> 8),
            static_cast<char>(bits)};
}

std::string LittleEndian32(int value) {
    std::string bytes = BigEndian32(value);
    return {bytes.rbegin(), bytes.rend()};
}

// Overlapping matches count separately, since the search resumes one character after the last hit:
// "aa" occurs twice in "aaa".
std::size_t Count(const std::string& haystack, const std::string& needle) {
    std::size_t count = 0;
    for (auto at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1))
        ++count;
    return count;
}

// Gives each test its own folder and a record of the errors logged while it runs. Derived fixtures
// add only a parameter type.
class StoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = testfolder::FreshTestFolder("brivo-store-test");
        Log::SetStderrEnabled(false);
        // The callback captures this fixture, so the listener has to be removed before the fixture
        // goes away; TearDown does that with the id kept here. Levels other than Error are
        // dropped, so informational lines cannot upset the counts.
        listener_ = Log::AddListener([this](LogLevel level, std::string_view text) {
            if (level == LogLevel::Error)
                errors_.emplace_back(text);
        });
    }

    void TearDown() override {
        Log::RemoveListener(listener_);
        Log::SetStderrEnabled(true);
        fs::remove_all(dir_);
    }

    std::string DbPath() const { return (dir_ / "brivo.db").string(); }

    // Files the store moved aside, without their -wal/-shm companions.
    std::vector<fs::path> SetAside() const {
        std::vector<fs::path> found;
        for (const auto& item : fs::directory_iterator(dir_)) {
            const std::string name = item.path().filename().string();
            // The live "brivo.db" does not match the prefix. Leaving out the companions makes one
            // damaged file count as one, even when its -wal moved along with it.
            if (name.starts_with("brivo.db.damaged-") && !name.ends_with("-wal") && !name.ends_with("-shm")) {
                found.push_back(item.path());
            }
        }
        return found;
    }

    // The bytes of a healthy, closed store with enough entries to span several pages.
    std::string ValidStoreBytes() {
        // A subfolder keeps this store apart from the one at DbPath(), so the caller can still
        // place its own file there. Nothing here creates the subfolder, so Open has to do it.
        const std::string path = (dir_ / "source" / "brivo.db").string();
        {
            // The block destroys the store before its file is read, so the bytes are those of a
            // closed database and not of one still in use.
            Store store;
            EXPECT_TRUE(store.Open(path));
            for (int i = 0; i < 300; ++i) {
                // Each value is 40 copies of one letter, cycling through the alphabet: entry 27 is
                // all 'b'. The 300 texts alone make 12000 bytes of content.
                store.SetString("text" + std::to_string(i), std::string(40, static_cast<char>('a' + i % 26)));
                // The number equals the index, so a test can check a single entry later, as
                // "obscured7" holding 7.
                store.SetObscuredInt("obscured" + std::to_string(i), i);
            }
            EXPECT_TRUE(store.Save());
        }
        std::string bytes = ReadBytes(path);
        fs::remove_all(dir_ / "source");
        return bytes;
    }

    fs::path dir_;
    // Texts of the error-level log lines in the order they came, from every Store this process
    // uses during the test. What a forked child logs stays in the child's copy.
    std::vector<std::string> errors_;
    int listener_ = 0;
};

// Writes both kinds of entry, then reads them through a second Store, so the values can only have
// come from the file.
TEST_F(StoreTest, EntriesSurviveARestart) {
    struct Plain {
        std::string key;
        bool isText;
        int number;
        std::string text;
    };
    // Covers both ends of the int range, an empty text, non-ASCII keys and values, an empty key,
    // and a key holding SQL that would do damage if it were pasted into a statement instead of
    // being bound.
    const std::vector<Plain> plain = {
        {"BestScore", false, 42, ""},   {"min", false, INT_MIN, ""},
        {"max", false, INT_MAX, ""},    {"FirstOpen_String", true, 0, "2024-05-01"},
        {"empty text", true, 0, ""},    {"unicode ключ", true, 0, "värde ✓"},
        {"", true, 0, "the empty key"}, {"k'); DROP TABLE prefs; --", true, 0, "it's \"quoted\""},
    };
    // "BestScore" is also a plain key, with 42 there and 9 here, so a mix-up of the two namespaces
    // would show. The stored 0 is told from an absent entry by the default of -1 used when
    // reading.
    const std::vector<std::pair<std::string, int>> obscured = {
        {"coinsValue", 1250}, {"currentLevelID", 0}, {"neg", -7}, {"c17", INT_MIN}, {"BestScore", 9}};
    {
        Store store;
        ASSERT_TRUE(store.Open(DbPath()));
        for (const auto& entry : plain) {
            if (entry.isText) {
                store.SetString(entry.key, entry.text);
            } else {
                store.SetInt(entry.key, entry.number);
            }
        }
        for (const auto& [key, value] : obscured)
            store.SetObscuredInt(key, value);
        ASSERT_TRUE(store.Save());
    }
    Store store;
    ASSERT_TRUE(store.Open(DbPath()));
    for (const auto& entry : plain) {
        SCOPED_TRACE(entry.key);
        EXPECT_TRUE(store.HasKey(entry.key));
        if (entry.isText) {
            EXPECT_EQ(store.GetString(entry.key, "def"), entry.text);
            // Asking for an entry as the other type gives the caller's default, not a converted
            // value, although HasKey says the key is there.
            EXPECT_EQ(store.GetInt(entry.key, -1), -1);
        } else {
            EXPECT_EQ(store.GetInt(entry.key, -1), entry.number);
            EXPECT_EQ(store.GetString(entry.key, "def"), "def");
        }
    }
    for (const auto& [key, value] : obscured) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(store.HasObscuredKey(key));
        EXPECT_EQ(store.GetObscuredInt(key, -1), value);
    }
    EXPECT_EQ(store.GetInt("BestScore"), 42) << "plain and obscured keys are separate namespaces";
    EXPECT_FALSE(store.HasObscuredKey("max"));
    // Eight plain and five obscured entries make 13; the shared key "BestScore" counts once in
    // each namespace.
    EXPECT_EQ(store.Entries().size(), plain.size() + obscured.size());
    EXPECT_TRUE(errors_.empty());
}

// Changes, additions and deletions made after the last Save must all be lost on Close, while the
// same deletions followed by a Save must last.
TEST_F(StoreTest, OnlySavedStateSurvivesAReopen) {
    {
        Store store;
        ASSERT_TRUE(store.Open(DbPath()));
        store.SetInt("kept", 1);
        store.SetInt("deleted", 2);
        store.SetObscuredInt("coins", 10);
        store.SetObscuredInt("gone", 11);
        ASSERT_TRUE(store.Save());
        // From here to Close nothing is saved: two values change, one key is added and one is
        // deleted in each namespace. The reopened store has to show the state of the Save above.
        store.SetInt("kept", 100);
        store.SetInt("unsaved", 3);
        store.DeleteKey("deleted");
        store.SetObscuredInt("coins", 99);
        store.DeleteObscuredKey("gone");
        store.Close();
        EXPECT_FALSE(store.HasKey("kept")) << "Close drops the memory copy";
        ASSERT_TRUE(store.Open(DbPath()));
        EXPECT_EQ(store.GetInt("kept"), 1);
        EXPECT_FALSE(store.HasKey("unsaved"));
        EXPECT_EQ(store.GetInt("deleted"), 2);
        EXPECT_EQ(store.GetObscuredInt("coins"), 10);
        EXPECT_TRUE(store.HasObscuredKey("gone"));
    }
    {
        // Repeats only the deletions, this time with a Save, to show that a removal reaches the
        // file and leaves the other entries alone.
        Store store;
        ASSERT_TRUE(store.Open(DbPath()));
        store.DeleteKey("deleted");
        store.DeleteObscuredKey("gone");
        ASSERT_TRUE(store.Save());
    }
    Store store;
    ASSERT_TRUE(store.Open(DbPath()));
    EXPECT_FALSE(store.HasKey("deleted"));
    EXPECT_FALSE(store.HasObscuredKey("gone"));
    EXPECT_EQ(store.GetInt("kept"), 1);
    EXPECT_EQ(store.GetObscuredInt("coins"), 10);
}

// The browser build copies the file to persistent storage from this listener, so the commit must be in the
// file when it runs, and a Save() with nothing to write must not cost a copy.
TEST_F(StoreTest, CommitListenerRunsOnceTheCommitIsInTheFile) {
    Store store;
    ASSERT_TRUE(store.Open(DbPath()));
    std::vector<int> levelsOnDisk;
    store.SetCommitListener([&] {
        // A separate Store on the same path sees what is committed, not the writer's memory, so
        // each recorded level proves that the commit was finished when the listener ran.
        Store reader;
        ASSERT_TRUE(reader.Open(DbPath()));
        levelsOnDisk.push_back(reader.GetObscuredInt("currentLevelID", -1));
    });
    EXPECT_TRUE(store.Save());
    EXPECT_TRUE(levelsOnDisk.empty()) << "nothing was pending";
    store.SetObscuredInt("currentLevelID", 4);
    ASSERT_TRUE(store.Save());
    // Nothing has changed since the save before, so this one succeeds without calling the
    // listener. That is why the list ends as 4, 5 and not 4, 4, 5.
    EXPECT_TRUE(store.Save());
    store.SetObscuredInt("currentLevelID", 5);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(levelsOnDisk, (std::vector<int>{4, 5}));
    // A null listener turns the notification off; saving level 6 afterwards leaves the list at two
    // values.
    store.SetCommitListener(nullptr);
    store.SetObscuredInt("currentLevelID", 6);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(levelsOnDisk.size(), 2u);
}

TEST_F(StoreTest, DeleteAllClearsOneNamespaceAndKeepsLaterWrites) {
    {
        Store store;
        ASSERT_TRUE(store.Open(DbPath()));
        store.SetInt("a", 1);
        store.SetString("b", "x");
        store.SetObscuredInt("coins", 5);
        store.SetObscuredInt("dbri", 2);
        ASSERT_TRUE(store.Save());
        // The order matters: the clearing and the later write to "b" go out in one Save, and the
        // write must win. "b" also changes from text to int, so the old row must not shine
        // through.
        store.DeleteAll();
        store.SetInt("b", 7);
        // The same clear-then-write order for the obscured namespace. The plain "b" written just
        // before must survive it.
        store.DeleteAllObscured();
        store.SetObscuredInt("dbri", 3);
        ASSERT_TRUE(store.Save());
    }
    Store store;
    ASSERT_TRUE(store.Open(DbPath()));
    const std::vector<Store::Entry> entries = store.Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].key, "b");
    EXPECT_FALSE(entries[0].isText);
    EXPECT_EQ(entries[0].intValue, 7);
    EXPECT_EQ(entries[1].key, "dbri");
    EXPECT_TRUE(entries[1].obscured);
    EXPECT_EQ(entries[1].intValue, 3);
}

// The entries are set out of order and listed without a Save, so the order has to come from the
// listing itself: plain m and z first, then obscured a and b.
TEST_F(StoreTest, EntriesListPlainThenObscuredSortedByKey) {
    Store store;
    ASSERT_TRUE(store.Open(DbPath()));
    store.SetObscuredInt("b", -4);
    store.SetString("z", "last");
    store.SetObscuredInt("a", 3);
    store.SetInt("m", 1);
    const std::vector<Store::Entry> entries = store.Entries();
    ASSERT_EQ(entries.size(), 4u);
    // The field that does not apply keeps its default: a text entry lists the number 0, and an int
    // entry lists an empty text.
    const std::vector<std::tuple<std::string, bool, bool, int, std::string>> expected = {
        {"m", false, false, 1, ""},
        {"z", false, true, 0, "last"},
        {"a", true, false, 3, ""},
        {"b", true, false, -4, ""}};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::tie(entries[i].key, entries[i].obscured, entries[i].isText, entries[i].intValue,
                           entries[i].textValue),
                  expected[i]);
    }
}

// Looks for the raw value in the file in each form it could plausibly take: four bytes in either
// order, or decimal digits.
TEST_F(StoreTest, ObscuredValueNeverAppearsInTheFile) {
    // Both numbers lie between 2^23 and 2^31, so SQLite's record format needs a full four bytes
    // for them. A smaller number would take fewer bytes and the search for four would miss it.
    const int secret = 987654321;
    const int control = 123456789;
    {
        Store store;
        ASSERT_TRUE(store.Open(DbPath()));
        store.SetObscuredInt("coinsValue", secret);
        store.SetInt("control", control);
        ASSERT_TRUE(store.Save());
        // Setting and saving the same value again checks that the second write does not expose it
        // either.
        store.SetObscuredInt("coinsValue", secret);
        ASSERT_TRUE(store.Save());
    }
    // The write-ahead log is searched as well, since committed pages can sit there before they
    // reach the main file.
    const std::string bytes = ReadBytes(DbPath()) + ReadBytes(DbPath() + "-wal");
    // The plain control value must be found first. Without it, the zero counts below could simply
    // mean that the search looks for the wrong bytes.
    ASSERT_EQ(Count(bytes, BigEndian32(control)), 1u) << "a plain int is stored as 4 big-endian bytes";
    EXPECT_EQ(Count(bytes, BigEndian32(secret)), 0u);
    EXPECT_EQ(Count(bytes, LittleEndian32(secret)), 0u);
    EXPECT_EQ(Count(bytes, std::to_string(secret)), 0u);
}

TEST_F(StoreTest, TamperedObscuredEntryReadsAsAbsentAndIsLoggedOnce) {
    {
        Store store;
        ASSERT_TRUE(store.Open(DbPath()));
        store.SetObscuredInt("coinsValue", 500);
        store.SetObscuredInt("dbri", 4);
        ASSERT_TRUE(store.Save());
    }
    // A row of the obscured table holds the key's bytes followed at once by the 12-byte code.
    std::string bytes = ReadBytes(DbPath());
    const std::string key = "coinsValue";
    // The key must occur once, otherwise the find below could hit some other place and change the
    // wrong bytes.
    ASSERT_EQ(Count(bytes, key), 1u);
    // Flips one bit in the sixth of the twelve code bytes, as the code starts right after the key.
    // The file remains a well-formed database, so only the store's own check of the entry can
    // notice.
    bytes[bytes.find(key) + key.size() + 5] ^= 0x10;
    WriteBytes(DbPath(), bytes);
    {
        Store store;
        ASSERT_TRUE(store.Open(DbPath()));
        EXPECT_FALSE(store.HasObscuredKey(key));
        EXPECT_EQ(store.GetObscuredInt(key, -1), -1);
        EXPECT_EQ(store.GetObscuredInt("dbri"), 4);
        // The entry has been asked for twice by now, through HasObscuredKey and GetObscuredInt,
        // yet it is reported a single time, with its key in the message.
        ASSERT_EQ(errors_.size(), 1u);
        EXPECT_NE(errors_[0].find(key), std::string::npos) << errors_[0];
        EXPECT_TRUE(SetAside().empty()) << "one bad entry does not make the file damaged";
        // The test itself has changed nothing since opening, so the removal of the bad entry has
        // to be pending on its own for this Save to write it.
        ASSERT_TRUE(store.Save());
    }
    Store store;
    ASSERT_TRUE(store.Open(DbPath()));
    EXPECT_EQ(errors_.size(), 1u) << "the bad entry is removed at the next save";
    EXPECT_EQ(store.GetObscuredInt("dbri"), 4);
}

struct DamageCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // characters that GoogleTest accepts there.
    const char* name;
    // Makes the damaged file's bytes from the bytes of a healthy store.
    std::string (*damage)(const std::string& valid);
};

// A fixed pattern in place of random bytes, so every run sees the same file: it starts 13, 151,
// 38. It does not begin with the SQLite signature.
std::string Garbage(const std::string&) {
    std::string bytes(8192, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 7919 + 13) % 251);
    return bytes;
}

// Keeps the header and the first pages but loses the rest, so the file looks like a database until
// its content is checked against its length.
std::string CutInHalf(const std::string& valid) {
    return valid.substr(0, valid.size() / 2);
}

// The cases run from content that is no database at all to one that is healthy but foreign. Zero
// length matters on its own, because SQLite takes an empty file for a new database, while the
// store must treat it as damaged. A SQLite header is 100 bytes long, so 60 cuts inside it and 100
// ends right after it.
const DamageCase kDamageCases[] = {
    {"Garbage", Garbage},
    {"ZeroLength", [](const std::string&) { return std::string(); }},
    {"TextFile",
     [](const std::string&) {
         return std::string(
             "# Brivo preferences\n[prefs]\ncoinsValue = 100\nBestScore = 12\n"
             "sfxEnabled = 1\nvibrationEnabled = 0\ncurrentLevelID = 7\n");
     }},
    {"CutInHalf", CutInHalf},
    {"CutInHeader", [](const std::string& valid) { return valid.substr(0, 60); }},
    {"HeaderOnly", [](const std::string& valid) { return valid.substr(0, 100); }},
    // A healthy SQLite file of some other program: only the application id in the header differs.
    {"OtherApplication",
     [](const std::string& valid) {
         std::string bytes = valid;
         // The application id takes the four header bytes from offset 68; changing the first one
         // is enough to make the id foreign.
         bytes[68] ^= 0x55;
         return bytes;
     }},
};

class DamagedStoreTest : public StoreTest, public ::testing::WithParamInterface<DamageCase> {};

// Opening a damaged file succeeds with an empty store, and the old bytes are kept under another
// name. The single error must give both the path that was opened and the path the file was moved
// to, so that it can be found again.
TEST_P(DamagedStoreTest, IsKeptAsideAndReplacedByAFreshStore) {
    const std::string damaged = GetParam().damage(ValidStoreBytes());
    WriteBytes(DbPath(), damaged);
    {
        Store store;
        ASSERT_TRUE(store.Open(DbPath())) << store.LastError();
        EXPECT_TRUE(store.Entries().empty());
        ASSERT_EQ(errors_.size(), 1u);
        EXPECT_NE(errors_[0].find(DbPath()), std::string::npos) << errors_[0];
        const std::vector<fs::path> aside = SetAside();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(ReadBytes(aside[0]), damaged);
        EXPECT_NE(errors_[0].find(aside[0].string()), std::string::npos) << errors_[0];
        store.SetInt("level", 3);
        store.SetObscuredInt("coins", 30);
        ASSERT_TRUE(store.Save());
    }
    // The second open finds a healthy store: no further error and no second file set aside.
    Store store;
    ASSERT_TRUE(store.Open(DbPath()));
    EXPECT_EQ(store.GetInt("level"), 3);
    EXPECT_EQ(store.GetObscuredInt("coins"), 30);
    EXPECT_EQ(errors_.size(), 1u);
    EXPECT_EQ(SetAside().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedStoreTest, ::testing::ValuesIn(kDamageCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreTest, DamagedFilesGetDistinctNamesAndTakeTheirWalAlong) {
    // The first is refused before SQLite reads it, the second only by SQLite's own checks.
    const std::vector<std::string> damaged = {Garbage(""), CutInHalf(ValidStoreBytes())};
    // Both rounds use the same path, so the second file must get a name that does not overwrite
    // the first. The Store is destroyed at the end of each round, before the path is written
    // again.
    for (std::size_t round = 0; round < damaged.size(); ++round) {
        WriteBytes(DbPath(), damaged[round]);
        // Each round has its own text, so a -wal file that was lost or overwritten would show in
        // the comparison below.
        WriteBytes(DbPath() + "-wal", "stale wal " + std::to_string(round));
        Store store;
        ASSERT_TRUE(store.Open(DbPath()));
    }
    const std::vector<fs::path> aside = SetAside();
    ASSERT_EQ(aside.size(), 2u);
    std::vector<std::string> wals = {ReadBytes(aside[0].string() + "-wal"),
                                     ReadBytes(aside[1].string() + "-wal")};
    // A directory listing has no fixed order, so the contents are sorted before they are compared.
    std::sort(wals.begin(), wals.end());
    EXPECT_EQ(wals, (std::vector<std::string>{"stale wal 0", "stale wal 1"}));
    EXPECT_EQ(errors_.size(), 2u);
}

struct OpenFailure {
    const char* name;
    // Prepares the folder and returns the store path to open.
    std::string (*arrange)(const fs::path& dir);
};

class OpenFailureTest : public StoreTest, public ::testing::WithParamInterface<OpenFailure> {};

// When the path itself is unusable, Open fails instead of setting something aside and starting
// afresh.
TEST_P(OpenFailureTest, ReturnsFalseWithAReasonAndTouchesNothing) {
    const std::string path = GetParam().arrange(dir_);
    Store store;
    EXPECT_FALSE(store.Open(path));
    EXPECT_FALSE(store.IsOpen());
    // The reason must name the folder of the store: for a path ending in "data/brivo.db" the text
    // up to "data" is looked for.
    EXPECT_NE(store.LastError().find(path.substr(0, path.rfind('/'))), std::string::npos)
        << store.LastError();
    EXPECT_TRUE(SetAside().empty());
    // A store whose Open failed refuses to save, unlike one that was never opened, whose Save
    // succeeds without writing.
    EXPECT_FALSE(store.Save());
}

INSTANTIATE_TEST_SUITE_P(Paths, OpenFailureTest,
                         ::testing::Values(OpenFailure{"FolderIsAFile",
                                                       [](const fs::path& dir) {
                                                           // An ordinary file stands where the store's folder
                                                           // should be, so the folder can be neither used nor
                                                           // created.
                                                           WriteBytes(dir / "data", "a file");
                                                           return (dir / "data" / "brivo.db").string();
                                                       }},
                                           OpenFailure{"StoreIsAFolder",
                                                       [](const fs::path& dir) {
                                                           // The folder at the store's own path is given a
                                                           // child, so it is not empty and could not be
                                                           // replaced by a plain file without losing something.
                                                           fs::create_directories(dir / "brivo.db" / "x");
                                                           return (dir / "brivo.db").string();
                                                       }},
                                           OpenFailure{"EmptyPath",
                                                       [](const fs::path&) { return std::string(); }}),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs `check` in a child process as an unprivileged user (root reads and writes whatever the permission bits
// say); its result is the child's exit code.
int AsUnprivilegedUser(const std::function<int()>& check) {
    const pid_t child = fork();
    if (child == 0) {
        // The group is changed first, because a process that has given up root may no longer
        // change it. Exit code 100 marks a failure to switch, so it cannot be taken for a result
        // of the check.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(100);
        // _exit ends the child here, without returning into GoogleTest or running the fixture's
        // TearDown, which would delete the folder the parent still needs.
        _exit(check());
    }
    int status = 0;
    waitpid(child, &status, 0);
    // 101 stands for a child that did not exit normally, such as one ended by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

struct MachineFault {
    const char* name;
    mode_t fileMode;
    // Text that LastError must contain for this file mode, next to the path.
    const char* reason;
};

class MachineFaultTest : public StoreTest, public ::testing::WithParamInterface<MachineFault> {};

// A store the machine cannot read or write is not damaged: it stays where it is, untouched, and the reason is
// said; only SQLite finding the content corrupt or foreign makes a file damaged.
TEST_P(MachineFaultTest, LeavesTheFileWhereItIsAndSaysWhy) {
    // The content is that of a healthy store, so the permission bits are the only thing that can
    // make Open fail.
    const std::string bytes = ValidStoreBytes();
    WriteBytes(DbPath(), bytes);
    ASSERT_EQ(chmod(DbPath().c_str(), GetParam().fileMode), 0);
    // The folder is open to all, so that nothing but the store's fault stops the file from being moved aside.
    ASSERT_EQ(chmod(dir_.c_str(), 0777), 0);
    const std::string reason = GetParam().reason;
    // The check runs in the child's copy of this process, so it reports by number; assertions made
    // there would not reach the parent's test result.
    const int result = AsUnprivilegedUser([this, &reason] {
        Store store;
        if (store.Open(DbPath()))
            return 1;
        const std::string error = store.LastError();
        if (error.find(DbPath()) == std::string::npos || error.find(reason) == std::string::npos)
            return 2;
        return store.Save() ? 3 : 0;
    });
    // Access is given back before the assertions, so that the parent can read the file and remove
    // the folder even when it does not run as root.
    chmod(dir_.c_str(), 0755);
    chmod(DbPath().c_str(), 0644);
    EXPECT_EQ(result, 0) << "1: opened, 2: the error does not name the file and the reason, 3: saved";
    EXPECT_TRUE(SetAside().empty());
    EXPECT_EQ(ReadBytes(DbPath()), bytes);
    // With the permissions restored the very same file opens and has its entries, so the refusal
    // cost no data.
    Store store;
    ASSERT_TRUE(store.Open(DbPath()));
    EXPECT_EQ(store.GetObscuredInt("obscured7"), 7);
}

INSTANTIATE_TEST_SUITE_P(Permissions, MachineFaultTest,
                         ::testing::Values(MachineFault{"Unreadable", 0000, "cannot be read"},
                                           MachineFault{"ReadOnly", 0444, "read-only"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A save that fails (here another process holds the write lock) is logged at once, keeps its writes pending
// and succeeds at the next save once the lock is gone.
TEST_F(StoreTest, AFailedSaveIsReportedAndTriedAgainAtTheNextSave) {
    Store store;
    ASSERT_TRUE(store.Open(DbPath()));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(DbPath().c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, without waiting for a first write. A second
    // connection in this process is enough to hold it against the store.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    store.SetObscuredInt("currentLevelID", 5);
    EXPECT_FALSE(store.Save());
    EXPECT_TRUE(store.SaveFailing());
    EXPECT_EQ(store.SaveError(), "database is locked");
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_NE(errors_[0].find(DbPath()), std::string::npos) << errors_[0];
    EXPECT_NE(errors_[0].find("database is locked"), std::string::npos) << errors_[0];

    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    // A new write joins the one left from the failed save, so the next Save has to carry both.
    store.SetObscuredInt("coinsValue", 40);
    EXPECT_TRUE(store.Save());
    EXPECT_FALSE(store.SaveFailing());
    // The success clears the failure state and its text, and the error count further down stays at
    // one.
    EXPECT_EQ(store.SaveError(), "");
    Store reopened;
    ASSERT_TRUE(reopened.Open(DbPath()));
    EXPECT_EQ(reopened.GetObscuredInt("currentLevelID"), 5)
        << "the failed save's write went out with the next";
    EXPECT_EQ(reopened.GetObscuredInt("coinsValue"), 40);
    EXPECT_EQ(errors_.size(), 1u);
}

// The child saves once, writes more, then dies without saving; the parent must see exactly the saved state.
class CrashTest : public StoreTest, public ::testing::WithParamInterface<bool> {};

// Both ways out skip the Store's destructor, so neither a clean close nor a last-minute save can
// help.
TEST_P(CrashTest, KeepsOnlyWhatWasSaved) {
    const bool killed = GetParam();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child reports through its exit code: 2 means that the open failed and 3 that the save
    // failed, which the parent's assertion on the status then shows.
    if (child == 0) {
        Store store;
        if (!store.Open(DbPath()))
            _exit(2);
        store.SetInt("saved", 1);
        store.SetObscuredInt("coins", 10);
        if (!store.Save())
            _exit(3);
        // One new key and one changed value stay pending. After the restart the key must be absent
        // and coins must read 10, not 99.
        store.SetInt("unsaved", 2);
        store.SetObscuredInt("coins", 99);
        // SIGKILL cannot be caught, so the process ends on the spot without any cleanup of its
        // own.
        if (killed)
            raise(SIGKILL);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (killed) {
        ASSERT_TRUE(WIFSIGNALED(status));
    } else {
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0);
    }
    Store store;
    ASSERT_TRUE(store.Open(DbPath()));
    EXPECT_EQ(store.GetInt("saved"), 1);
    EXPECT_EQ(store.GetObscuredInt("coins"), 10);
    EXPECT_FALSE(store.HasKey("unsaved"));
    // Opening after the crash counts as a normal open, with nothing logged.
    EXPECT_TRUE(errors_.empty());
}

INSTANTIATE_TEST_SUITE_P(Exit, CrashTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Killed" : "ExitWithoutSave"; });

// Saves requested inside a scope return true at once, but the commit waits until the outermost
// scope ends.
TEST_F(StoreTest, SaveScopeJoinsTheSavesAskedForInsideItIntoOneCommit) {
    Store store;
    ASSERT_TRUE(store.Open(DbPath()));
    // Routes the ObscuredPrefs and Prefs calls below to this store.
    Store::SetCurrent(&store);
    // Opens a fresh Store for each look, so it sees committed values only; -1 means that the key
    // is not in the file.
    auto onDisk = [this](const char* key) {
        Store other;
        EXPECT_TRUE(other.Open(DbPath()));
        return other.GetObscuredInt(key, -1);
    };
    ObscuredPrefs::SetInt("level", 1);
    EXPECT_TRUE(ObscuredPrefs::Save());
    EXPECT_EQ(onDisk("level"), 1) << "outside a scope a save commits at once";
    {
        SaveScope claim;
        ObscuredPrefs::SetInt("coinsValue", 100);
        EXPECT_TRUE(ObscuredPrefs::Save());
        {
            SaveScope unlock;
            ObscuredPrefs::SetInt("c3", 1);
            // The request comes through the other facade and from an inner scope, yet it joins the
            // same commit, because both facades work on the current store.
            EXPECT_TRUE(Prefs::Save());
        }
        // This value is set after the last request for a save and still goes out when the outer
        // scope ends, since the commit takes everything pending by then.
        ObscuredPrefs::SetInt("dbri", 1);
        EXPECT_EQ(onDisk("coinsValue"), -1);
        EXPECT_EQ(onDisk("c3"), -1) << "an inner scope leaves the commit to the outermost";
    }
    EXPECT_EQ(onDisk("coinsValue"), 100);
    EXPECT_EQ(onDisk("c3"), 1);
    EXPECT_EQ(onDisk("dbri"), 1);
    {
        SaveScope nothingAsked;
        // The new value stays in the store's memory. No save was requested, so the file keeps 1.
        ObscuredPrefs::SetInt("level", 2);
    }
    EXPECT_EQ(onDisk("level"), 1) << "a scope commits only when a save was asked for in it";
    EXPECT_TRUE(errors_.empty());
}

// Without a file, saving has nothing to do and counts as success, so callers need no special case.
TEST_F(StoreTest, AStoreNeverOpenedKeepsItsValuesInMemoryAndSavesQuietly) {
    Store memory;
    memory.SetObscuredInt("currentLevelID", 4);
    EXPECT_TRUE(memory.Save());
    EXPECT_EQ(memory.GetObscuredInt("currentLevelID"), 4);
    EXPECT_FALSE(memory.SaveFailing());
    EXPECT_TRUE(errors_.empty());
}

TEST_F(StoreTest, FacadesUseTheCurrentStoreAndFallBackToMemory) {
    // The test depends on no store being current at the start; otherwise the first calls would not
    // reach the fallback.
    ASSERT_EQ(Store::Current(), nullptr);
    EXPECT_EQ(Prefs::GetInt("facade-fallback", 5), 5);
    Prefs::SetInt("facade-fallback", 6);
    ObscuredPrefs::SetInt("facade-fallback", 7);
    Prefs::Save();
    EXPECT_EQ(Prefs::GetInt("facade-fallback"), 6);
    EXPECT_EQ(ObscuredPrefs::GetInt("facade-fallback"), 7);
    EXPECT_TRUE(errors_.empty()) << "saving with no current store is not an error";
    {
        Store store;
        ASSERT_TRUE(store.Open(DbPath()));
        Store::SetCurrent(&store);
        // The fallback's values are not carried over when a store becomes current.
        EXPECT_FALSE(Prefs::HasKey("facade-fallback"));
        Prefs::SetString("name", "brivo");
        Prefs::SetInt("sfxEnabled", 0);
        ObscuredPrefs::SetInt("coinsValue", 40);
        EXPECT_FALSE(ObscuredPrefs::HasKey("name"));
        EXPECT_EQ(Prefs::GetInt("coinsValue", -1), -1);
        // Asked for through the obscured facade, the save also writes the plain entries, as the
        // reads after the reopen confirm.
        ObscuredPrefs::Save();
        // Both deletions come after the save and are gone with the store, so the reopened file
        // still has sfxEnabled 0 and coinsValue 40.
        Prefs::DeleteKey("sfxEnabled");
        ObscuredPrefs::DeleteKey("coinsValue");
        EXPECT_FALSE(Prefs::HasKey("sfxEnabled"));
        EXPECT_FALSE(ObscuredPrefs::HasKey("coinsValue"));
    }
    EXPECT_EQ(Store::Current(), nullptr) << "a destroyed store stops being current";
    Store store;
    ASSERT_TRUE(store.Open(DbPath()));
    EXPECT_EQ(store.GetString("name"), "brivo");
    EXPECT_EQ(store.GetInt("sfxEnabled", 1), 0);
    EXPECT_EQ(store.GetObscuredInt("coinsValue"), 40);
}

}  // namespace
}  // namespace engine
