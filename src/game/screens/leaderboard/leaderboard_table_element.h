#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/ui/text.h"
#include "src/game/screens/leaderboard/leaderboard_competitors_frame.h"
#include "src/game/screens/leaderboard/leaderboard_league_indicator_element.h"
#include "src/game/screens/leaderboard/league_data.h"

namespace crayon {

// The league table of the game over panel. The player's league and rank are the only stored
// facts; at each game over the player climbs a random number of ranks in the league, and from
// rank 1 the next game over enters the bottom of the next league. Rank 1 of the last league is
// the end: the table shows it and nothing moves any more.
class LeaderboardTableElement : public engine::Behaviour {
public:
    std::string_view TypeName() const override { return "LeaderboardTableElement"; }
    void Fields(engine::FieldVisitor& visitor) override;

    static constexpr float PlayerElementMoveMinTime = 0.5f;
    static constexpr float PlayerElementMoveMaxTime = 2.0f;

    // After the climb has played.
    engine::Event<> ProgressUpdateCompleted;

    const std::vector<crayon::LeagueData>& LeagueData() const { return _leagueData; }

    // Whether the table has what it needs to show (leagues, rows and flags); logs what is
    // missing when it has not. A table that cannot show stays hidden.
    bool CanShow() const;

    // At the panel's first opening.
    void Initialize();
    // At every opening, before the panel shows: the league (entering the next one from rank 1),
    // the header, this climb's progress and the rows around the player.
    void UpdateLeaderboard();
    // Once the panel has dropped in: stores the new rank, then plays the climb.
    void PlayUpdateAnimation();
    // When the panel closes: rows back to their places.
    void Reset();

    // The stored league is the last one and the stored rank 1.
    bool IsLeaderboardCompleted() const;
    // 0.5 s for one rank, rising linearly to 2 s for 20 ranks and more.
    static float MovementTimeFor(int progress);
    float GetMovementTime() const { return MovementTimeFor(_progressAmount); }

    int PlayerCurrentPosition() const { return _playerCurrentPosition; }
    int ProgressAmount() const { return _progressAmount; }
    int CurrentLeagueDataIndex() const { return _currentLeagueDataIndex; }
    LeaderboardCompetitorsFrame* CompetitorsFrame() const { return _competitorsFrame.Get(); }

    void OnDestroy() override;

    engine::ObjectRef<LeaderboardCompetitorsFrame> _competitorsFrame;
    std::vector<engine::ObjectRef<LeaderboardLeagueIndicatorElement>> _leagueIndicatorElements;
    engine::ObjectRef<engine::Text> _leagueIndicatorText;
    std::vector<crayon::LeagueData> _leagueData;

private:
    int _playerCurrentPosition = 1;
    int _progressAmount = 0;
    int _currentLeagueDataIndex = -1;
    crayon::LeagueData _currentLeagueData;
    engine::EventToken _orderingToken;
};

}  // namespace crayon
