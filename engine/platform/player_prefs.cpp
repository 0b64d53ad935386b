/*
 * Keeps typed key-value preferences in a SQLite file, with one process-wide Store behind the
 * static methods. A write first goes into `unstored` and is then committed together with whatever
 * else waits there; if that fails it stays in memory for the next write or Save. Reads look in
 * `unstored` before the database, so they see accepted writes that are not committed yet. The
 * store opens on first use unless Open or Close came earlier, and a damaged file is moved aside
 * and replaced with an empty one. The shared state has no lock, so callers must stay on one
 * thread.
 */
#include "engine/platform/player_prefs.h"

#include <sqlite3.h>

#include <bit>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <system_error>

#include "engine/core/log.h"
#include "engine/core/number_text.h"
#include "engine/core/process_state.h"
#include "engine/platform/data_dir.h"

namespace engine {

namespace {

// Stored in the "type" column. Bools are Int (1 or 0).
enum class ValueType : int { Any = 0, Int = 1, Float = 2, String = 3, Long = 4 };

constexpr const char* kFileName = "prefs.db";

// One write as the store keeps it until it is committed.
struct Write {
    bool erase = false;  // DeleteKey; otherwise a Set of `type`
    ValueType type = ValueType::Any;
    // Carries Int, Long and bool values, and a float as its 32-bit pattern; for a String it is 0
    // and `text` holds the value.
    int64_t number = 0;
    std::string text;
};

// The statements are prepared by OpenFile and live exactly as long as `db`; a non-null `db` is
// what counts as open.
struct Store {
    sqlite3* db = nullptr;
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* put = nullptr;
    sqlite3_stmt* del = nullptr;
    sqlite3_stmt* delAll = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* rollback = nullptr;
    std::string path;
    std::string lastError;
    // Quoted in the error of every write or Save that finds the store closed.
    std::string notOpenReason = "Open was not called";
    bool openAttempted = false;  // Open, or the lazy open on first use, has happened
    // Writes the open store accepted but could not commit (a full disk, a lock held too long):
    // reads see them, and every later write and Save commits them first, all in one
    // transaction. Dropped by Close and Open.
    std::map<std::string, Write, std::less<>> unstored;
    // CommitUnstored runs this deletion first, and Lookup treats the rows in the file as gone
    // while it is set.
    bool unstoredDeleteAll = false;  // a DeleteAll that came before every write in `unstored`
    bool keptAfterFailure = false;   // `unstored` holds writes whose commit failed
    int transactionDepth = 0;        // live PlayerPrefsTransaction objects: writes wait for the last
    // Called after each successful commit.
    std::function<void()> commitHook;
    // Called after each successful commit and again at the end of a successful Save, so a Save
    // that commits waiting writes calls it twice.
    std::function<void()> storedHook;
};

Store& S() {
    static Store store;
    return store;
}

bool IsDamage(int rc) {
    // Extended codes keep the primary code in the low byte: SQLITE_CORRUPT_INDEX is 779, and 779 &
    // 0xff is 11, SQLITE_CORRUPT.
    int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// The connection's message describes its latest call, so this has to run before a rollback or a
// close. The detail is added only when it says more than the general text.
std::string DbMessage(sqlite3* db, int rc) {
    std::string text = sqlite3_errstr(rc);
    if (db) {
        const char* msg = sqlite3_errmsg(db);
        if (msg && text != msg) text += std::string(": ") + msg;
    }
    return text;
}

void Finalize(sqlite3_stmt*& stmt) {
    if (stmt) sqlite3_finalize(stmt);
    // Clearing the pointer lets CloseDb run repeatedly, also on a store that was only partly
    // opened.
    stmt = nullptr;
}

// Leaves `path` and `unstored` alone; Recover depends on that to reopen the same path and keep the
// waiting writes.
void CloseDb(Store& s) {
    Finalize(s.get);
    Finalize(s.put);
    Finalize(s.del);
    Finalize(s.delAll);
    Finalize(s.begin);
    Finalize(s.commit);
    Finalize(s.rollback);
    if (s.db) sqlite3_close_v2(s.db);
    s.db = nullptr;
}

enum class OpenResult { Ok, Damaged, Failed };

// Runs a statement that returns at most one text row; `row` gets its first column.
int RunPragma(sqlite3* db, const char* sql, std::string* row) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        if (row) {
            const unsigned char* text = sqlite3_column_text(stmt, 0);
            *row = text ? reinterpret_cast<const char*>(text) : "";
        }
        while (rc == SQLITE_ROW) rc = sqlite3_step(stmt);
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Opens s.path and prepares the statements. On any result but Ok the database is closed again and
// `reason` is filled in. Damaged leads callers to replace the file, Failed leaves it where it is.
OpenResult OpenFile(Store& s, std::string& reason) {
    int rc = sqlite3_open_v2(s.path.c_str(), &s.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // The message is taken before CloseDb, because it comes from the connection being closed.
    // SQLite can hand out a connection even when opening fails, so that case is closed here too.
    auto fail = [&](int code, const std::string& what) {
        reason = what + ": " + DbMessage(s.db, code);
        OpenResult result = IsDamage(code) ? OpenResult::Damaged : OpenResult::Failed;
        CloseDb(s);
        return result;
    };
    if (rc != SQLITE_OK) return fail(rc, "cannot open");
    // From here on result codes may be extended ones, so comparisons with a primary code need the
    // 0xff mask.
    sqlite3_extended_result_codes(s.db, 1);
    // A lock held by another connection is waited for up to 250 ms, during which the calling
    // thread blocks.
    sqlite3_busy_timeout(s.db, 250);

    std::string mode;
    if ((rc = RunPragma(s.db, "PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK) return fail(rc, "cannot read");
    // SQLite answers with the mode in force and no error code when it cannot switch, so the text
    // has to be compared. The file itself may be fine, hence Failed and not Damaged.
    if (mode != "wal") {
        reason = "cannot switch to write-ahead logging (journal mode '" + mode + "')";
        CloseDb(s);
        return OpenResult::Failed;
    }
    // FULL: the log is synced at every commit, so an accepted write survives power loss too,
    // not only the process being killed.
    if ((rc = RunPragma(s.db, "PRAGMA synchronous=FULL", nullptr)) != SQLITE_OK)
        return fail(rc, "cannot set synchronous");

    std::string check;
    if ((rc = RunPragma(s.db, "PRAGMA quick_check", &check)) != SQLITE_OK) return fail(rc, "integrity check failed");
    // A sound database gives the single row "ok"; anything else is the first problem found.
    if (check != "ok") {
        reason = "integrity check failed: " + check;
        CloseDb(s);
        return OpenResult::Damaged;
    }

    // An existing table is left as it is, whatever its columns; the prepares below find out
    // whether it fits. `value` has no declared type, so integers and text are stored as they are
    // bound.
    rc = RunPragma(s.db,
                   "CREATE TABLE IF NOT EXISTS prefs ("
                   "key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID",
                   nullptr);
    if (rc != SQLITE_OK) return fail(rc, "cannot create the table");

    struct Prepared {
        sqlite3_stmt** stmt;
        const char* sql;
    };
    // Prepared only after the table exists, since SQLite checks table and column names while
    // preparing.
    const Prepared statements[] = {
        {&s.get, "SELECT type, value FROM prefs WHERE key = ?1"},
        {&s.put,
         "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3) "
         "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value"},
        {&s.del, "DELETE FROM prefs WHERE key = ?1"},
        {&s.delAll, "DELETE FROM prefs"},
        // IMMEDIATE takes the write lock at once, so a transaction never fails half-way for a
        // lock that another writer took after it began.
        {&s.begin, "BEGIN IMMEDIATE"},
        {&s.commit, "COMMIT"},
        {&s.rollback, "ROLLBACK"},
    };
    for (const Prepared& p : statements) {
        rc = sqlite3_prepare_v3(s.db, p.sql, -1, SQLITE_PREPARE_PERSISTENT, p.stmt, nullptr);
        if (rc != SQLITE_OK) {
            // A readable database whose table has another layout is not ours to use.
            if ((rc & 0xff) == SQLITE_ERROR) {
                reason = "unexpected table layout: " + DbMessage(s.db, rc);
                CloseDb(s);
                return OpenResult::Damaged;
            }
            return fail(rc, "cannot prepare");
        }
    }
    return OpenResult::Ok;
}

std::string AsideName(const std::string& path) {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    std::string base = path + ".corrupt-" + stamp;
    std::string name = base;
    std::error_code ec;
    // The first name has no number; a second file set aside within the same second ends in "-2",
    // the next in "-3".
    for (int n = 2; std::filesystem::exists(name, ec); ++n) name = base + "-" + std::to_string(n);
    return name;
}

// Moves the damaged file and its log aside (a log left behind would be replayed onto the fresh
// file) and drops the shared-memory index.
bool MoveAside(const std::string& path, std::string& aside, std::string& error) {
    namespace fs = std::filesystem;
    aside = AsideName(path);
    std::error_code ec;
    // A missing main file is no error: there is nothing to move, and the log and index are still
    // dealt with.
    if (fs::exists(path, ec)) {
        fs::rename(path, aside, ec);
        if (ec) {
            error = "cannot move '" + path + "' aside: " + ec.message();
            return false;
        }
    }
    // The log keeps the moved file's name plus "-wal", which is where SQLite looks for it if the
    // moved file is opened. If it cannot be moved it is deleted.
    if (fs::exists(path + "-wal", ec)) {
        fs::rename(path + "-wal", aside + "-wal", ec);
        if (ec) fs::remove(path + "-wal", ec);
    }
    fs::remove(path + "-shm", ec);
    return true;
}

// Replaces a damaged store with a fresh one. False when no usable store could be made.
bool Recover(Store& s, const std::string& reason) {
    // The files are moved only after the connection to them is closed.
    CloseDb(s);
    std::string aside, error;
    if (!MoveAside(s.path, aside, error)) {
        s.lastError = "PlayerPrefs: preference file '" + s.path + "' is damaged (" + reason + ") and " + error;
        s.notOpenReason = s.lastError;
        Debug::LogError(s.lastError);
        return false;
    }
    Debug::LogError("PlayerPrefs: preference file '" + s.path + "' is damaged (" + reason + "); moved it to '" + aside +
                    "' and started an empty store");
    std::string freshReason;
    // OpenFile and not PlayerPrefs::Open, which would drop `unstored`; this way the waiting writes
    // can go into the fresh file. Failure here is final, so there is no loop of recoveries.
    if (OpenFile(s, freshReason) != OpenResult::Ok) {
        s.lastError = "PlayerPrefs: cannot create a fresh preference file '" + s.path + "': " + freshReason;
        s.notOpenReason = s.lastError;
        Debug::LogError(s.lastError);
        return false;
    }
    return true;
}

// Counts distinct keys, pending deletions included. It names s.path, so Open calls it before the
// path changes.
void DropUnstored(Store& s) {
    if (!s.unstored.empty() || s.unstoredDeleteAll)
        Debug::LogError("PlayerPrefs: " + std::to_string(s.unstored.size()) +
                        " value(s) that could not be stored in '" + s.path + "' are lost");
    s.unstored.clear();
    s.unstoredDeleteAll = false;
    s.keptAfterFailure = false;
}

bool EnsureOpen(Store& s) {
    if (s.db) return true;
    // The lazy open happens once. After a failed open or a Close, reads give defaults and writes
    // fail until Open is called.
    if (!s.openAttempted) PlayerPrefs::Open(DefaultDataDir());
    return s.db != nullptr;
}

void WriteFailed(Store& s, const std::string& what) {
    s.lastError = "PlayerPrefs: " + what;
    Debug::LogError(s.lastError);
}

int Step(sqlite3_stmt* stmt) {
    int rc = sqlite3_step(stmt);
    // The reset ends the statement so it can run again. Clearing the bindings drops pointers to
    // the caller's strings, which SQLite was told not to copy.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return rc;
}

int BindKey(sqlite3_stmt* stmt, const std::string& key) {
    // SQLITE_STATIC means no copy: `key` must outlive the step. The explicit length keeps a key
    // with an embedded zero byte whole.
    return sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
}

// Returns SQLITE_DONE on success. A deletion binds only the key; a set also binds the type and
// then the text or the number.
int RunWrite(Store& s, const std::string& key, const Write& w) {
    sqlite3_stmt* stmt = w.erase ? s.del : s.put;
    int rc = BindKey(stmt, key);
    if (!w.erase) {
        if (rc == SQLITE_OK) rc = sqlite3_bind_int(stmt, 2, static_cast<int>(w.type));
        if (rc == SQLITE_OK) {
            rc = w.type == ValueType::String
                     ? sqlite3_bind_text(stmt, 3, w.text.data(), static_cast<int>(w.text.size()), SQLITE_STATIC)
                     : sqlite3_bind_int64(stmt, 3, w.number);
        }
    }
    // Step is not reached on this path, so the bindings already made are cleared here.
    if (rc != SQLITE_OK) {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        return rc;
    }
    return Step(stmt);
}

// Commits everything in `unstored` in one transaction; SQLITE_DONE when it is all stored.
int CommitUnstored(Store& s, std::string& message) {
    int rc = Step(s.begin);
    // The deletion precedes the writes because each entry in `unstored` was made after it. Any
    // step that fails skips the rest, the commit included.
    if (rc == SQLITE_DONE && s.unstoredDeleteAll) rc = Step(s.delAll);
    for (auto it = s.unstored.begin(); rc == SQLITE_DONE && it != s.unstored.end(); ++it)
        rc = RunWrite(s, it->first, it->second);
    if (rc == SQLITE_DONE) rc = Step(s.commit);
    if (rc != SQLITE_DONE) {
        // Taken before the rollback, which would replace the connection's message.
        message = DbMessage(s.db, rc);
        // If BEGIN failed, or SQLite already rolled back by itself, autocommit is on and there is
        // nothing to undo.
        if (!sqlite3_get_autocommit(s.db)) Step(s.rollback);
    }
    return rc;
}

// Takes the writes into `unstored` and commits it; on damage replaces the store and tries once
// more. False, with the writes still readable, when they could not be stored.
template <typename Take>
bool CommitWrites(const char* op, const std::string& key, Take take) {
    Store& s = S();
    s.lastError.clear();
    if (!EnsureOpen(s)) {
        WriteFailed(s, std::string(op) + " '" + key + "' not stored: the store is not open (" + s.notOpenReason + ")");
        return false;
    }
    const bool retrying = s.keptAfterFailure;
    // `take` only changes memory. Several writes to one key leave a single entry, the latest.
    take(s);
    // True here means accepted, not yet on disk; a later commit failure shows in LastError and the
    // log.
    if (s.transactionDepth > 0) return true;  // stored with the rest when the transaction ends
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::string message;
        int rc = CommitUnstored(s, message);
        if (rc == SQLITE_DONE) {
            if (retrying) Debug::Log("PlayerPrefs: the values kept in memory are stored in '" + s.path + "' now");
            // Cleared only after the commit succeeded and before the hooks run, so a hook that
            // reads preferences gets the committed rows.
            s.unstored.clear();
            s.unstoredDeleteAll = false;
            s.keptAfterFailure = false;
            if (s.commitHook) s.commitHook();
            if (s.storedHook) s.storedHook();
            return true;
        }
        // After a recovery the second pass writes `unstored` into the fresh file. Errors that are
        // not damage, such as a full disk or a lock, are not retried here.
        if (attempt == 0 && IsDamage(rc) && Recover(s, message)) continue;
        WriteFailed(s, std::string(op) + " '" + key + "' failed in '" + s.path + "': " + message +
                           "; kept in memory and stored with the next write or Save");
        s.keptAfterFailure = true;
        return false;
    }
    return false;
}

void Put(const std::string& key, ValueType type, int64_t number, const std::string* text) {
    CommitWrites("Set", key, [&](Store& s) {
        // The slot may hold an earlier write or deletion of this key, so all four fields are set
        // again.
        Write& w = s.unstored[key];
        w.erase = false;
        w.type = type;
        w.number = text ? 0 : number;
        w.text = text ? *text : std::string();
    });
}

// Reads the key's value when it holds `type` (Any: whatever it holds). False (the caller's default) otherwise.
bool Lookup(const std::string& key, ValueType type, int64_t* number, std::string* text) {
    Store& s = S();
    if (!EnsureOpen(s)) return false;
    if (auto it = s.unstored.find(key); it != s.unstored.end()) {
        const Write& w = it->second;
        // A waiting entry decides the answer even when it does not match: the older row in the
        // file must not show through a deletion or a change of type.
        if (w.erase || (type != ValueType::Any && w.type != type)) return false;
        if (number) *number = w.number;
        if (text) *text = w.text;
        return true;
    }
    // Tested after `unstored`, because writes made since the DeleteAll are still visible.
    if (s.unstoredDeleteAll) return false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Fetched inside the loop because Recover replaces the prepared statements.
        sqlite3_stmt* stmt = s.get;
        int rc = sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        bool found = false;
        if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            // A row of another type counts as absent: a key stored with SetLong gives GetInt its
            // default.
            found = type == ValueType::Any || sqlite3_column_int(stmt, 0) == static_cast<int>(type);
            if (found && number) *number = sqlite3_column_int64(stmt, 1);
            if (found && text) {
                // The text is asked for before its size, so the size belongs to the text form. It
                // is copied here because the reset below invalidates the pointer.
                const unsigned char* bytes = sqlite3_column_text(stmt, 1);
                int size = sqlite3_column_bytes(stmt, 1);
                text->assign(bytes ? reinterpret_cast<const char*>(bytes) : "", static_cast<size_t>(size));
            }
            rc = SQLITE_DONE;
        }
        std::string message = rc == SQLITE_DONE ? std::string() : DbMessage(s.db, rc);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        if (rc == SQLITE_DONE) return found;
        // The second pass then reads an empty store, so the caller ends up with its default.
        if (attempt == 0 && IsDamage(rc) && Recover(s, message)) continue;
        Debug::LogError("PlayerPrefs: reading '" + key + "' failed in '" + s.path + "': " + message);
        return false;
    }
    return false;
}

}  // namespace

int PlayerPrefs::GetInt(const std::string& key, int def) {
    int64_t v = 0;
    return Lookup(key, ValueType::Int, &v, nullptr) ? static_cast<int>(v) : def;
}

void PlayerPrefs::SetInt(const std::string& key, int v) { Put(key, ValueType::Int, v, nullptr); }

float PlayerPrefs::GetFloat(const std::string& key, float def) {
    int64_t v = 0;
    // The stored number is the float's bit pattern, so the value comes back bit for bit: 1.0f is
    // kept as 1065353216.
    return Lookup(key, ValueType::Float, &v, nullptr) ? BitCast<float>(static_cast<uint32_t>(v)) : def;
}

void PlayerPrefs::SetFloat(const std::string& key, float v) {
    // Going through uint32_t avoids sign extension: -1.0f is stored as 3212836864, not as a
    // negative number.
    Put(key, ValueType::Float, static_cast<int64_t>(BitCast<uint32_t>(v)), nullptr);
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& def) {
    std::string v;
    return Lookup(key, ValueType::String, nullptr, &v) ? v : def;
}

void PlayerPrefs::SetString(const std::string& key, const std::string& v) { Put(key, ValueType::String, 0, &v); }

bool PlayerPrefs::GetBool(const std::string& key, bool def) {
    int64_t v = 0;
    // Bools share the Int type, so GetInt reads them as 1 or 0. An Int other than 1 reads as false
    // here, not as `def`.
    return Lookup(key, ValueType::Int, &v, nullptr) ? v == 1 : def;
}

void PlayerPrefs::SetBool(const std::string& key, bool v) { Put(key, ValueType::Int, v ? 1 : 0, nullptr); }

int64_t PlayerPrefs::GetLong(const std::string& key, int64_t def) {
    int64_t v = 0;
    return Lookup(key, ValueType::Long, &v, nullptr) ? v : def;
}

void PlayerPrefs::SetLong(const std::string& key, int64_t v) { Put(key, ValueType::Long, v, nullptr); }

bool PlayerPrefs::HasKey(const std::string& key) { return Lookup(key, ValueType::Any, nullptr, nullptr); }

void PlayerPrefs::DeleteKey(const std::string& key) {
    // A deletion is recorded as an entry and not just taken out of the map, since the file may
    // still hold a row for the key.
    CommitWrites("DeleteKey", key, [&](Store& s) { s.unstored[key] = Write{true}; });
}

void PlayerPrefs::DeleteAll() {
    CommitWrites("DeleteAll", "*", [](Store& s) {
        // Writes still waiting are older than this deletion and would be removed by it anyway. The
        // "*" only fills the key's place in error texts.
        s.unstored.clear();
        s.unstoredDeleteAll = true;
    });
}

// A batch only collects entries in call order; the store is not touched until Commit.
void PlayerPrefsBatch::SetInt(const std::string& key, int v) {
    _writes.push_back({key, static_cast<int>(ValueType::Int), v, {}});
}
void PlayerPrefsBatch::SetFloat(const std::string& key, float v) {
    _writes.push_back({key, static_cast<int>(ValueType::Float), static_cast<int64_t>(BitCast<uint32_t>(v)), {}});
}
void PlayerPrefsBatch::SetString(const std::string& key, const std::string& v) {
    _writes.push_back({key, static_cast<int>(ValueType::String), 0, v});
}
void PlayerPrefsBatch::SetBool(const std::string& key, bool v) { SetInt(key, v ? 1 : 0); }
void PlayerPrefsBatch::SetLong(const std::string& key, int64_t v) {
    _writes.push_back({key, static_cast<int>(ValueType::Long), v, {}});
}
// Type 0 marks a deletion; Commit turns it back into `erase`.
void PlayerPrefsBatch::DeleteKey(const std::string& key) { _writes.push_back({key, 0, 0, {}}); }

bool PlayerPrefs::Commit(const PlayerPrefsBatch& batch) {
    if (batch.Empty()) return true;
    const std::string& first = batch._writes.front().key;
    return CommitWrites("Commit of a batch with", first, [&](Store& s) {
        // Entries are applied in order, so the last one for a key wins: SetInt("a", 1) followed by
        // DeleteKey("a") leaves one deletion. The whole batch then shares one database
        // transaction.
        for (const PlayerPrefsBatch::Entry& e : batch._writes) {
            Write& w = s.unstored[e.key];
            w.erase = e.type == 0;
            w.type = static_cast<ValueType>(e.type);
            w.number = e.number;
            w.text = e.text;
        }
    });
}

PlayerPrefsTransaction::PlayerPrefsTransaction() { ++S().transactionDepth; }

PlayerPrefsTransaction::~PlayerPrefsTransaction() {
    Store& s = S();
    // Only the outermost of nested transactions commits.
    if (--s.transactionDepth > 0) return;
    if (s.unstored.empty() && !s.unstoredDeleteAll) return;
    // Nothing new is taken in; the commit covers what gathered in `unstored`, including writes
    // left from an earlier failure. A destructor returns nothing, so a failure shows only in
    // LastError and the log.
    CommitWrites("Commit of a transaction with", s.unstored.empty() ? std::string("*") : s.unstored.begin()->first,
                 [](Store&) {});
}

bool PlayerPrefs::Save() {
    Store& s = S();
    s.lastError.clear();
    if (!EnsureOpen(s)) {
        s.lastError = "PlayerPrefs: Save failed: the store is not open (" + s.notOpenReason + ")";
        Debug::LogError(s.lastError);
        return false;
    }
    if (s.transactionDepth > 0) return true;  // the transaction's end stores it all
    if (!s.unstored.empty() || s.unstoredDeleteAll) {
        if (!CommitWrites("Save of the values kept in memory, with",
                          s.unstored.empty() ? "*" : s.unstored.begin()->first, [](Store&) {}))
            return false;
    }
    // Moving the log into the main file is housekeeping: the writes are already durable, so a
    // checkpoint held off by a reader is not a failure.
    int rc = sqlite3_wal_checkpoint_v2(s.db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    // The codes are extended, hence the mask on the two that are tolerated.
    if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_BUSY && (rc & 0xff) != SQLITE_LOCKED) {
        s.lastError = "PlayerPrefs: Save failed in '" + s.path + "': " + DbMessage(s.db, rc);
        Debug::LogError(s.lastError);
        return false;
    }
    if (s.storedHook) s.storedHook();
    return true;
}

bool PlayerPrefs::Open(const std::string& dataDir) {
    Store& s = S();
    // Comes before the close and the path change, so the message about lost values names the old
    // file.
    DropUnstored(s);
    CloseDb(s);
    // Set before anything can fail, so a failed Open is not repeated by every later read or write.
    s.openAttempted = true;
    s.lastError.clear();
    std::string error;
    if (!EnsureDataDir(dataDir, error)) {
        s.path.clear();
        s.lastError = "PlayerPrefs: " + error;
        s.notOpenReason = s.lastError;
        Debug::LogError(s.lastError);
        return false;
    }
    s.path = (std::filesystem::path(dataDir) / kFileName).string();
    std::string reason;
    switch (OpenFile(s, reason)) {
        case OpenResult::Ok: return true;
        // Can return true with an empty store; the loss is then reported in the log only.
        case OpenResult::Damaged: return Recover(s, reason);
        case OpenResult::Failed: break;
    }
    s.lastError = "PlayerPrefs: cannot open preference file '" + s.path + "': " + reason;
    s.notOpenReason = s.lastError;
    Debug::LogError(s.lastError);
    return false;
}

void PlayerPrefs::Close() {
    Store& s = S();
    DropUnstored(s);
    CloseDb(s);
    // Stops the next read or write from opening the store again by itself.
    s.openAttempted = true;
    s.notOpenReason = "the store was closed";
}

void PlayerPrefs::ResetForTests() {
    Store& s = S();
    // Assigning a fresh Store only overwrites the pointers, so the database has to be closed
    // first. The assignment also drops the hooks and waiting writes without a message, and allows
    // the lazy open again.
    CloseDb(s);
    s = Store{};
}

void PlayerPrefs::SetCommitHookForTests(std::function<void()> hook) { S().commitHook = std::move(hook); }
void PlayerPrefs::SetStoredHook(std::function<void()> hook) { S().storedHook = std::move(hook); }

// Only looks at the current state; unlike a read, it does not trigger the lazy open.
bool PlayerPrefs::IsOpen() { return S().db != nullptr; }

const std::string& PlayerPrefs::FilePath() { return S().path; }

const std::string& PlayerPrefs::LastError() { return S().lastError; }

ENGINE_PROCESS_STATE_RESET(PlayerPrefs, ProcessState::kLast) { PlayerPrefs::ResetForTests(); }

}  // namespace engine
