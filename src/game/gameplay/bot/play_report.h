#pragma once

#include <cstdio>
#include <string>

#include "engine/core/event.h"

namespace crayon {

// Writes one JSON line per level played (when the player leaves its game over panel): the level,
// won or lost, the multiplier reached, parts left and lost, pick-ups taken, dots collected of all,
// boosts, coins credited, game seconds and frames.
class PlayReport {
public:
    PlayReport() = default;
    ~PlayReport();
    PlayReport(const PlayReport&) = delete;
    PlayReport& operator=(const PlayReport&) = delete;

    bool Open(const std::string& path, std::string& error);
    int LinesWritten() const { return _lines; }
    // The line for the level that just ended (also used by tests).
    static std::string Line();

private:
    void OnGameEnded(bool success);

    std::FILE* _file = nullptr;
    int _lines = 0;
    engine::EventToken _token;
};

}  // namespace crayon
