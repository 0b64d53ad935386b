/*
 * Runs one row of a scrolling league table: its texts and flag, its frame, its movement and the
 * counting of the player's rank. StartMoving only stores the figures of a move; Update then
 * carries it out frame by frame, wrapping the row from the lower bound to the upper one and
 * raising SentToTop so that a listener can react. SetIsPlayer belongs before SetOuterFrame and
 * UpdatePosition, since both branch on IsPlayer.
 */
#include "src/game/screens/leaderboard/leaderboard_competitor_element.h"

#include <algorithm>
#include <charconv>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/ui/rect_transform.h"

namespace crayon {

void LeaderboardCompetitorElement::Fields(engine::FieldVisitor& visitor) {
    visitor.Visit("_playerNameText", _playerNameText);
    visitor.Visit("_playerPositionText", _playerPositionText);
    visitor.Visit("_background", _background);
    visitor.Visit("_outerFrame", _outerFrame);
    visitor.Visit("_countryFlag", _countryFlag);
    visitor.Visit("_selfRect", _selfRect);
    visitor.Visit("_outerFrameForFirstPosition", _outerFrameForFirstPosition);
    visitor.Visit("_outerFrameForNonFirstPosition", _outerFrameForNonFirstPosition);
    visitor.Visit("_competitorColor", _competitorColor);
    visitor.Visit("_playerColor", _playerColor);
}

// An assigned _selfRect wins; otherwise the object's own RectTransform is used, which may be null,
// so callers check.
engine::RectTransform* LeaderboardCompetitorElement::Rect() const {
    if (engine::RectTransform* rect = _selfRect.Get()) return rect;
    return GetGameObject().GetComponent<engine::RectTransform>();
}

float LeaderboardCompetitorElement::AnchoredY() const {
    engine::RectTransform* rect = Rect();
    return rect ? rect->GetAnchoredPosition().y : 0.f;
}

void LeaderboardCompetitorElement::SetAnchoredY(float y) {
    // The horizontal offset is written as 0 along with y, so a moving row loses an authored x
    // until Reset restores it.
    if (engine::RectTransform* rect = Rect()) rect->SetAnchoredPosition(engine::Vector2(0, y));
}

void LeaderboardCompetitorElement::Awake() {
    if (engine::RectTransform* rect = Rect()) _initialAnchorPosition = rect->GetAnchoredPosition();
}

void LeaderboardCompetitorElement::OnDestroy() {
    _countTween.Kill();
    // The flag pairs each Acquire in SetOuterFrame with one Release, and rows that never drew a
    // frame release nothing. The country flag's sprite came in through SetData and is not released
    // here.
    if (_framesDrawn) {
        PictureTextures::Release(_firstFrameSprite);
        PictureTextures::Release(_otherFrameSprite);
    }
    _firstFrameSprite = _otherFrameSprite = {};
    _framesDrawn = false;
}

void LeaderboardCompetitorElement::ShowRank(int rank) {
    // Written into a small buffer: the rank changes every frame while it counts.
    char buffer[16];
    buffer[0] = '#';
    // A 32-bit rank needs at most 11 characters with its sign, so with the '#' it fits the 16
    // bytes and the conversion cannot run out of room.
    char* end = std::to_chars(buffer + 1, buffer + sizeof buffer, rank).ptr;
    if (engine::Text* text = _playerPositionText.Get())
        text->SetText(std::string_view(buffer, static_cast<size_t>(end - buffer)));
}

void LeaderboardCompetitorElement::SetContentVisible(bool visible) {
    // The outer frame is not in this list; SetOuterFrame alone switches it.
    for (engine::Graphic* graphic :
         {static_cast<engine::Graphic*>(_playerNameText.Get()),
          static_cast<engine::Graphic*>(_playerPositionText.Get()), static_cast<engine::Graphic*>(_background.Get()),
          static_cast<engine::Graphic*>(_countryFlag.Get())})
        if (graphic) graphic->SetEnabled(visible);
}

void LeaderboardCompetitorElement::SetData(const std::string& competitorName, int competitorPosition,
                                           const engine::Sprite& competitorFlag) {
    Position = competitorPosition;
    _name = competitorName;
    if (engine::Text* text = _playerNameText.Get()) text->SetText(competitorName);
    if (engine::Image* flag = _countryFlag.Get()) flag->SetSprite(competitorFlag);
    ShowRank(competitorPosition);
    // A row above the first rank stands for nobody; it keeps its place in the scroll but shows
    // nothing rather than "#0".
    SetContentVisible(competitorPosition >= 1);
}

void LeaderboardCompetitorElement::SetIsPlayer(bool isPlayer) {
    IsPlayer = isPlayer;
    // The player's row is exempt from masking, so it can be drawn beyond the table's mask, until
    // the end of a move in Update turns masking back on.
    SetElementMask(!isPlayer);
    if (engine::Image* background = _background.Get()) background->SetColor(isPlayer ? _playerColor : _competitorColor);
}

void LeaderboardCompetitorElement::SetElementMask(bool isOpen) {
    if (engine::Image* background = _background.Get()) background->SetMaskable(isOpen);
    if (engine::Image* frame = _outerFrame.Get()) frame->SetMaskable(isOpen);
}

void LeaderboardCompetitorElement::SetOuterFrame(bool isFirstPosition) {
    engine::Image* frame = _outerFrame.Get();
    if (!frame) return;
    // Other rows leave here before the frames are drawn, so only a player's row acquires those
    // textures.
    if (!IsPlayer) {
        frame->GetGameObject().SetActive(false);
        return;
    }
    if (!_framesDrawn) {
        // Drawn when first needed: the table may be filled before its rows have woken.
        _firstFrameSprite = PictureTextures::Acquire(_outerFrameForFirstPosition);
        _otherFrameSprite = PictureTextures::Acquire(_outerFrameForNonFirstPosition);
        _framesDrawn = true;
    }
    frame->SetSprite(isFirstPosition ? _firstFrameSprite : _otherFrameSprite);
    frame->GetGameObject().SetActive(true);
}

// Position takes the new value at once for every row, but only the player's row shows the change,
// counting towards it. Other rows keep their shown rank until SetData writes a new one.
void LeaderboardCompetitorElement::UpdatePosition(int newPosition, float duration) {
    if (!IsPlayer) {
        Position = newPosition;
        return;
    }
    // The count starts from the last target, not from the number on screen: a move from 50 to 40
    // interrupted by one to 30 goes on from 40.
    const int from = Position;
    Position = newPosition;
    _countTween.Kill();
    engine::ObjectRef<LeaderboardCompetitorElement> self(this);
    _countTween = engine::Tween::Int(from, newPosition, duration,
                                     [self](int rank) {
                                         if (LeaderboardCompetitorElement* row = self.Get()) row->ShowRank(rank);
                                     })
                      .SetEase(engine::Ease::Linear)
                      .SetTarget(this);
}

void LeaderboardCompetitorElement::StartMoving(float moveAmount, float duration, float lowerBoundYAxisPosition,
                                               float upperBoundYAxisPosition) {
    _lowerBoundYAxisPosition = lowerBoundYAxisPosition;
    _upperBoundYAxisPosition = upperBoundYAxisPosition;
    // Moving 600 units in 2 seconds gives a speed of 300, and a positive amount goes downwards
    // because Update subtracts it. A duration of zero gives no movement; the next Update just ends
    // the move.
    _moveSpeed = duration > 0 ? moveAmount / duration : 0;
    _targetedMoveTime = std::max(0.f, duration);
    _totalMoveTime = 0;
    _isMoving = true;
}

void LeaderboardCompetitorElement::Update() {
    if (!_isMoving) return;
    if (_totalMoveTime < _targetedMoveTime) {
        // The last step is cut so that the total time, and so the distance, is exact.
        const float step = std::min(engine::Time::DeltaTime(), _targetedMoveTime - _totalMoveTime);
        _totalMoveTime += step;
        float y = AnchoredY() - step * _moveSpeed;
        // The overshoot is carried over to keep the spacing between rows: with bounds of -500 and
        // 500, a y of -510 becomes 490. The row is placed before SentToTop is raised, so listeners
        // see it at its new spot.
        if (y <= _lowerBoundYAxisPosition) {
            const float below = _lowerBoundYAxisPosition - y;
            y = _upperBoundYAxisPosition - below;
            SetAnchoredY(y);
            SentToTop.Invoke(*this);
        } else {
            SetAnchoredY(y);
        }
        return;
    }
    // Reached one Update after the last step, because that step returns above.
    _isMoving = false;
    _totalMoveTime = 0;
    SetElementMask(true);
}

// Stops the move and the count without raising SentToTop, and returns the row to the place Awake
// recorded. Its texts, flag and masking stay as they are.
void LeaderboardCompetitorElement::Reset() {
    _isMoving = false;
    _totalMoveTime = 0;
    _countTween.Kill();
    if (engine::RectTransform* rect = Rect()) rect->SetAnchoredPosition(_initialAnchorPosition);
}

}  // namespace crayon
