/*
 * Runs the scrolling window of rows through one climb. SetCompetitors deals out ranks, names and
 * flags around the player's row; ReorderCompetitors then builds a tween sequence whose callbacks
 * start the rows moving and announce the end. A row that wraps on the way comes back through
 * OnSentToTop for a new rank and competitor. The movement reads _progressAmount and
 * _reorderingTime, which SetCompetitors does not store, so they must be set before the climb
 * plays, through UpdateProgress or the setters.
 */
#include "src/game/screens/leaderboard/leaderboard_competitors_frame.h"

#include "engine/core/game_object.h"
#include "engine/core/mathf.h"
#include "engine/core/transform.h"
#include "engine/tween/transform_tweens.h"

namespace crayon {

void LeaderboardCompetitorsFrame::Fields(engine::FieldVisitor& visitor) {
    visitor.Visit("_database", _database);
    visitor.Visit("_competitorElements", _competitorElements);
    visitor.Visit("_reorderingTime", _reorderingTime);
}

void LeaderboardCompetitorsFrame::Awake() {
    engine::ObjectRef<LeaderboardCompetitorsFrame> self(this);
    for (auto& ref : _competitorElements)
        if (LeaderboardCompetitorElement* row = ref.Get()) {
            // The handler holds a ref instead of a raw this and looks the frame up at each wrap.
            // The token is kept beside its row so that OnDestroy can unsubscribe from exactly
            // these rows.
            engine::EventToken token = row->SentToTop.Add([self](LeaderboardCompetitorElement& wrapped) {
                if (LeaderboardCompetitorsFrame* frame = self.Get()) frame->OnSentToTop(wrapped);
            });
            _sentToTopTokens.emplace_back(ref, token);
        }
    // Neither place that fills the list adds more than one name per row, so this room is enough
    // for both.
    _takenNames.reserve(_competitorElements.size());
}

void LeaderboardCompetitorsFrame::OnDestroy() {
    _sequence.Kill();
    for (auto& [ref, token] : _sentToTopTokens)
        if (LeaderboardCompetitorElement* row = ref.Get()) row->SentToTop.Remove(token);
    _sentToTopTokens.clear();
}

// With five rows a climb of 3 gives 3 x 277.5 / 5 = 166.5, three row steps. An empty list gives 0
// instead of a division by zero.
float LeaderboardCompetitorsFrame::MovementAmount() const {
    const size_t rows = _competitorElements.size();
    return rows == 0 ? 0.f : _progressAmount * WindowHeight / static_cast<float>(rows);
}

void LeaderboardCompetitorsFrame::UpdateProgress(int playerCurrentPosition, float movementTime, int progressAmount) {
    _reorderingTime = movementTime;
    _progressAmount = progressAmount;
    SetCompetitors(playerCurrentPosition, progressAmount);
}

void LeaderboardCompetitorsFrame::SetCompetitors(int playerCurrentPosition, int progressAmount) {
    _playerNewPosition = playerCurrentPosition - progressAmount;
    // The player ends on the second row when reaching rank 1 or 2, else on the third.
    _playerArrayPosition = engine::Mathf::Clamp(_playerNewPosition, 2, 3) - 1;
    LeaderboardDatabase* database = _database.Get();
    _takenNames.clear();
    for (size_t i = 0; i < _competitorElements.size(); ++i) {
        LeaderboardCompetitorElement* row = _competitorElements[i].Get();
        if (!row) continue;
        const bool isPlayer = static_cast<int>(i) == _playerArrayPosition;
        if (isPlayer) {
            _playerElement.Reset(row);
            row->GetTransform().SetAsLastSibling();  // drawn over the rows that pass it
        }
        row->SetIsPlayer(isPlayer);
        row->SetOuterFrame(_playerNewPosition == 1);
        static const std::string nobody;
        const std::string& name = database ? database->GetName(isPlayer, _takenNames) : nobody;
        const engine::Sprite flag = database ? database->GetFlag(isPlayer) : engine::Sprite{};
        // The player's index is the anchor for the ranks: from rank 10 a climb of 3 ends at 7, so
        // the index is 2 and the rows get ranks 8 to 12 from the top down.
        row->SetData(name, playerCurrentPosition + static_cast<int>(i) - _playerArrayPosition, flag);
        // Points at the row's own string once SetData has run, so rows filled later in this loop
        // avoid the name.
        _takenNames.push_back(&row->Name());
    }
}

void LeaderboardCompetitorsFrame::ReorderCompetitors() {
    _sequence.Kill();
    LeaderboardCompetitorElement* player = _playerElement.Get();
    engine::ObjectRef<LeaderboardCompetitorsFrame> self(this);
    engine::Sequence sequence = engine::Sequence::Create();
    // Without a player row, intervals of the same length replace the two scalings, so the sequence
    // lasts 0.5 s + _reorderingTime + 0.5 s either way.
    if (player)
        sequence.Append(engine::TransformTweens::Scale(player->GetTransform(), CompetitorElementScaleAmount,
                                                       CompetitorElementScaleTime)
                            .SetEase(engine::Ease::Linear));
    else sequence.AppendInterval(CompetitorElementScaleTime);
    sequence.AppendCallback([self] {
        if (LeaderboardCompetitorsFrame* frame = self.Get()) frame->StartRowsMoving();
    });
    sequence.AppendInterval(_reorderingTime);
    if (player)
        sequence.Append(engine::TransformTweens::Scale(player->GetTransform(), 1.f, CompetitorElementScaleTime)
                            .SetEase(engine::Ease::Linear));
    else sequence.AppendInterval(CompetitorElementScaleTime);
    sequence.AppendCallback([self] {
        if (LeaderboardCompetitorsFrame* frame = self.Get()) frame->FinishOrdering();
    });
    sequence.SetTarget(this);
    _sequence = sequence;
}

void LeaderboardCompetitorsFrame::StartRowsMoving() {
    if (LeaderboardCompetitorElement* player = _playerElement.Get())
        player->UpdatePosition(_playerNewPosition, _reorderingTime);
    const int rows = static_cast<int>(_competitorElements.size());
    if (rows == 0) return;
    const float movement = MovementAmount();
    // Five steps bring a row back to its own slot in a window of five, so only the remainder
    // decides which rows end up past the player's.
    const int steps = _progressAmount % rows;
    for (int a = 0; a < rows; ++a) {
        LeaderboardCompetitorElement* row = _competitorElements[static_cast<size_t>(a)].Get();
        if (!row || row == _playerElement.Get()) continue;
        int margin = _playerArrayPosition - a;  // row steps from this row down to the player's
        if (margin < 0) margin += rows;
        // Take player index 2 and a climb of 3: rows 0, 1 and 4 have margins 2, 1 and 3 and pass,
        // while row 3 has margin 4 and does not. A passing row travels one step more, 222 instead
        // of 166.5, because the player's slot stays occupied.
        const bool passes = steps >= margin;
        // The rank grows by one because the player is now ahead of this row. It has to happen
        // before the wrap: in the same example row 1 goes from rank 9 to 10, and OnSentToTop then
        // takes off 5, which fits the top slot two above the player's new rank 7.
        if (passes) row->UpdatePosition(row->Position + 1, _reorderingTime);
        row->StartMoving(movement + (passes ? OneUnitMovementAmount : 0.f), _reorderingTime,
                         -BottomToTopTransferringGap, BottomToTopTransferringGap);
    }
}

void LeaderboardCompetitorsFrame::FinishOrdering() {
    OrderingCompleted.Invoke();
    // The player's ref is read only after the listeners have run, so a change they make to it is
    // respected.
    if (LeaderboardCompetitorElement* player = _playerElement.Get()) player->SetElementMask(true);
}

void LeaderboardCompetitorsFrame::OnSentToTop(LeaderboardCompetitorElement& row) {
    LeaderboardDatabase* database = _database.Get();
    static const std::string nobody;
    const int rows = static_cast<int>(_competitorElements.size());
    // The newcomer at the top takes a name none of the rows in the window shows.
    _takenNames.clear();
    // The wrapping row's own old name is left out of the list, so it can be drawn again.
    for (auto& ref : _competitorElements)
        if (LeaderboardCompetitorElement* other = ref.Get(); other && other != &row)
            _takenNames.push_back(&other->Name());
    row.SetData(database ? database->GetName(false, _takenNames) : nobody, row.Position - rows,
                database ? database->GetFlag(false) : engine::Sprite{});
}

void LeaderboardCompetitorsFrame::Reset() {
    _sequence.Kill();
    for (auto& ref : _competitorElements)
        if (LeaderboardCompetitorElement* row = ref.Get()) {
            row->Reset();
            // A sequence killed midway can leave the player's row scaled up, so the scale is put
            // back by hand.
            row->GetTransform().SetLocalScale(engine::Vector3(1));
        }
}

}  // namespace crayon
