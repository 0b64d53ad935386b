#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/tween/tween.h"
#include "src/game/screens/leaderboard/leaderboard_competitor_element.h"
#include "src/game/screens/leaderboard/leaderboard_database.h"

namespace crayon {

// The scrolling window of the league table: five rows 55.5 apart, the player's row among them.
// While the player climbs p ranks the other rows scroll down p row steps (hopping over the
// player's row when they pass it) and the player's rank counts down.
class LeaderboardCompetitorsFrame : public engine::Behaviour {
public:
    std::string_view TypeName() const override { return "LeaderboardCompetitorsFrame"; }
    void Fields(engine::FieldVisitor& visitor) override;

    static constexpr float CompetitorElementScaleAmount = 1.1f;
    static constexpr float CompetitorElementScaleTime = 0.5f;
    static constexpr float CompetitorElementHeight = 47.f;
    static constexpr float GapBetweenCompetitorElements = 8.5f;
    static constexpr float OneUnitMovementAmount = 55.5f;
    static constexpr float BottomToTopTransferringGap = 138.75f;
    static constexpr int CompetitorElementCountAboveTheFirstPosition = 1;
    // The height of the window: five row steps.
    static constexpr float WindowHeight = 277.5f;

    engine::Event<> OrderingCompleted;

    // Fills the rows around the player's current rank for a climb of `progressAmount`.
    void SetCompetitors(int playerCurrentPosition, int progressAmount);
    void UpdateProgress(int playerCurrentPosition, float movementTime, int progressAmount);
    // Plays the climb set up by SetCompetitors; OrderingCompleted when it is over.
    void ReorderCompetitors();
    void Reset();

    // How far the other rows scroll: progress x 277.5 / rows.
    float MovementAmount() const;
    int ProgressAmount() const { return _progressAmount; }
    void SetProgressAmount(int progress) { _progressAmount = progress; }
    float ReorderingTime() const { return _reorderingTime; }
    void SetReorderingTime(float seconds) { _reorderingTime = seconds; }
    int PlayerNewPosition() const { return _playerNewPosition; }
    int PlayerArrayPosition() const { return _playerArrayPosition; }
    LeaderboardCompetitorElement* PlayerElement() const { return _playerElement.Get(); }
    const std::vector<engine::ObjectRef<LeaderboardCompetitorElement>>& CompetitorElements() const {
        return _competitorElements;
    }
    LeaderboardDatabase* Database() const { return _database.Get(); }

    void Awake() override;
    void OnDestroy() override;

    engine::ObjectRef<LeaderboardDatabase> _database;
    // Top row first.
    std::vector<engine::ObjectRef<LeaderboardCompetitorElement>> _competitorElements;
    float _reorderingTime = 0.5f;

private:
    void OnSentToTop(LeaderboardCompetitorElement& row);
    void StartRowsMoving();
    void FinishOrdering();

    engine::ObjectRef<LeaderboardCompetitorElement> _playerElement;
    int _progressAmount = 0;
    int _playerNewPosition = 0;
    int _playerArrayPosition = 0;
    engine::Sequence _sequence;
    std::vector<std::pair<engine::ObjectRef<LeaderboardCompetitorElement>, engine::EventToken>> _sentToTopTokens;
    // The names a new competitor must not take (room for every row, kept between uses).
    std::vector<const std::string*> _takenNames;
};

}  // namespace crayon
