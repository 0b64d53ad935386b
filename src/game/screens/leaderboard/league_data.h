#pragma once

#include <string>

#include "engine/core/fields.h"

namespace crayon {

// One league of the table.
struct LeagueData {
    std::string LeagueName;
    // The league's size: a player entering it starts at this rank.
    int PlayerCount = 0;
    // Ranks climbed per game over, both ends included.
    int MINProgressAmount = 0;
    int MAXProgressAmount = 0;

    void Fields(engine::FieldVisitor& visitor) {
        visitor.Visit("LeagueName", LeagueName);
        visitor.Visit("PlayerCount", PlayerCount);
        visitor.Visit("MINProgressAmount", MINProgressAmount);
        visitor.Visit("MAXProgressAmount", MAXProgressAmount);
    }
};

enum class LeagueIndicatorState { Locked = 0, Current = 1, Passed = 2 };

}  // namespace crayon
