#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/fields.h"
#include "engine/core/mathf.h"
#include "engine/core/object.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "src/game/screens/elements/procedural_picture.h"

namespace engine {
class RectTransform;
}

namespace crayon {

// One row of the league table: a rank, a flag and a name. Rows scroll down past the player's
// row and wrap from the bottom of the window to its top.
class LeaderboardCompetitorElement : public engine::Behaviour {
public:
    std::string_view TypeName() const override { return "LeaderboardCompetitorElement"; }
    void Fields(engine::FieldVisitor& visitor) override;

    // Raised when the row wraps from the bottom of the window to its top.
    engine::Event<LeaderboardCompetitorElement&> SentToTop;

    // The rank the row stands for; rows above rank 1 show nothing.
    int Position = 0;
    bool IsPlayer = false;

    void SetData(const std::string& competitorName, int competitorPosition, const engine::Sprite& competitorFlag);
    // The name the row shows.
    const std::string& Name() const { return _name; }
    // Competitors are clipped by the window; the player's row is not, so it can grow over it.
    void SetIsPlayer(bool isPlayer);
    void SetElementMask(bool isOpen);
    void SetOuterFrame(bool isFirstPosition);
    // The player's row counts its rank to the new one over `duration`; other rows only take it.
    void UpdatePosition(int newPosition, float duration);
    // Moves down by `moveAmount` at constant speed over `duration` (game time), wrapping at the
    // lower bound to the upper one.
    void StartMoving(float moveAmount, float duration, float lowerBoundYAxisPosition, float upperBoundYAxisPosition);
    // Back to where it was made, not moving.
    void Reset();

    bool IsMoving() const { return _isMoving; }
    float AnchoredY() const;
    void SetAnchoredY(float y);
    const engine::Vector2& InitialAnchorPosition() const { return _initialAnchorPosition; }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    engine::ObjectRef<engine::Text> _playerNameText;
    engine::ObjectRef<engine::Text> _playerPositionText;
    engine::ObjectRef<engine::Image> _background;
    engine::ObjectRef<engine::Image> _outerFrame;
    engine::ObjectRef<engine::Image> _countryFlag;
    engine::ObjectRef<engine::RectTransform> _selfRect;
    PictureData _outerFrameForFirstPosition;
    PictureData _outerFrameForNonFirstPosition;
    // The background of a competitor's row and of the player's.
    engine::Color _competitorColor = engine::Color::White();
    engine::Color _playerColor = engine::Color::White();

private:
    engine::RectTransform* Rect() const;
    void ShowRank(int rank);
    void SetContentVisible(bool visible);

    std::string _name;
    engine::Vector2 _initialAnchorPosition{0};
    bool _isMoving = false;
    float _lowerBoundYAxisPosition = 0;
    float _upperBoundYAxisPosition = 0;
    float _moveSpeed = 0;
    float _targetedMoveTime = 0;
    float _totalMoveTime = 0;
    engine::Sprite _firstFrameSprite;
    engine::Sprite _otherFrameSprite;
    bool _framesDrawn = false;
    engine::Tween _countTween;
};

}  // namespace crayon
