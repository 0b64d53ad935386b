#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gmdev {

// Ways the service can be told to misbehave, for testing the client's failure handling.
enum class FailureMode {
    Delay,       // wait `value` milliseconds, then answer (other rules still apply)
    Status,      // the usual answer body with HTTP status `value`
    Malformed,   // status 200 with a body that is not JSON
    Empty,       // status 200 with an empty body
    ReturnCode,  // the usual answer with "ServerReturnCode" set to `value`
    Drop,        // the connection is closed in the middle of the answer
    Hold,        // keep the answer back until the held answers are released (other rules still apply)
    Silent,      // the request is read, then nothing at all is sent until the service stops
};

struct FailureRule {
    std::string path = "*";  // a client path such as "initialize", or "*" for every client path
    FailureMode mode = FailureMode::Status;
    int value = 0;
    int count = 1;  // how many of the next matching requests; 0 = until cleared
};

std::optional<FailureMode> ParseFailureMode(std::string_view name);
const char* FailureModeName(FailureMode mode);
// "path:mode[=value][:count]", for example "initialize:status=500:2" or "*:drop".
std::optional<FailureRule> ParseFailureRule(std::string_view text, std::string* error);
std::string DescribeFailureRule(const FailureRule& rule);

// What happens to one request: an optional delay or hold and at most one change to the answer.
struct PlannedFailure {
    int delayMs = 0;
    bool hold = false;
    std::optional<FailureRule> answer;
    std::string Describe() const;
};

// The rules in force. Each request takes the rules that match it, in the order they were
// added, and uses up one of each rule's count. Thread-safe.
class FailurePlan {
public:
    void Add(FailureRule rule);
    void Clear();
    PlannedFailure Take(std::string_view path);
    std::vector<FailureRule> Rules() const;

private:
    mutable std::mutex _mutex;
    std::vector<FailureRule> _rules;
};

}  // namespace gmdev
