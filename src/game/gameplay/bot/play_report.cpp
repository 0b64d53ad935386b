/*
 * Appends a line of level statistics to a file each time the game-ended event fires. Open
 * subscribes to the event, the handler stores the result and writes the line, and the destructor
 * unsubscribes.
 */
#include "src/game/gameplay/bot/play_report.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/time.h"
#include "src/game/gameplay/controllers/in_game_controller.h"
#include "src/game/gameplay/models/level_stats.h"

namespace crayon {

PlayReport::~PlayReport() {
    // Unsubscribes before closing the file, since the handler holds this object's pointer.
    InGameController::GameEnded.Remove(_token);
    if (_file) std::fclose(_file);
}

bool PlayReport::Open(const std::string& path, std::string& error) {
    _file = std::fopen(path.c_str(), "w");
    if (!_file) {
        error = "cannot write the report file '" + path + "'";
        return false;
    }
    _token = InGameController::GameEnded.Add([this](bool success) { OnGameEnded(success); });
    return true;
}

std::string PlayReport::Line() {
    const LevelStats& s = LevelStats::Current();
    nlohmann::ordered_json j;
    j["level"] = s.level;
    j["won"] = s.won;
    j["multiplier"] = s.multiplier;
    j["partsLeft"] = s.partsLeft;
    j["partsLost"] = s.partsLost;
    j["pickups"] = s.pickupsTaken;
    j["dots"] = s.dotsCollected;
    j["dotsTotal"] = s.dotsTotal;
    j["boosts"] = s.boosts;
    j["coins"] = s.coinsCredited;
    // Rounded to hundredths: 12.3456 becomes 12.35.
    j["seconds"] = std::round((engine::Time::GameTime() - s.startTime) * 100.0) / 100.0;
    j["frames"] = engine::Time::FrameCount() - s.startFrame;
    return j.dump();
}

void PlayReport::OnGameEnded(bool success) {
    if (!_file) return;
    // Stored before Line is called, because Line reads the result from the shared statistics.
    LevelStats::Current().won = success;
    std::fprintf(_file, "%s\n", Line().c_str());
    // Flushed per level, so finished lines are in the file even if the process stops abruptly.
    std::fflush(_file);
    ++_lines;
}

}  // namespace crayon
