#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tools/gm-devserver/form_codec.h"

struct sqlite3;

namespace gmdev {

// One request as the service received it. The secret key is never kept: its field holds
// "(valid)" or "(invalid)" and the raw body carries the same mark in its place.
struct RecordedRequest {
    int64_t id = 0;
    int64_t receivedAtMs = 0;  // Unix milliseconds
    std::string path;
    FormFields fields;
    std::string rawBody;
    FormFields headers;  // names in lower case
    int status = 0;      // the HTTP status answered (0 when the connection was dropped)
    std::string outcome;
};

// One session entry as the service keeps it: the first copy received under its key, and how
// often the key came again with the same entry (a resend after a lost answer) or with another.
struct SessionEntryRecord {
    int64_t playerId = 0;
    std::string key;
    int64_t duration = 0;
    std::string impressions;
    int64_t receivedAtMs = 0;
    int copies = 1;     // same entry received this many times in all
    int conflicts = 0;  // times the key came with a different duration or impressions
};

struct PlayerRecord {
    int64_t playerId = 0;
    std::string deviceId;
    int abTestId = 0;
    int abTestGroup = 0;
};

// The service's own SQLite file: every request received, the players it has handed out, and
// the session entries it accepted, once per key. Thread-safe (one connection behind a mutex).
class RequestLog {
public:
    RequestLog() = default;
    ~RequestLog();
    RequestLog(const RequestLog&) = delete;
    RequestLog& operator=(const RequestLog&) = delete;

    bool Open(const std::string& path, std::string* error);
    void Close();

    // Stores the request and sets its id.
    bool Add(RecordedRequest& request);
    // Newest first; limit 0 for all.
    std::vector<RecordedRequest> Recent(int limit) const;
    int64_t Count() const;

    // The player of a device, created with the next id and an A/B group on first sight.
    std::optional<PlayerRecord> PlayerForDevice(const std::string& deviceId, int abTestId, int abTestGroups);
    std::optional<PlayerRecord> FindPlayer(int64_t playerId) const;
    bool SetAbTest(int64_t playerId, int abTestId, int abTestGroup);

    // Keeps each entry once per player and key; the counts say what was new, what came again
    // unchanged and what came again different (the first copy stays).
    struct SessionCounts {
        int added = 0, repeated = 0, conflicting = 0;
    };
    SessionCounts AddSessionEntries(const std::vector<SessionEntryRecord>& entries);
    // Oldest first; limit 0 for all (then the newest `limit`).
    std::vector<SessionEntryRecord> SessionEntries(int limit = 0) const;
    int64_t SessionEntryCount() const;

private:
    bool Exec(const char* sql, std::string* error);

    mutable std::mutex _mutex;
    sqlite3* _db = nullptr;
};

}  // namespace gmdev
