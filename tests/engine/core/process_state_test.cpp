// The one reset of process-wide state: every owner's reset runs, in its order, once per call.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/process_state.h"

namespace {

// The list is a function-local static, built on the first call, so it exists by the time a reset
// writes to it, whatever order the statics of different files are set up in.
std::vector<std::string>& Ran() {
    static std::vector<std::string> ran;
    return ran;
}

// The three probes are declared out of order: running them as declared would give last, first,
// default and fail the test below.
ENGINE_PROCESS_STATE_RESET(ProbeLast, engine::ProcessState::kLast) { Ran().push_back("last"); }
ENGINE_PROCESS_STATE_RESET(ProbeFirst, engine::ProcessState::kFirst) { Ran().push_back("first"); }
ENGINE_PROCESS_STATE_RESET(ProbeDefault, engine::ProcessState::kDefault) { Ran().push_back("default"); }

std::vector<std::string> ProbesRun() {
    std::vector<std::string> probes;
    for (const std::string& r : Ran())
        if (r == "first" || r == "default" || r == "last" || r == "again") probes.push_back(r);
    return probes;
}

TEST(ProcessStateTest, EveryRegisteredResetRunsOnceInItsOrder) {
    Ran().clear();
    engine::ResetProcessState();
    EXPECT_EQ(ProbesRun(), (std::vector<std::string>{"first", "default", "last"}));

    // Registering a name again replaces its reset (and its place).
    engine::ProcessState::Register("ProbeFirst", engine::ProcessState::kDefault + 1, [] { Ran().push_back("again"); });
    Ran().clear();
    engine::ResetProcessState();
    // kDefault + 1 places the replacement between default and last, so the same name now runs
    // second instead of first.
    EXPECT_EQ(ProbesRun(), (std::vector<std::string>{"default", "again", "last"}));
    const std::vector<std::string> names = engine::ProcessState::Names();
    EXPECT_EQ(std::count(names.begin(), names.end(), "ProbeFirst"), 1);
}

}  // namespace
