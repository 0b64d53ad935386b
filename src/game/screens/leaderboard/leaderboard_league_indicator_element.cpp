/*
 * Shows one league's state by switching the game objects of four images on or off; the images stay
 * as they were set up until SetState is first called.
 */
#include "src/game/screens/leaderboard/leaderboard_league_indicator_element.h"

#include "engine/core/game_object.h"

namespace crayon {

void LeaderboardLeagueIndicatorElement::Fields(engine::FieldVisitor& visitor) {
    visitor.Visit("_background", _background);
    visitor.Visit("_outerFrame", _outerFrame);
    visitor.Visit("_disabledCupImage", _disabledCupImage);
    visitor.Visit("_enabledCupImage", _enabledCupImage);
    visitor.Visit("LeagueName", LeagueName);
}

void LeaderboardLeagueIndicatorElement::SetState(LeagueIndicatorState state) {
    _state = state;
    auto show = [](engine::ObjectRef<engine::Image>& image, bool on) {
        if (engine::Image* i = image.Get()) i->GetGameObject().SetActive(on);
    };
    // The two cup images are never on together, and an image that is not assigned is skipped
    // without affecting the others.
    show(_background, state == LeagueIndicatorState::Current);
    show(_outerFrame, state == LeagueIndicatorState::Current);
    show(_enabledCupImage, state == LeagueIndicatorState::Passed || state == LeagueIndicatorState::Current);
    show(_disabledCupImage, state == LeagueIndicatorState::Locked);
}

}  // namespace crayon
