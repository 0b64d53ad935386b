#include "tools/gm-devserver/request_log.h"

#include <sqlite3.h>

#include <nlohmann/json.hpp>

namespace gmdev {

namespace {
using json = nlohmann::json;

// Players get ids from here up, so a player id is never 0 and never looks like a row number.
constexpr int64_t kFirstPlayerId = 100001;

// Writes an array of two-element arrays rather than an object, so order and repeated names
// survive: a=1 followed by a=2 becomes [["a","1"],["a","2"]].
std::string PairsToJson(const FormFields& pairs) {
    json array = json::array();
    for (const auto& [name, value] : pairs) array.push_back(json::array({name, value}));
    // With the replace handler, bytes that are not valid UTF-8 become the replacement character;
    // the default handler would throw here.
    return array.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Lenient inverse of PairsToJson: null, unparsable or non-array text gives an empty list, and an
// element that is not a pair of strings is skipped while the rest are kept.
FormFields PairsFromJson(const char* text) {
    FormFields pairs;
    if (!text) return pairs;
    // The final false turns parse exceptions off; bad text yields a discarded value, which fails
    // the array test below.
    json array = json::parse(text, nullptr, false);
    if (!array.is_array()) return pairs;
    for (const auto& pair : array)
        if (pair.is_array() && pair.size() == 2 && pair[0].is_string() && pair[1].is_string())
            pairs.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
    return pairs;
}

// Copies the column at once, because SQLite's pointer lasts only until the statement is stepped
// again or finalized. SQL NULL reads as an empty string.
std::string Text(sqlite3_stmt* statement, int column) {
    const unsigned char* text = sqlite3_column_text(statement, column);
    return text ? reinterpret_cast<const char*>(text) : std::string();
}

// Owns one prepared statement for the length of a scope. If preparing fails the handle stays null,
// so callers test the object before binding; finalizing null does nothing. Declare it after the
// lock guard, so that it is destroyed first and the connection is still locked during finalize.
struct Statement {
    sqlite3_stmt* handle = nullptr;
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &handle, nullptr); }
    ~Statement() { sqlite3_finalize(handle); }
    explicit operator bool() const { return handle != nullptr; }
    void Bind(int index, const std::string& text) {
        // SQLITE_TRANSIENT makes SQLite take its own copy. Callers pass temporaries such as the
        // result of PairsToJson, which are gone before the statement is stepped.
        sqlite3_bind_text(handle, index, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    void Bind(int index, int64_t value) { sqlite3_bind_int64(handle, index, value); }
};
}  // namespace

RequestLog::~RequestLog() { Close(); }

// Takes no lock itself: Open calls it while holding the mutex, which is not recursive, so locking
// here would deadlock.
bool RequestLog::Exec(const char* sql, std::string* error) {
    char* message = nullptr;
    if (sqlite3_exec(_db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    if (error) *error = message ? message : "unknown SQLite error";
    // SQLite allocated the message, so it must be released with sqlite3_free, after the text has
    // been copied into error.
    sqlite3_free(message);
    return false;
}

bool RequestLog::Open(const std::string& path, std::string* error) {
    std::lock_guard lock(_mutex);
    if (_db) return true;
    if (sqlite3_open_v2(path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        if (error) *error = "cannot open " + path + ": " + (_db ? sqlite3_errmsg(_db) : "out of memory");
        sqlite3_close(_db);
        _db = nullptr;
        return false;
    }
    sqlite3_busy_timeout(_db, 2000);
    std::string failure;
    bool ok = Exec("PRAGMA journal_mode=WAL;", &failure) &&
              Exec(
                  "CREATE TABLE IF NOT EXISTS requests ("
                  " id INTEGER PRIMARY KEY AUTOINCREMENT, received_at_ms INTEGER NOT NULL,"
                  " path TEXT NOT NULL, fields TEXT NOT NULL, raw_body TEXT NOT NULL,"
                  " headers TEXT NOT NULL, status INTEGER NOT NULL, outcome TEXT NOT NULL);"
                  "CREATE TABLE IF NOT EXISTS players ("
                  " player_id INTEGER PRIMARY KEY, device_id TEXT NOT NULL UNIQUE,"
                  " ab_test_id INTEGER NOT NULL, ab_test_group INTEGER NOT NULL);"
                  "CREATE TABLE IF NOT EXISTS session_entries ("
                  " player_id INTEGER NOT NULL, key TEXT NOT NULL, duration INTEGER NOT NULL,"
                  " impressions TEXT NOT NULL, received_at_ms INTEGER NOT NULL,"
                  " copies INTEGER NOT NULL DEFAULT 1, conflicts INTEGER NOT NULL DEFAULT 0,"
                  " PRIMARY KEY (player_id, key));",
                  &failure);
    if (!ok) {
        if (error) *error = path + ": " + failure;
        sqlite3_close(_db);
        _db = nullptr;
    }
    return ok;
}

// Resetting the pointer makes a second Close harmless, which matters because the destructor calls
// it too, and allows a new Open.
void RequestLog::Close() {
    std::lock_guard lock(_mutex);
    if (_db) sqlite3_close(_db);
    _db = nullptr;
}

bool RequestLog::Add(RecordedRequest& request) {
    std::lock_guard lock(_mutex);
    if (!_db) return false;
    Statement insert(_db,
                     "INSERT INTO requests (received_at_ms, path, fields, raw_body, headers, status, outcome)"
                     " VALUES (?, ?, ?, ?, ?, ?, ?)");
    if (!insert) return false;
    insert.Bind(1, request.receivedAtMs);
    insert.Bind(2, request.path);
    insert.Bind(3, PairsToJson(request.fields));
    insert.Bind(4, request.rawBody);
    insert.Bind(5, PairsToJson(request.headers));
    insert.Bind(6, static_cast<int64_t>(request.status));
    insert.Bind(7, request.outcome);
    if (sqlite3_step(insert.handle) != SQLITE_DONE) return false;
    // The last row id belongs to the connection, so it is read under the same lock as the insert;
    // otherwise another thread's insert could replace it. On failure the request's id is left
    // unchanged.
    request.id = sqlite3_last_insert_rowid(_db);
    return true;
}

std::vector<RecordedRequest> RequestLog::Recent(int limit) const {
    std::lock_guard lock(_mutex);
    std::vector<RecordedRequest> out;
    if (!_db) return out;
    Statement select(_db,
                     "SELECT id, received_at_ms, path, fields, raw_body, headers, status, outcome"
                     " FROM requests ORDER BY id DESC LIMIT ?");
    if (!select) return out;
    // SQLite treats a negative LIMIT as no limit, so zero and negative arguments both return every
    // row.
    select.Bind(1, static_cast<int64_t>(limit > 0 ? limit : -1));
    while (sqlite3_step(select.handle) == SQLITE_ROW) {
        RecordedRequest r;
        r.id = sqlite3_column_int64(select.handle, 0);
        r.receivedAtMs = sqlite3_column_int64(select.handle, 1);
        r.path = Text(select.handle, 2);
        r.fields = PairsFromJson(reinterpret_cast<const char*>(sqlite3_column_text(select.handle, 3)));
        r.rawBody = Text(select.handle, 4);
        r.headers = PairsFromJson(reinterpret_cast<const char*>(sqlite3_column_text(select.handle, 5)));
        r.status = sqlite3_column_int(select.handle, 6);
        r.outcome = Text(select.handle, 7);
        out.push_back(std::move(r));
    }
    return out;
}

// Zero also stands for a closed database or a failed query, not just an empty table.
int64_t RequestLog::Count() const {
    std::lock_guard lock(_mutex);
    if (!_db) return 0;
    Statement count(_db, "SELECT COUNT(*) FROM requests");
    if (!count || sqlite3_step(count.handle) != SQLITE_ROW) return 0;
    return sqlite3_column_int64(count.handle, 0);
}

// Lookup, choice of id and insert happen under one lock, so two threads cannot pick the same id.
// For a known device the stored test and group are returned and the other two arguments are
// ignored.
std::optional<PlayerRecord> RequestLog::PlayerForDevice(const std::string& deviceId, int abTestId, int abTestGroups) {
    std::lock_guard lock(_mutex);
    if (!_db) return std::nullopt;
    {
        Statement find(_db, "SELECT player_id, ab_test_id, ab_test_group FROM players WHERE device_id = ?");
        if (!find) return std::nullopt;
        find.Bind(1, deviceId);
        if (sqlite3_step(find.handle) == SQLITE_ROW) {
            return PlayerRecord{sqlite3_column_int64(find.handle, 0), deviceId, sqlite3_column_int(find.handle, 1),
                                sqlite3_column_int(find.handle, 2)};
        }
    }
    int64_t next = kFirstPlayerId;
    {
        Statement max(_db, "SELECT MAX(player_id) FROM players");
        // MAX over an empty table still returns one row, holding NULL. Without the type check it
        // would read as 0 and the first player would get id 1 instead of kFirstPlayerId.
        if (max && sqlite3_step(max.handle) == SQLITE_ROW && sqlite3_column_type(max.handle, 0) != SQLITE_NULL)
            next = sqlite3_column_int64(max.handle, 0) + 1;
    }
    // Groups run from 1 to abTestGroups, and consecutive ids rotate through them: with 2 groups,
    // 100001 % 2 + 1 gives group 2 and 100002 gives group 1. Zero or fewer groups gives group 0.
    PlayerRecord player{next, deviceId, abTestId, abTestGroups > 0 ? static_cast<int>(next % abTestGroups) + 1 : 0};
    Statement insert(_db, "INSERT INTO players (player_id, device_id, ab_test_id, ab_test_group) VALUES (?, ?, ?, ?)");
    if (!insert) return std::nullopt;
    insert.Bind(1, player.playerId);
    insert.Bind(2, deviceId);
    insert.Bind(3, static_cast<int64_t>(player.abTestId));
    insert.Bind(4, static_cast<int64_t>(player.abTestGroup));
    if (sqlite3_step(insert.handle) != SQLITE_DONE) return std::nullopt;
    return player;
}

std::optional<PlayerRecord> RequestLog::FindPlayer(int64_t playerId) const {
    std::lock_guard lock(_mutex);
    if (!_db) return std::nullopt;
    Statement find(_db, "SELECT device_id, ab_test_id, ab_test_group FROM players WHERE player_id = ?");
    if (!find) return std::nullopt;
    find.Bind(1, playerId);
    if (sqlite3_step(find.handle) != SQLITE_ROW) return std::nullopt;
    return PlayerRecord{playerId, Text(find.handle, 0), sqlite3_column_int(find.handle, 1),
                        sqlite3_column_int(find.handle, 2)};
}

bool RequestLog::SetAbTest(int64_t playerId, int abTestId, int abTestGroup) {
    std::lock_guard lock(_mutex);
    if (!_db) return false;
    Statement update(_db, "UPDATE players SET ab_test_id = ?, ab_test_group = ? WHERE player_id = ?");
    if (!update) return false;
    update.Bind(1, static_cast<int64_t>(abTestId));
    update.Bind(2, static_cast<int64_t>(abTestGroup));
    update.Bind(3, playerId);
    // An UPDATE that matches no row still ends in SQLITE_DONE, so the change count is what reveals
    // an unknown player. Writing the values already stored counts as a change and returns true.
    return sqlite3_step(update.handle) == SQLITE_DONE && sqlite3_changes(_db) == 1;
}

RequestLog::SessionCounts RequestLog::AddSessionEntries(const std::vector<SessionEntryRecord>& entries) {
    std::lock_guard lock(_mutex);
    SessionCounts counts;
    if (!_db) return counts;
    for (const SessionEntryRecord& e : entries) {
        Statement find(_db, "SELECT duration, impressions FROM session_entries WHERE player_id = ? AND key = ?");
        if (!find) continue;
        find.Bind(1, e.playerId);
        find.Bind(2, e.key);
        if (sqlite3_step(find.handle) == SQLITE_ROW) {
            const bool same =
                sqlite3_column_int64(find.handle, 0) == e.duration && Text(find.handle, 1) == e.impressions;
            Statement update(
                _db, same ? "UPDATE session_entries SET copies = copies + 1 WHERE player_id = ? AND key = ?"
                          : "UPDATE session_entries SET conflicts = conflicts + 1 WHERE player_id = ? AND key = ?");
            if (!update) continue;
            update.Bind(1, e.playerId);
            update.Bind(2, e.key);
            if (sqlite3_step(update.handle) != SQLITE_DONE) continue;
            ++(same ? counts.repeated : counts.conflicting);
            continue;
        }
        Statement insert(_db,
                         "INSERT INTO session_entries (player_id, key, duration, impressions, received_at_ms)"
                         " VALUES (?, ?, ?, ?, ?)");
        if (!insert) continue;
        insert.Bind(1, e.playerId);
        insert.Bind(2, e.key);
        insert.Bind(3, e.duration);
        insert.Bind(4, e.impressions);
        insert.Bind(5, e.receivedAtMs);
        if (sqlite3_step(insert.handle) == SQLITE_DONE) ++counts.added;
    }
    return counts;
}

std::vector<SessionEntryRecord> RequestLog::SessionEntries(int limit) const {
    std::lock_guard lock(_mutex);
    std::vector<SessionEntryRecord> out;
    if (!_db) return out;
    // The inner query takes the newest rows and the outer one puts them back in ascending order:
    // with rows 1 to 5 and limit 2 it picks 5 and 4, then returns 4 and 5. Counter updates do not
    // change the rowid, so a resent entry keeps its place.
    Statement select(_db,
                     "SELECT player_id, key, duration, impressions, received_at_ms, copies, conflicts FROM"
                     " (SELECT rowid AS n, * FROM session_entries ORDER BY rowid DESC LIMIT ?) ORDER BY n");
    if (!select) return out;
    select.Bind(1, static_cast<int64_t>(limit > 0 ? limit : -1));
    while (sqlite3_step(select.handle) == SQLITE_ROW) {
        SessionEntryRecord e;
        e.playerId = sqlite3_column_int64(select.handle, 0);
        e.key = Text(select.handle, 1);
        e.duration = sqlite3_column_int64(select.handle, 2);
        e.impressions = Text(select.handle, 3);
        e.receivedAtMs = sqlite3_column_int64(select.handle, 4);
        e.copies = sqlite3_column_int(select.handle, 5);
        e.conflicts = sqlite3_column_int(select.handle, 6);
        out.push_back(std::move(e));
    }
    return out;
}

// Counts distinct player and key pairs; repeats and conflicts only raise counters inside a row and
// do not add to this.
int64_t RequestLog::SessionEntryCount() const {
    std::lock_guard lock(_mutex);
    if (!_db) return 0;
    Statement count(_db, "SELECT COUNT(*) FROM session_entries");
    if (!count || sqlite3_step(count.handle) != SQLITE_ROW) return 0;
    return sqlite3_column_int64(count.handle, 0);
}

}  // namespace gmdev
