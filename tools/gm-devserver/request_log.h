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

struct PlayerRecord {
    int64_t playerId = 0;
    std::string deviceId;
    int abTestId = 0;
    int abTestGroup = 0;
};

// The service's own SQLite file: every request received, and the players it has handed out.
// Thread-safe (one connection behind a mutex).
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

private:
    bool Exec(const char* sql, std::string* error);

    mutable std::mutex _mutex;
    sqlite3* _db = nullptr;
};

}  // namespace gmdev
