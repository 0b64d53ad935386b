#include "engine/core/process_state.h"

#include <algorithm>

namespace engine {

namespace {

struct Entry {
    std::string name;
    int order;
    void (*reset)();
};

std::vector<Entry>& Entries() {
    static std::vector<Entry> entries;  // filled by static initialisers of other files
    return entries;
}

}  // namespace

void ProcessState::Register(std::string name, int order, void (*reset)()) {
    std::vector<Entry>& entries = Entries();
    auto same = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.name == name; });
    if (same != entries.end()) entries.erase(same);
    auto at =
        std::upper_bound(entries.begin(), entries.end(), order, [](int o, const Entry& e) { return o < e.order; });
    entries.insert(at, Entry{std::move(name), order, reset});
}

void ProcessState::ResetAll() {
    // A reset may not register another; copy so that one that does cannot invalidate the walk.
    const std::vector<Entry> entries = Entries();
    for (const Entry& e : entries) e.reset();
}

std::vector<std::string> ProcessState::Names() {
    std::vector<std::string> names;
    for (const Entry& e : Entries()) names.push_back(e.name);
    return names;
}

}  // namespace engine
