#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/ui/image.h"
#include "src/game/screens/leaderboard/league_data.h"

namespace crayon {

// One league's cup in the table's header: lit when passed, lit and framed when current, a
// grey cup when still locked.
class LeaderboardLeagueIndicatorElement : public engine::Behaviour {
public:
    std::string_view TypeName() const override { return "LeaderboardLeagueIndicatorElement"; }
    void Fields(engine::FieldVisitor& visitor) override;

    void SetState(LeagueIndicatorState state);
    LeagueIndicatorState State() const { return _state; }

    engine::ObjectRef<engine::Image> _background;
    engine::ObjectRef<engine::Image> _outerFrame;
    engine::ObjectRef<engine::Image> _disabledCupImage;
    engine::ObjectRef<engine::Image> _enabledCupImage;
    std::string LeagueName;

private:
    LeagueIndicatorState _state = LeagueIndicatorState::Locked;
};

}  // namespace crayon
