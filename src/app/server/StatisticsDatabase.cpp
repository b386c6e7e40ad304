/*
 * Keeps players, sessions and statistics in one SQLite connection, guarded by one mutex that each
 * public call holds from start to end. Open must succeed before the other calls are of use. LogIn
 * finds or makes a player and stores a ticket for it; Update turns such a ticket back into the
 * player and writes the values under that player; Dump reads it all out. The two writing calls run
 * in an explicit transaction and roll back on failure, so a client never leaves half a login or
 * half an update behind.
 */
#include "app/server/StatisticsDatabase.h"

#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include <array>
#include <chrono>
#include <ctime>
#include <exception>
#include <mutex>
#include <ostream>
#include <random>

namespace app {
namespace {

constexpr int kApplicationId = 0x42525653;  // "BRVS"
constexpr int kSchemaVersion = 1;
// How long SQLite retries when another connection holds a lock. The call keeps the mutex
// meanwhile, so other threads of this process wait as well.
constexpr int kBusyTimeoutMs = 2000;

// The code leans on these keys. UNIQUE(title, device) allows one player for each pair and gives
// LogIn's lookup an index, the integer primary key is the row id that LogIn reads back after an
// insert, and PRIMARY KEY(player, name) is the conflict target of Update's upsert.
const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS players(id INTEGER PRIMARY KEY, title TEXT NOT NULL, device TEXT NOT NULL,"
    " model TEXT NOT NULL, os TEXT NOT NULL, created TEXT NOT NULL, last_login TEXT NOT NULL,"
    " logins INTEGER NOT NULL, UNIQUE(title, device));"
    "CREATE TABLE IF NOT EXISTS sessions(ticket TEXT PRIMARY KEY NOT NULL, player INTEGER NOT NULL,"
    " created TEXT NOT NULL) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS statistics(player INTEGER NOT NULL, name TEXT NOT NULL,"
    " value INTEGER NOT NULL, updates INTEGER NOT NULL, updated TEXT NOT NULL,"
    " PRIMARY KEY(player, name)) WITHOUT ROWID;";

// Finalises a statement on every way out, early returns included. Statements are declared after
// the lock in each call, so they are gone before the mutex is released.
struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// The fixed-width UTC form makes text order the same as time order; second 0 gives
// "1970-01-01T00:00:00Z". gmtime_r fills a local struct, unlike gmtime, which shares a static one
// between threads.
std::string UtcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    std::array<char, 32> text{};
    std::strftime(text.data(), text.size(), "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text.data();
}

// Eight 32-bit words of eight hex digits each make 64 characters. The highest four bits come first
// and leading zeros are kept, so the word 0x2a becomes "0000002a" and the length never varies.
std::string NewTicket() {
    static constexpr char kHex[] = "0123456789abcdef";
    std::random_device device;
    std::string ticket;
    for (int i = 0; i < 8; ++i) {
        const std::uint32_t word = device();
        for (int shift = 28; shift >= 0; shift -= 4)
            ticket.push_back(kHex[(word >> shift) & 0xf]);
    }
    return ticket;
}

// Copies the text, because SQLite's pointer is only good until the statement moves on. The length
// is asked for after the text, so it counts the UTF-8 bytes just produced, and NULL becomes an
// empty string.
std::string ColumnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column))) : "";
}

StatisticsDatabase::Answer Failure(int status, std::string error) {
    StatisticsDatabase::Answer answer;
    answer.status = status;
    answer.error = std::move(error);
    return answer;
}

}  // namespace

struct StatisticsDatabase::Impl {
    sqlite3* db = nullptr;
    std::mutex mutex;

    // Closing a null handle does nothing, so an object that was never opened is destroyed without
    // trouble.
    ~Impl() { sqlite3_close(db); }

    // Gives null when the SQL can't be prepared; callers test for it and take the reason from
    // Error.
    Statement Prepare(const char* sql) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
            sqlite3_finalize(statement);
            return nullptr;
        }
        return Statement(statement);
    }

    bool Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

    static void Bind(sqlite3_stmt* statement, int index, const std::string& text) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so the string need not outlive the
        // call.
        sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }

    std::string Error() const { return db ? sqlite3_errmsg(db) : "no database"; }
};

StatisticsDatabase::StatisticsDatabase() : impl_(std::make_unique<Impl>()) {}
StatisticsDatabase::~StatisticsDatabase() = default;

bool StatisticsDatabase::Open(const std::string& path, bool readOnly, std::string& error) {
    std::lock_guard lock(impl_->mutex);
    const std::string target = path.empty() ? ":memory:" : path;
    const int flags = readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // SQLite usually hands back a handle even when opening fails; Error reads the message from it
    // and the destructor closes it.
    if (sqlite3_open_v2(target.c_str(), &impl_->db, flags, nullptr) != SQLITE_OK) {
        error = target + ": " + impl_->Error();
        return false;
    }
    sqlite3_busy_timeout(impl_->db, kBusyTimeoutMs);
    Statement check = impl_->Prepare("PRAGMA application_id");
    // A new or unmarked database reports 0 and may be set up below. The -1 stands for an id that
    // could not be read, as with a file that is no database, and is refused like a foreign id.
    const long long id =
        check && sqlite3_step(check.get()) == SQLITE_ROW ? sqlite3_column_int64(check.get(), 0) : -1;
    // Finalised now so that no read is open when the set-up changes the journal mode.
    check.reset();
    if (id != 0 && id != kApplicationId) {
        error = target + ": not a Brivo statistics database";
        return false;
    }
    // Read-only use can't create tables, so an unmarked file, whose id is 0, is refused here
    // although the check above let it pass.
    if (readOnly) {
        if (id != kApplicationId) {
            error = target + ": holds no statistics";
            return false;
        }
        return true;
    }
    // The journal mode has to be switched outside a transaction, so it comes before BEGIN. The
    // tables and the application id are then committed together, so a file never carries the mark
    // without its tables.
    const std::string setUp = "PRAGMA journal_mode=WAL; BEGIN;" + std::string(kSchema) +
                              "PRAGMA application_id=" + std::to_string(kApplicationId) +
                              "; PRAGMA user_version=" + std::to_string(kSchemaVersion) + "; COMMIT;";
    if (!impl_->Exec(setUp.c_str())) {
        error = target + ": " + impl_->Error();
        return false;
    }
    return true;
}

StatisticsDatabase::Answer StatisticsDatabase::LogIn(const Login& login) {
    std::lock_guard lock(impl_->mutex);
    Impl& s = *impl_;
    const std::string now = UtcNow();
    // IMMEDIATE takes the write lock before the lookup, so no other connection can add the same
    // player between the SELECT and the INSERT, and a busy database shows up here, before any work
    // is done.
    if (!s.Exec("BEGIN IMMEDIATE"))
        return Failure(500, "the statistics database is busy");
    Answer answer;
    // The caller's s.Error() is evaluated before this body runs, so the message is that of the
    // failed statement and not of the ROLLBACK.
    auto fail = [&s](int status, std::string error) {
        s.Exec("ROLLBACK");
        return Failure(status, std::move(error));
    };
    Statement find = s.Prepare("SELECT id FROM players WHERE title = ?1 AND device = ?2");
    if (!find)
        return fail(500, s.Error());
    Impl::Bind(find.get(), 1, login.titleId);
    Impl::Bind(find.get(), 2, login.deviceId);
    long long player = 0;
    if (sqlite3_step(find.get()) == SQLITE_ROW) {
        player = sqlite3_column_int64(find.get(), 0);
    } else if (!login.createAccount) {
        return fail(404, "no account for this device");
    } else {
        // The count starts at 0 because the update below adds 1 for new and known players alike,
        // which makes it 1 after a first login.
        Statement insert = s.Prepare(
            "INSERT INTO players(title, device, model, os, created, last_login, logins)"
            " VALUES(?1, ?2, ?3, ?4, ?5, ?5, 0)");
        if (!insert)
            return fail(500, s.Error());
        Impl::Bind(insert.get(), 1, login.titleId);
        Impl::Bind(insert.get(), 2, login.deviceId);
        Impl::Bind(insert.get(), 3, login.deviceModel);
        Impl::Bind(insert.get(), 4, login.os);
        Impl::Bind(insert.get(), 5, now);
        if (sqlite3_step(insert.get()) != SQLITE_DONE)
            return fail(500, s.Error());
        // Read straight after the insert, while this is still the connection's latest row id.
        player = sqlite3_last_insert_rowid(s.db);
        answer.newlyCreated = true;
    }
    Statement touch = s.Prepare(
        "UPDATE players SET logins = logins + 1, last_login = ?2, model = ?3, os = ?4 WHERE id = ?1");
    Statement session = s.Prepare("INSERT INTO sessions(ticket, player, created) VALUES(?1, ?2, ?3)");
    if (!touch || !session)
        return fail(500, s.Error());
    sqlite3_bind_int64(touch.get(), 1, player);
    Impl::Bind(touch.get(), 2, now);
    Impl::Bind(touch.get(), 3, login.deviceModel);
    Impl::Bind(touch.get(), 4, login.os);
    answer.sessionTicket = NewTicket();
    Impl::Bind(session.get(), 1, answer.sessionTicket);
    sqlite3_bind_int64(session.get(), 2, player);
    Impl::Bind(session.get(), 3, now);
    if (sqlite3_step(touch.get()) != SQLITE_DONE || sqlite3_step(session.get()) != SQLITE_DONE)
        return fail(500, s.Error());
    if (!s.Exec("COMMIT"))
        return fail(500, s.Error());
    answer.playerId = std::to_string(player);
    return answer;
}

StatisticsDatabase::Answer StatisticsDatabase::Update(
    const std::string& sessionTicket, const std::vector<std::pair<std::string, int>>& statistics) {
    std::lock_guard lock(impl_->mutex);
    Impl& s = *impl_;
    // The write lock is taken first, so the ticket lookup and the writes see one state of the
    // database.
    if (!s.Exec("BEGIN IMMEDIATE"))
        return Failure(500, "the statistics database is busy");
    auto fail = [&s](int status, std::string error) {
        s.Exec("ROLLBACK");
        return Failure(status, std::move(error));
    };
    Statement find = s.Prepare("SELECT player FROM sessions WHERE ticket = ?1");
    if (!find)
        return fail(500, s.Error());
    Impl::Bind(find.get(), 1, sessionTicket);
    if (sqlite3_step(find.get()) != SQLITE_ROW)
        return fail(401, "the session ticket is not known; log in first");
    const long long player = sqlite3_column_int64(find.get(), 0);
    // The first value of a name is stored with a count of 1; later ones replace the value and add
    // 1. Sending 5 and then 9 leaves value 9 with 2 updates.
    Statement upsert = s.Prepare(
        "INSERT INTO statistics(player, name, value, updates, updated) VALUES(?1, ?2, ?3, 1, ?4)"
        " ON CONFLICT(player, name) DO UPDATE SET value = excluded.value, updates = updates + 1,"
        " updated = excluded.updated");
    if (!upsert)
        return fail(500, s.Error());
    const std::string now = UtcNow();
    for (const auto& [name, value] : statistics) {
        sqlite3_bind_int64(upsert.get(), 1, player);
        Impl::Bind(upsert.get(), 2, name);
        sqlite3_bind_int(upsert.get(), 3, value);
        Impl::Bind(upsert.get(), 4, now);
        // A failure here also rolls back the entries already written, so an update is stored whole
        // or not at all.
        if (sqlite3_step(upsert.get()) != SQLITE_DONE)
            return fail(500, s.Error());
        // A statement must be reset before it can take new bindings for the next entry.
        sqlite3_reset(upsert.get());
        sqlite3_clear_bindings(upsert.get());
    }
    if (!s.Exec("COMMIT"))
        return fail(500, s.Error());
    Answer answer;
    // Counts the entries sent, not distinct names: a name given twice counts as 2, and its later
    // value stays.
    answer.updated = static_cast<int>(statistics.size());
    return answer;
}

bool StatisticsDatabase::Dump(std::ostream& out, std::string& error) {
    std::lock_guard lock(impl_->mutex);
    Impl& s = *impl_;
    Statement players = s.Prepare(
        "SELECT id, title, device, model, os, logins, created, last_login FROM players ORDER BY id");
    Statement values =
        s.Prepare("SELECT name, value, updates FROM statistics WHERE player = ?1 ORDER BY name");
    if (!players || !values) {
        error = s.Error();
        return false;
    }
    // The players statement stays open through the loop, so the statistics read inside it belong
    // to the same read transaction.
    while (sqlite3_step(players.get()) == SQLITE_ROW) {
        nlohmann::ordered_json line = {
            {"title", ColumnText(players.get(), 1)},
            {"device", ColumnText(players.get(), 2)},
            {"model", ColumnText(players.get(), 3)},
            {"os", ColumnText(players.get(), 4)},
            {"logins", sqlite3_column_int64(players.get(), 5)},
            {"created", ColumnText(players.get(), 6)},
            {"lastLogin", ColumnText(players.get(), 7)},
        };
        // Starts as an object so that a player without statistics gets {} and not null.
        nlohmann::ordered_json named = nlohmann::ordered_json::object();
        long long updates = 0;
        sqlite3_bind_int64(values.get(), 1, sqlite3_column_int64(players.get(), 0));
        while (sqlite3_step(values.get()) == SQLITE_ROW) {
            named[ColumnText(values.get(), 0)] = sqlite3_column_int64(values.get(), 1);
            updates += sqlite3_column_int64(values.get(), 2);
        }
        // Makes the inner statement ready for the next player's id; binding to it without a reset
        // would fail.
        sqlite3_reset(values.get());
        line["updates"] = updates;
        line["statistics"] = std::move(named);
        // Replaces bytes that are not UTF-8 rather than failing on a device id sent by someone else.
        out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    }
    return true;
}

}  // namespace app
