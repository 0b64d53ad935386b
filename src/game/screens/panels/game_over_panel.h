#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/mathf.h"
#include "engine/core/object.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "src/game/gameplay/models/game_over_panel_params.h"
#include "src/game/screens/elements/moving_coin_animator.h"
#include "src/game/screens/elements/procedural_picture.h"
#include "src/game/screens/leaderboard/leaderboard_table_element.h"
#include "src/kit/navigation/models/panel_view.h"
#include "src/kit/utils/log/tal_log.h"

namespace crayon {

// "GameOverPanel": the screen that ends every level. It shows the result, the coins earned with
// the income bonus, the league table (or a spinning emoji) and one claim button; claiming counts
// the amount down, flies coins into the counter, credits them when the first coin lands and
// hands back to the game one second after the last. A second layout offers a rewarded video
// with a moving multiplier gauge.
class GameOverPanel : public PanelView {
public:
    std::string_view TypeName() const override { return "GameOverPanel"; }
    void Fields(engine::FieldVisitor& visitor) override;

    static constexpr float TopPanelDropTime = 0.35f;
    static constexpr float ShrinkElementsExpansionTime = 0.2f;
    // Where the top strip waits, above the screen, while the panel is not shown.
    static constexpr float TopAreaHiddenY = 225.f;
    // From the last coin's landing to the hand-back, in game time.
    static constexpr float CompletionDelay = 1.f;
    static constexpr float ScoreCountSeconds = 1.f;

    // The layout with a video offer.
    struct AdGroup {
        engine::ObjectRef<engine::RectTransform> MultiplierArea;
        engine::ObjectRef<engine::RectTransform> EarnedAmountArea;
        engine::ObjectRef<engine::GameObject> GroupMainObject;
        engine::ObjectRef<engine::Text> EarnedAmountText;
        engine::ObjectRef<engine::Button> ClaimButton;
        engine::ObjectRef<engine::RectTransform> MultiplierGauge;
        engine::ObjectRef<engine::RectTransform> MultiplierGaugeStartPos;
        engine::ObjectRef<engine::RectTransform> MultiplierGaugeEndPos;
        void Fields(engine::FieldVisitor& visitor);
    };
    // The plain layout.
    struct NonAdGroup {
        engine::ObjectRef<engine::RectTransform> EarnedAmountArea;
        engine::ObjectRef<engine::GameObject> GroupMainObject;
        engine::ObjectRef<engine::Button> ClaimButton;
        engine::ObjectRef<engine::Text> EarnedAmountText;
        void Fields(engine::FieldVisitor& visitor);
    };
    // One field of the multiplier row.
    struct MultiplierField {
        MultiplierField() = default;
        MultiplierField(engine::RectTransform* field, engine::Text* fieldText, int multiplierValue)
            : Field(field), FieldText(fieldText), MultiplierValue(multiplierValue) {}
        engine::ObjectRef<engine::RectTransform> Field;
        engine::ObjectRef<engine::Text> FieldText;
        int MultiplierValue = 1;
        void Fields(engine::FieldVisitor& visitor);
    };

    // Panel
    void Open(PanelParamsPtr panelParams) override;
    using PanelView::Open;
    // Switches off, then the closed handling.
    void Close() override;
    // The closed notification, then everything back to where a new opening starts.
    void OnClosed() override;

    // Buttons
    void OnClaimButtonClicked();
    void RequestRewardedVideo() {}
    void OnRejectButtonClicked();
    void OnAdResulted(bool /*isRewardedWatched*/) {}
    // Restarts the gauge when the video layout is used.
    void UpdateMultiplierElement();
    void UpdateLeaderboard();

    // The final amount from the earned coins: (1 + 0.1 x income level) x earned, in single
    // precision and cut toward zero; −1 draws 100–199 x the end platform's multiplier x 10.
    // Amounts beyond the 32-bit range saturate.
    static int FinalAmount(int earnedCoin, int incomeLevel, int endMultiplier);

    crayon::LeaderboardTableElement* LeaderboardTableElement() const { return _leaderboardTableElement.Get(); }
    int ResultEarnedAmount() const { return _resultEarnedAmount; }
    void UpdateEarnedAmount(int amount) { SetResultEarnedAmount(amount); }
    const std::shared_ptr<GameOverPanelParams>& CurrentParams() const { return _params; }
    // Whether this opening shows the league table (the table may have refused for lack of data).
    bool ShowsLeaderboard() const { return _showLeaderboard; }
    const std::vector<engine::ObjectRef<engine::Transform>>& ShrinkedElements() const { return _shrinkedElements; }
    engine::Button* ClaimButton() const { return _claimButton.Get(); }

    // For players that are programs: the game over panel shown now, or null; whether its claim
    // button takes a press; and where the button is on screen (x, y, width, height in pixels
    // from the bottom-left, as pointer positions are given).
    static GameOverPanel* Shown();
    bool IsClaimAvailable() const;
    engine::Vector4 ClaimButtonScreenRect() const;
    // The middle of the shown panel's claim button while it takes a press; false otherwise. Fits
    // the autoplay bot's button finder.
    static bool FindClaimButton(engine::Vector2& position);

    void OnDestroy() override;

    // Editor data
    PictureData _victoryEmoji;
    PictureData _defeatEmoji;
    std::vector<MultiplierField> _multiplierFields;
    engine::ObjectRef<engine::RectTransform> _topArea;
    engine::ObjectRef<engine::RectTransform> _currencyElement;
    engine::ObjectRef<engine::RectTransform> _emojiArea;
    engine::ObjectRef<engine::Text> _levelCompleteMessage;
    engine::ObjectRef<engine::GameObject> _emojiBackground;
    engine::ObjectRef<engine::Image> _emojiImage;
    engine::ObjectRef<MovingCoinAnimator> _movingCoin;
    engine::ObjectRef<engine::Button> _rejectButton;
    engine::ObjectRef<engine::Text> _multipliedAmountText;
    AdGroup _uiGroupWithAd;
    NonAdGroup _uiGroupWithNoAd;
    engine::ObjectRef<crayon::LeaderboardTableElement> _leaderboardTableElement;
    bool _isLeaderboardActive = true;
    bool _adsAvailable = false;

private:
    void SetUp();
    void Refresh();
    void AddToShrinkList(engine::Transform* element);
    void SetResultEarnedAmount(int amount);
    void TogglePlayerInteraction(bool on);
    void ToggleGaugeMovement(bool on);
    void ReadGauge();
    void DropTopArea();
    void GrowShrinkedElements();
    void PlayScoreAnimation(int start, int end, engine::Text* text, std::string prefix = {},
                            std::function<void()> onCompleted = {});
    void OnPopupExit(std::function<void()> eventToTrigger = {});
    void SpinEmojiBackground(bool on);
    void EnsureEmojiSprites();

    TalLog _log{"GameOverPanel", DebugLevels::Debug};
    std::vector<engine::ObjectRef<engine::Transform>> _shrinkedElements;
    std::shared_ptr<GameOverPanelParams> _params;
    engine::ObjectRef<engine::Text> _earnedAmountText;
    engine::ObjectRef<engine::Button> _claimButton;
    bool _isFirstOpen = true;
    bool _showLeaderboard = false;
    int _finalAmount = 0;
    int _resultEarnedAmount = 0;
    engine::Tween _gaugeTween;
    engine::Sprite _victorySprite;
    engine::Sprite _defeatSprite;
    bool _emojiDrawn = false;
    std::vector<engine::EventToken> _buttonTokens;
};

}  // namespace crayon
