/*
 * Turns the league and rank kept in PlayerData into what the league table shows. Initialize gives
 * a new player a place; UpdateLeaderboard reads the stored place, settles the league, draws a
 * random climb and hands it to the competitors frame. PlayUpdateAnimation, unless the table counts
 * as completed, stores the resulting rank and starts the frame's animation. The climb travels
 * between these two in _playerCurrentPosition and _progressAmount, so they are to be called as a
 * pair, in that order.
 */
#include "src/game/screens/leaderboard/leaderboard_table_element.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/mathf.h"
#include "engine/core/random.h"
#include "src/game/gameplay/models/player_data.h"
#include "src/game/gameplay/models/player_stats.h"
#include "src/game/gameplay/models/stat_keys.h"

namespace crayon {

void LeaderboardTableElement::Fields(engine::FieldVisitor& visitor) {
    visitor.Visit("_competitorsFrame", _competitorsFrame);
    visitor.Visit("_leagueIndicatorElements", _leagueIndicatorElements);
    visitor.Visit("_leagueIndicatorText", _leagueIndicatorText);
    visitor.Visit("_leagueData", _leagueData);
}

bool LeaderboardTableElement::CanShow() const {
    const char* missing = nullptr;
    LeaderboardCompetitorsFrame* frame = _competitorsFrame.Get();
    // The first failed check is the one reported, and the order matters: the frame is tested for
    // null before its rows and database are read.
    if (_leagueData.empty()) missing = "it has no leagues";
    else if (!frame) missing = "it has no competitors frame";
    else if (frame->CompetitorElements().empty()) missing = "its frame has no rows";
    else if (!frame->Database() || !frame->Database()->HasFlags()) missing = "it has no country flags";
    if (!missing) return true;
    engine::Debug::LogError(std::string("[LeaderboardTableElement] the league table cannot be shown: ") + missing);
    return false;
}

void LeaderboardTableElement::Initialize() {
    // A saved league index means the player already has a place, which must not be overwritten.
    // Otherwise the start is the bottom of the first league, where the rank equals PlayerCount.
    if (PlayerStats::HasStat(StatKeys::LeaderboardLeagueTypeIndex) || _leagueData.empty()) return;
    PlayerData::Instance().SetLeaderboardLeagueIndex(0);
    PlayerData::Instance().SetLeaderboardPosition(_leagueData.front().PlayerCount);
}

bool LeaderboardTableElement::IsLeaderboardCompleted() const {
    const PlayerData& data = PlayerData::Instance();
    // The comparison is >= so that a stored index past the end of the list also counts as the last
    // league.
    return !_leagueData.empty() && data.LeaderboardLeagueIndex() >= static_cast<int>(_leagueData.size()) - 1 &&
           data.LeaderboardPosition() == 1;
}

float LeaderboardTableElement::MovementTimeFor(int progress) {
    // Ten ranks take 9 x 1.5 / 19 + 0.5, about 1.21 s. A progress of 0 is raised to 1 and gives
    // 0.5 s.
    const float steps = static_cast<float>(engine::Mathf::Clamp(progress, 1, 20) - 1);
    return steps * (PlayerElementMoveMaxTime - PlayerElementMoveMinTime) / 19.f + PlayerElementMoveMinTime;
}

void LeaderboardTableElement::UpdateLeaderboard() {
    if (_leagueData.empty()) {
        engine::Debug::LogError("[LeaderboardTableElement] the league table has no leagues; nothing to update");
        return;
    }
    PlayerData& data = PlayerData::Instance();
    const int last = static_cast<int>(_leagueData.size()) - 1;
    _playerCurrentPosition = data.LeaderboardPosition();
    _currentLeagueDataIndex = data.LeaderboardLeagueIndex();
    if (_currentLeagueDataIndex > last) {
        // Saved data from a longer league list (or edited by hand): the last league it is.
        engine::Debug::LogWarning("[LeaderboardTableElement] saved league " + std::to_string(_currentLeagueDataIndex) +
                                  " does not exist; the last league is used");
        _currentLeagueDataIndex = last;
        data.SetLeaderboardLeagueIndex(last);
    }

    // The completed check rules out rank 1 of the last league, so the index plus one stays inside
    // the list. Rank 1 with index -1 also enters here and moves to league 0.
    if (_playerCurrentPosition == 1 && !IsLeaderboardCompleted()) {
        data.SetLeaderboardLeagueIndex(_currentLeagueDataIndex + 1);
        _currentLeagueDataIndex = data.LeaderboardLeagueIndex();
        _currentLeagueData = _leagueData[static_cast<size_t>(_currentLeagueDataIndex)];
        _playerCurrentPosition = _currentLeagueData.PlayerCount;
    }
    if (_currentLeagueDataIndex < 0) {
        // A rank without a league (edited by hand): the first league.
        _currentLeagueDataIndex = 0;
        data.SetLeaderboardLeagueIndex(0);
    }
    _currentLeagueData = _leagueData[static_cast<size_t>(_currentLeagueDataIndex)];

    // Indicators are matched to leagues by index alone, so both lists must be in the same order.
    for (size_t i = 0; i < _leagueIndicatorElements.size(); ++i) {
        LeaderboardLeagueIndicatorElement* indicator = _leagueIndicatorElements[i].Get();
        if (!indicator) continue;
        const int index = static_cast<int>(i);
        if (index < _currentLeagueDataIndex) {
            indicator->SetState(LeagueIndicatorState::Passed);
        } else if (index == _currentLeagueDataIndex) {
            indicator->SetState(LeagueIndicatorState::Current);
        } else {
            indicator->SetState(LeagueIndicatorState::Locked);
        }
    }
    if (engine::Text* text = _leagueIndicatorText.Get()) text->SetText(_currentLeagueData.LeagueName + " LEAGUE");

    // The upper bound is exclusive, so the + 1 lets MAXProgressAmount itself be drawn.
    int progress =
        engine::Random::Range(_currentLeagueData.MINProgressAmount, _currentLeagueData.MAXProgressAmount + 1);
    // A climb that would end on rank 2 or further up is made to end on rank 1: from rank 6 a draw
    // of 4 becomes 5, while a draw of 3 stands and ends on rank 3. At rank 1 the progress becomes
    // 0.
    if (_playerCurrentPosition - progress < 2) progress = _playerCurrentPosition - 1;
    _progressAmount = progress;

    if (LeaderboardCompetitorsFrame* frame = _competitorsFrame.Get()) {
        // SetCompetitors uses its progress argument only to lay out the rows; the later movement
        // reads these two stored values.
        frame->SetProgressAmount(progress);
        frame->SetReorderingTime(MovementTimeFor(progress));
        frame->SetCompetitors(_playerCurrentPosition, progress);
    }
}

void LeaderboardTableElement::PlayUpdateAnimation() {
    if (IsLeaderboardCompleted()) return;
    _playerCurrentPosition -= _progressAmount;
    // Stored before the animation starts, so the new rank holds even if the climb is cut short or
    // there is no frame to play it.
    PlayerData::Instance().SetLeaderboardPosition(_playerCurrentPosition);
    LeaderboardCompetitorsFrame* frame = _competitorsFrame.Get();
    if (!frame) return;
    // A climb stopped before its end leaves its handler subscribed; dropping it here keeps
    // ProgressUpdateCompleted from being raised twice for the next one.
    frame->OrderingCompleted.Remove(_orderingToken);
    engine::ObjectRef<LeaderboardTableElement> self(this);
    _orderingToken = frame->OrderingCompleted.Add([self] {
        LeaderboardTableElement* table = self.Get();
        if (!table) return;
        if (LeaderboardCompetitorsFrame* f = table->_competitorsFrame.Get())
            f->OrderingCompleted.Remove(table->_orderingToken);
        // Cleared before the event is raised, so a listener that starts another climb does not
        // have its new token wiped afterwards.
        table->_orderingToken = {};
        table->ProgressUpdateCompleted.Invoke();
    });
    frame->ReorderCompetitors();
}

void LeaderboardTableElement::Reset() {
    // Only the frame's sequence and rows are put back; the stored rank and the drawn progress
    // stay.
    if (LeaderboardCompetitorsFrame* frame = _competitorsFrame.Get()) frame->Reset();
}

void LeaderboardTableElement::OnDestroy() {
    if (LeaderboardCompetitorsFrame* frame = _competitorsFrame.Get()) frame->OrderingCompleted.Remove(_orderingToken);
}

}  // namespace crayon
