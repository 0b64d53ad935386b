/*
 * Keeps one record for the whole process; Reset restores the defaults first, so no count carries
 * over between levels.
 */
#include "src/game/gameplay/models/level_stats.h"

#include "engine/core/time.h"

namespace crayon {

LevelStats& LevelStats::Current() {
    static LevelStats stats;
    return stats;
}

void LevelStats::Reset(const std::string& levelPath) {
    *this = LevelStats{};
    level = levelPath;
    startFrame = engine::Time::FrameCount();
    startTime = engine::Time::GameTime();
}

}  // namespace crayon
