// Store on SQLite 3. The file holds two WITHOUT ROWID tables, prefs(key, value) with an INTEGER or TEXT value
// and obscured(key, code) with a 12-byte code, and is marked as ours by the header's application id and user
// version. Journal mode is WAL with synchronous=NORMAL: a commit appends to the WAL without waiting for the
// disk, so a save point costs tens of microseconds instead of an fsync. A committed Save() survives the
// process being killed (the WAL is in the system's hands once COMMIT returns) and an interrupted one leaves
// the previous state; only a power cut can take back the last commits, and then still leaves a whole store.
//
// Obscured code: three little-endian 32-bit words
//   salt   random, drawn afresh each time the entry is saved
//   coded  value XOR Mix(Hash(key) XOR salt)
//   check  Mix(Mix(Hash(key) XOR salt XOR kCheckSeed) + value)
// Hash is FNV-1a over the key's bytes, Mix the MurmurHash3 finaliser. The plain number never appears in the
// file, the same value saved twice looks different, and a code edited by hand or moved to another key fails
// the check and reads as absent.
#include "platform/store/Store.h"

#include "platform/core/Log.h"
#include "platform/store/ObscuredInt.h"

#include <sqlite3.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <system_error>
#include <utility>

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr int kApplicationId = 0x4252564F;  // "BRVO"
constexpr int kSchemaVersion = 1;
constexpr std::uint32_t kCheckSeed = 0x5A17C0DEu;
constexpr std::size_t kCodeSize = 12;
// Opening waits out another process's commit; a save point gives up sooner, because it holds up a frame,
// and is tried again at the next one.
constexpr int kBusyTimeoutMs = 2000;
constexpr int kSaveBusyTimeoutMs = 100;

const char* const kSchemaSql =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID;"
    "CREATE TABLE obscured(key TEXT PRIMARY KEY NOT NULL, code BLOB NOT NULL) WITHOUT ROWID;";

std::uint32_t Hash(std::string_view key) {
    std::uint32_t h = 2166136261u;
    for (char c : key) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return h;
}

std::uint32_t Mix(std::uint32_t h) {
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

using Code = std::array<unsigned char, kCodeSize>;

void PutWord(Code& code, std::size_t at, std::uint32_t word) {
    for (std::size_t i = 0; i < 4; ++i)
        code[at + i] = static_cast<unsigned char>(word >> (8 * i));
}

std::uint32_t GetWord(const unsigned char* bytes, std::size_t at) {
    std::uint32_t word = 0;
    for (std::size_t i = 0; i < 4; ++i)
        word |= static_cast<std::uint32_t>(bytes[at + i]) << (8 * i);
    return word;
}

std::uint32_t Check(std::uint32_t keyHash, std::uint32_t salt, std::uint32_t value) {
    return Mix(Mix(keyHash ^ salt ^ kCheckSeed) + value);
}

Code Encode(std::string_view key, int value, std::uint32_t salt) {
    const std::uint32_t h = Hash(key);
    const auto bits = static_cast<std::uint32_t>(value);
    Code code{};
    PutWord(code, 0, salt);
    PutWord(code, 4, bits ^ Mix(h ^ salt));
    PutWord(code, 8, Check(h, salt, bits));
    return code;
}

bool Decode(std::string_view key, const void* data, int size, int& value) {
    if (data == nullptr || size != static_cast<int>(kCodeSize))
        return false;
    const auto* bytes = static_cast<const unsigned char*>(data);
    const std::uint32_t h = Hash(key);
    const std::uint32_t salt = GetWord(bytes, 0);
    const std::uint32_t bits = GetWord(bytes, 4) ^ Mix(h ^ salt);
    if (GetWord(bytes, 8) != Check(h, salt, bits))
        return false;
    value = static_cast<int>(bits);
    return true;
}

struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

Statement Prepare(sqlite3* db, const char* sql, std::string& error) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        sqlite3_finalize(statement);
        return nullptr;
    }
    return Statement(statement);
}

bool Exec(sqlite3* db, const std::string& sql, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        error = message != nullptr ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        return false;
    }
    return true;
}

// Prepares a statement that yields one row and steps to it; null, with the error, when either fails.
Statement FirstRow(sqlite3* db, const char* sql, std::string& error) {
    Statement statement = Prepare(db, sql, error);
    if (statement && sqlite3_step(statement.get()) != SQLITE_ROW) {
        error = sqlite3_errmsg(db);
        statement.reset();
    }
    return statement;
}

// Runs a statement that yields one row and returns its first column as text.
bool QueryText(sqlite3* db, const char* sql, std::string& result, std::string& error) {
    const Statement statement = FirstRow(db, sql, error);
    if (!statement)
        return false;
    const unsigned char* text = sqlite3_column_text(statement.get(), 0);
    result = text != nullptr ? reinterpret_cast<const char*>(text) : "";
    return true;
}

bool QueryInt(sqlite3* db, const char* sql, long long& result, std::string& error) {
    const Statement statement = FirstRow(db, sql, error);
    if (!statement)
        return false;
    result = sqlite3_column_int64(statement.get(), 0);
    return true;
}

std::string_view ColumnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    if (text == nullptr)
        return {};
    return {text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column))};
}

bool BindText(sqlite3_stmt* statement, int index, std::string_view text) {
    return sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8) ==
           SQLITE_OK;
}

// Steps a write statement once and makes it reusable with new bindings.
bool Run(sqlite3_stmt* statement) {
    const int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return rc == SQLITE_DONE;
}

// Only the file's own content is damage: SQLite finding it corrupt or not a database, or a database that is
// not a store of ours. A machine that cannot read or write it (a full disk, an I/O error, no permission, a
// lock held by another process) says nothing about the file, which must then be left where it is.
bool IsDamage(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

enum class Header { Database, NotADatabase, Unreadable };

// SQLite deletes or checkpoints a WAL found next to a file it opens, so a file that plainly is not a database
// is recognised before SQLite sees it, keeping its companions intact for whoever inspects the damage.
Header CheckDatabaseHeader(const std::string& path, std::string& problem) {
    static constexpr std::string_view kMagic("SQLite format 3\0", 16);
    constexpr std::size_t kHeaderSize = 100;
    errno = 0;
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) {
        problem = "the file cannot be read: " + std::generic_category().message(errno);
        return Header::Unreadable;
    }
    std::array<char, kHeaderSize> header{};
    const std::size_t got = std::fread(header.data(), 1, kHeaderSize, in);
    const int readError = std::ferror(in) != 0 ? errno : 0;
    std::fclose(in);
    if (readError != 0) {
        problem = "the file cannot be read: " + std::generic_category().message(readError);
        return Header::Unreadable;
    }
    if (got == 0) {
        problem = "the file is empty";
    } else if (got < kHeaderSize) {
        problem = "the file is too short to be a database";
    } else if (std::string_view(header.data(), kMagic.size()) != kMagic) {
        problem = "the file is not an SQLite database";
    } else {
        return Header::Database;
    }
    return Header::NotADatabase;
}

std::string Quoted(std::string_view key) {
    return "\"" + std::string(key) + "\"";
}

std::uint32_t SeedFromSystem() {
    try {
        std::random_device device;
        return device();
    } catch (const std::exception&) {
        return static_cast<std::uint32_t>(std::chrono::system_clock::now().time_since_epoch().count());
    }
}

std::string UtcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    std::array<char, 32> text{};
    std::strftime(text.data(), text.size(), "%Y%m%d-%H%M%S", &parts);
    return text.data();
}

// Moves the file and its WAL companions to an unused name; returns that name, or "" with error set.
std::string MoveAside(const std::string& path, std::string& error) {
    const std::string stem = path + ".damaged-" + UtcStamp();
    std::string aside = stem;
    std::error_code ec;
    for (int n = 2; fs::exists(aside, ec) || fs::exists(aside + "-wal", ec); ++n)
        aside = stem + "-" + std::to_string(n);
    fs::rename(path, aside, ec);
    if (ec) {
        error = ec.message();
        return "";
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        const std::string companion = path + suffix;
        if (!fs::exists(companion, ec))
            continue;
        fs::rename(companion, aside + suffix, ec);
        // A WAL left in place would be replayed into the fresh store.
        if (ec)
            fs::remove(companion, ec);
        if (ec) {
            error = "cannot move " + companion + ": " + ec.message();
            return "";
        }
    }
    return aside;
}

struct PlainValue {
    bool isText = false;
    int intValue = 0;
    std::string textValue;
    bool dirty = false;
};

struct ObscuredValue {
    ObscuredInt value;
    bool dirty = false;
};

template <typename Value>
using KeyMap = std::map<std::string, Value, std::less<>>;
using KeySet = std::set<std::string, std::less<>>;

// The value stored under `key`, added empty when there is none.
template <typename Value>
Value& Slot(KeyMap<Value>& map, std::string_view key) {
    auto it = map.find(key);
    if (it == map.end())
        it = map.emplace(std::string(key), Value{}).first;
    return it->second;
}

// Forgets `key` and notes it for removal from the file at the next save.
template <typename Value>
void Forget(KeyMap<Value>& map, KeySet& deleted, std::string_view key) {
    const auto it = map.find(key);
    if (it != map.end())
        map.erase(it);
    deleted.emplace(key);
}

// Forgets every key; the next save empties the file's table.
template <typename Value>
void ForgetAll(KeyMap<Value>& map, KeySet& deleted, bool& cleared) {
    map.clear();
    deleted.clear();
    cleared = true;
}

Store* gCurrent = nullptr;

}  // namespace

struct Store::Impl {
    sqlite3* db = nullptr;
    std::string path;
    std::string lastError;
    bool openCalled = false;
    bool saveFailing = false;
    std::string saveError;
    KeyMap<PlainValue> plain;
    KeyMap<ObscuredValue> obscured;
    // What Save() must remove from the file besides rewriting dirty entries.
    KeySet deletedPlain;
    KeySet deletedObscured;
    bool plainCleared = false;
    bool obscuredCleared = false;
    bool pending = false;
    std::mt19937 saltSource{SeedFromSystem()};
    std::function<void()> commitListener;

    void ForgetContents() {
        plain.clear();
        obscured.clear();
        deletedPlain.clear();
        deletedObscured.clear();
        plainCleared = obscuredCleared = pending = false;
    }

    void CloseDb() {
        sqlite3_close(db);
        db = nullptr;
    }

    bool Fail(std::string message) {
        lastError = std::move(message);
        return false;
    }

    bool ConfigureConnection(std::string& error) {
        std::string mode;
        return QueryText(db, "PRAGMA journal_mode=WAL", mode, error) &&
               Exec(db, "PRAGMA synchronous=NORMAL", error);
    }

    // Opens a file that already exists; false with a description of what is wrong, and `damaged` set when the
    // fault is the file's own content rather than the machine's (see IsDamage).
    bool OpenExisting(std::string& problem, bool& damaged) {
        switch (CheckDatabaseHeader(path, problem)) {
            case Header::Database:
                break;
            case Header::NotADatabase:
                damaged = true;
                return false;
            case Header::Unreadable:
                return false;
        }
        const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        if (rc != SQLITE_OK) {
            problem = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
            damaged = IsDamage(rc);
            CloseDb();
            return false;
        }
        // SQLite opens a write-protected file for reading only; nothing could be saved to it.
        if (sqlite3_db_readonly(db, "main") == 1) {
            problem = "the file cannot be written (read-only)";
            CloseDb();
            return false;
        }
        // Set before the first read, so that another process in the middle of a Save() is waited for rather
        // than taken for damage.
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        // Closing after a failed check must leave the WAL as it was found.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        bool foreign = false;
        if (!Validate(problem, foreign) || !ConfigureConnection(problem) || !Load(problem)) {
            damaged = foreign || IsDamage(sqlite3_extended_errcode(db));
            CloseDb();
            ForgetContents();
            return false;
        }
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        sqlite3_busy_timeout(db, kSaveBusyTimeoutMs);
        return true;
    }

    // False with the problem; `foreign` is set when the file reads but is not a healthy store of ours.
    bool Validate(std::string& problem, bool& foreign) {
        std::string check;
        if (!QueryText(db, "PRAGMA quick_check", check, problem))
            return false;
        foreign = true;
        if (check != "ok") {
            problem = "integrity check failed: " + check;
            return false;
        }
        long long applicationId = 0;
        long long version = 0;
        if (!QueryInt(db, "PRAGMA application_id", applicationId, problem) ||
            !QueryInt(db, "PRAGMA user_version", version, problem)) {
            return false;
        }
        if (applicationId != kApplicationId) {
            problem = "not a Brivo store (application id " + std::to_string(applicationId) + ")";
            return false;
        }
        if (version != kSchemaVersion) {
            problem = "unknown store version " + std::to_string(version);
            return false;
        }
        foreign = false;
        return true;
    }

    // Reads both tables into memory. Single entries that do not decode are dropped (and removed at the next
    // Save); a table that cannot be read makes the whole file damaged.
    bool Load(std::string& problem) {
        Statement rows = Prepare(db, "SELECT key, value FROM prefs", problem);
        if (!rows)
            return false;
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
            const std::string_view key = ColumnText(rows.get(), 0);
            PlainValue value;
            const int type = sqlite3_column_type(rows.get(), 1);
            const sqlite3_int64 number = sqlite3_column_int64(rows.get(), 1);
            if (type == SQLITE_TEXT) {
                value.isText = true;
                value.textValue = ColumnText(rows.get(), 1);
            } else if (type == SQLITE_INTEGER && number >= INT_MIN && number <= INT_MAX) {
                value.intValue = static_cast<int>(number);
            } else {
                Log::Error("[Store] entry " + Quoted(key) + " in " + path +
                           " is neither a 32-bit int nor a text; it reads as absent");
                deletedPlain.emplace(key);
                pending = true;
                continue;
            }
            plain.emplace(key, std::move(value));
        }
        if (rc != SQLITE_DONE) {
            problem = sqlite3_errmsg(db);
            return false;
        }

        rows = Prepare(db, "SELECT key, code FROM obscured", problem);
        if (!rows)
            return false;
        while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
            const std::string_view key = ColumnText(rows.get(), 0);
            int value = 0;
            const void* code = sqlite3_column_blob(rows.get(), 1);
            if (sqlite3_column_type(rows.get(), 1) != SQLITE_BLOB ||
                !Decode(key, code, sqlite3_column_bytes(rows.get(), 1), value)) {
                Log::Error("[Store] obscured entry " + Quoted(key) + " in " + path +
                           " does not decode (edited by hand?); it reads as absent");
                deletedObscured.emplace(key);
                pending = true;
                continue;
            }
            obscured.emplace(key, ObscuredValue{value, false});
        }
        if (rc != SQLITE_DONE) {
            problem = sqlite3_errmsg(db);
            return false;
        }
        return true;
    }

    bool CreateFresh() {
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK) {
            std::string reason = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
            CloseDb();
            return Fail("cannot create the store " + path + ": " + reason);
        }
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        // The schema is committed before WAL is switched on, so the main file itself holds it from the start.
        std::string error;
        const std::string sql = std::string("BEGIN;") + kSchemaSql +
                                "PRAGMA application_id=" + std::to_string(kApplicationId) +
                                ";PRAGMA user_version=" + std::to_string(kSchemaVersion) + ";COMMIT;";
        if (!Exec(db, sql, error) || !ConfigureConnection(error)) {
            CloseDb();
            std::error_code ec;
            fs::remove(path, ec);
            return Fail("cannot create the store " + path + ": " + error);
        }
        sqlite3_busy_timeout(db, kSaveBusyTimeoutMs);
        return true;
    }

    bool WriteChanges(std::string& error) {
        Statement clearPlain = Prepare(db, "DELETE FROM prefs", error);
        Statement deletePlain = Prepare(db, "DELETE FROM prefs WHERE key = ?1", error);
        Statement writePlain = Prepare(db, "INSERT OR REPLACE INTO prefs(key, value) VALUES(?1, ?2)", error);
        Statement clearObscured = Prepare(db, "DELETE FROM obscured", error);
        Statement deleteObscured = Prepare(db, "DELETE FROM obscured WHERE key = ?1", error);
        Statement writeObscured =
            Prepare(db, "INSERT OR REPLACE INTO obscured(key, code) VALUES(?1, ?2)", error);
        if (!clearPlain || !deletePlain || !writePlain || !clearObscured || !deleteObscured ||
            !writeObscured) {
            return false;
        }
        bool ok = true;
        if (plainCleared)
            ok = Run(clearPlain.get());
        for (const std::string& key : deletedPlain) {
            ok = ok && BindText(deletePlain.get(), 1, key) && Run(deletePlain.get());
        }
        for (const auto& [key, value] : plain) {
            if (!value.dirty)
                continue;
            ok = ok && BindText(writePlain.get(), 1, key);
            ok = ok && (value.isText ? BindText(writePlain.get(), 2, value.textValue)
                                     : sqlite3_bind_int(writePlain.get(), 2, value.intValue) == SQLITE_OK);
            ok = ok && Run(writePlain.get());
        }
        if (obscuredCleared)
            ok = ok && Run(clearObscured.get());
        for (const std::string& key : deletedObscured) {
            ok = ok && BindText(deleteObscured.get(), 1, key) && Run(deleteObscured.get());
        }
        for (const auto& [key, value] : obscured) {
            if (!value.dirty)
                continue;
            const Code code = Encode(key, value.value, saltSource());
            ok = ok && BindText(writeObscured.get(), 1, key);
            ok = ok && sqlite3_bind_blob(writeObscured.get(), 2, code.data(), static_cast<int>(code.size()),
                                         SQLITE_TRANSIENT) == SQLITE_OK;
            ok = ok && Run(writeObscured.get());
        }
        if (!ok)
            error = sqlite3_errmsg(db);
        return ok;
    }

    bool SaveFailed(const std::string& error) {
        saveFailing = true;
        saveError = error;
        lastError = "cannot save " + path + ": " + error;
        Log::Error("[Store] " + lastError);
        return false;
    }

    void MarkSaved() {
        for (auto& [key, value] : plain)
            value.dirty = false;
        for (auto& [key, value] : obscured)
            value.dirty = false;
        deletedPlain.clear();
        deletedObscured.clear();
        plainCleared = obscuredCleared = pending = false;
    }
};

Store::Store() : impl_(std::make_unique<Impl>()) {}

Store::~Store() {
    Close();
    if (gCurrent == this)
        gCurrent = nullptr;
}

bool Store::Open(const std::string& path) {
    Close();
    Impl& s = *impl_;
    s.openCalled = true;
    s.saveFailing = false;
    s.saveError.clear();
    s.path = path;
    s.lastError.clear();
    if (path.empty())
        return s.Fail("no store path given");

    std::error_code ec;
    const fs::path file(path);
    if (file.has_parent_path()) {
        fs::create_directories(file.parent_path(), ec);
        if (ec)
            return s.Fail("cannot create the data folder " + file.parent_path().string() + ": " +
                          ec.message());
    }
    const fs::file_status status = fs::status(file, ec);
    if (fs::exists(status)) {
        if (!fs::is_regular_file(status))
            return s.Fail(path + " exists and is not a file");
        std::string problem;
        bool damaged = false;
        if (s.OpenExisting(problem, damaged))
            return true;
        if (!damaged)
            return s.Fail("cannot open the store " + path + ": " + problem + "; the file is left as it is");
        std::string moveError;
        const std::string aside = MoveAside(path, moveError);
        if (aside.empty()) {
            return s.Fail("the store " + path + " is damaged (" + problem +
                          ") and cannot be moved aside: " + moveError);
        }
        Log::Error("[Store] " + path + " is damaged (" + problem + "); kept it as " + aside +
                   " and started a fresh store");
    }
    return s.CreateFresh();
}

void Store::Close() {
    impl_->CloseDb();
    impl_->ForgetContents();
}

bool Store::IsOpen() const {
    return impl_->db != nullptr;
}
const std::string& Store::Path() const {
    return impl_->path;
}
std::string Store::LastError() const {
    return impl_->lastError;
}

bool Store::Save() {
    Impl& s = *impl_;
    if (s.db == nullptr) {
        if (!s.openCalled)
            return true;
        s.lastError = "the store is not open";
        Log::Error("[Store] cannot save: the store is not open");
        return false;
    }
    if (!s.pending)
        return true;
    std::string error;
    if (!Exec(s.db, "BEGIN IMMEDIATE", error)) {
        return s.SaveFailed(error);
    }
    if (!s.WriteChanges(error) || !Exec(s.db, "COMMIT", error)) {
        std::string ignored;
        Exec(s.db, "ROLLBACK", ignored);
        return s.SaveFailed(error);
    }
    s.MarkSaved();
    s.saveFailing = false;
    s.saveError.clear();
    if (s.commitListener)
        s.commitListener();
    return true;
}

bool Store::SaveFailing() const {
    return impl_->saveFailing;
}

std::string Store::SaveError() const {
    return impl_->saveError;
}

void Store::SetCommitListener(std::function<void()> listener) {
    impl_->commitListener = std::move(listener);
}

bool Store::HasKey(std::string_view key) const {
    return impl_->plain.find(key) != impl_->plain.end();
}

void Store::DeleteKey(std::string_view key) {
    Forget(impl_->plain, impl_->deletedPlain, key);
    impl_->pending = true;
}

void Store::DeleteAll() {
    ForgetAll(impl_->plain, impl_->deletedPlain, impl_->plainCleared);
    impl_->pending = true;
}

int Store::GetInt(std::string_view key, int def) const {
    const auto it = impl_->plain.find(key);
    return it != impl_->plain.end() && !it->second.isText ? it->second.intValue : def;
}

void Store::SetInt(std::string_view key, int value) {
    PlainValue& entry = Slot(impl_->plain, key);
    entry.isText = false;
    entry.intValue = value;
    entry.textValue.clear();
    entry.dirty = true;
    impl_->pending = true;
}

std::string Store::GetString(std::string_view key, std::string_view def) const {
    const auto it = impl_->plain.find(key);
    return std::string(it != impl_->plain.end() && it->second.isText ? std::string_view(it->second.textValue)
                                                                     : def);
}

void Store::SetString(std::string_view key, std::string_view value) {
    PlainValue& entry = Slot(impl_->plain, key);
    entry.isText = true;
    entry.intValue = 0;
    entry.textValue.assign(value);
    entry.dirty = true;
    impl_->pending = true;
}

bool Store::HasObscuredKey(std::string_view key) const {
    return impl_->obscured.find(key) != impl_->obscured.end();
}

void Store::DeleteObscuredKey(std::string_view key) {
    Forget(impl_->obscured, impl_->deletedObscured, key);
    impl_->pending = true;
}

int Store::GetObscuredInt(std::string_view key, int def) const {
    const auto it = impl_->obscured.find(key);
    return it != impl_->obscured.end() ? static_cast<int>(it->second.value) : def;
}

void Store::SetObscuredInt(std::string_view key, int value) {
    ObscuredValue& entry = Slot(impl_->obscured, key);
    entry.value = value;
    entry.dirty = true;
    impl_->pending = true;
}

void Store::DeleteAllObscured() {
    ForgetAll(impl_->obscured, impl_->deletedObscured, impl_->obscuredCleared);
    impl_->pending = true;
}

std::vector<Store::Entry> Store::Entries() const {
    std::vector<Entry> entries;
    entries.reserve(impl_->plain.size() + impl_->obscured.size());
    for (const auto& [key, value] : impl_->plain) {
        entries.push_back({key, value.isText, value.intValue, value.textValue, false});
    }
    for (const auto& [key, value] : impl_->obscured)
        entries.push_back({key, false, value.value, "", true});
    return entries;
}

Store* Store::Current() {
    return gCurrent;
}
void Store::SetCurrent(Store* store) {
    gCurrent = store;
}

Store& Store::CurrentOrFallback() {
    static Store fallback;
    return gCurrent != nullptr ? *gCurrent : fallback;
}

}  // namespace engine
