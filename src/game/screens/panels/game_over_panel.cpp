/*
 * Runs the end-of-level screen from the payout figure to the hand-back. Open fixes the final
 * amount, wires the layout once through SetUp, resets the visible state in Refresh and then lets
 * the base class open. The top strip drops in, and its arrival starts the growth of the elements
 * kept at zero scale, which in turn enables the buttons. A claim or reject freezes
 * _resultEarnedAmount, and OnPopupExit pays it out and calls OnCompleted. Tween and click
 * callbacks look the panel up through an ObjectRef, so they do nothing once it is gone.
 */
#include "src/game/screens/panels/game_over_panel.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/tween/transform_tweens.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_tweens.h"
#include "src/game/gameplay/behaviours/end_game_platform_behaviour.h"
#include "src/game/gameplay/models/level_stats.h"
#include "src/game/gameplay/models/player_data.h"
#include "src/game/gameplay/models/player_stats.h"
#include "src/game/gameplay/sound/game_feedback.h"
#include "src/game/screens/elements/kilo_formatter.h"
#include "src/kit/navigation/nav.h"
#include "src/kit/navigation/panel_manager.h"
#include "src/kit/utils/coroutine/coroutine_controller.h"

namespace crayon {

namespace {

// The range checks come before the cast because converting an out-of-range double to int is
// undefined behaviour. NaN gives 0, 3e9 gives 2147483647, and 12.9 gives 12.
int Saturate(double value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

void SetActive(engine::Component* component, bool on) {
    if (component) component->GetGameObject().SetActive(on);
}

}  // namespace

void GameOverPanel::AdGroup::Fields(engine::FieldVisitor& visitor) {
    visitor.Visit("MultiplierArea", MultiplierArea);
    visitor.Visit("EarnedAmountArea", EarnedAmountArea);
    visitor.Visit("GroupMainObject", GroupMainObject);
    visitor.Visit("EarnedAmountText", EarnedAmountText);
    visitor.Visit("ClaimButton", ClaimButton);
    visitor.Visit("MultiplierGauge", MultiplierGauge);
    visitor.Visit("MultiplierGaugeStartPos", MultiplierGaugeStartPos);
    visitor.Visit("MultiplierGaugeEndPos", MultiplierGaugeEndPos);
}

void GameOverPanel::NonAdGroup::Fields(engine::FieldVisitor& visitor) {
    visitor.Visit("EarnedAmountArea", EarnedAmountArea);
    visitor.Visit("GroupMainObject", GroupMainObject);
    visitor.Visit("ClaimButton", ClaimButton);
    visitor.Visit("EarnedAmountText", EarnedAmountText);
}

void GameOverPanel::MultiplierField::Fields(engine::FieldVisitor& visitor) {
    visitor.Visit("Field", Field);
    visitor.Visit("FieldText", FieldText);
    visitor.Visit("MultiplierValue", MultiplierValue);
}

void GameOverPanel::Fields(engine::FieldVisitor& visitor) {
    visitor.Visit("_victoryEmoji", _victoryEmoji);
    visitor.Visit("_defeatEmoji", _defeatEmoji);
    visitor.Visit("_multiplierFields", _multiplierFields);
    visitor.Visit("_topArea", _topArea);
    visitor.Visit("_currencyElement", _currencyElement);
    visitor.Visit("_emojiArea", _emojiArea);
    visitor.Visit("_levelCompleteMessage", _levelCompleteMessage);
    visitor.Visit("_emojiBackground", _emojiBackground);
    visitor.Visit("_emojiImage", _emojiImage);
    visitor.Visit("_movingCoin", _movingCoin);
    visitor.Visit("_rejectButton", _rejectButton);
    visitor.Visit("_multipliedAmountText", _multipliedAmountText);
    visitor.Visit("_uiGroupWithAd", _uiGroupWithAd);
    visitor.Visit("_uiGroupWithNoAd", _uiGroupWithNoAd);
    visitor.Visit("_leaderboardTableElement", _leaderboardTableElement);
    visitor.Visit("_isLeaderboardActive", _isLeaderboardActive);
    visitor.Visit("_adsAvailable", _adsAvailable);
}

// Refresh calls this only when the emoji is shown, so a panel with the league table never acquires
// the pictures.
void GameOverPanel::EnsureEmojiSprites() {
    // Drawn at the first refresh: the panel's tree wakes only when it first opens, after that.
    if (_emojiDrawn) return;
    _victorySprite = PictureTextures::Acquire(_victoryEmoji);
    _defeatSprite = PictureTextures::Acquire(_defeatEmoji);
    _emojiDrawn = true;
}

void GameOverPanel::OnDestroy() {
    _gaugeTween.Kill();
    for (engine::EventToken token : _buttonTokens) {
        if (engine::Button* claim = _claimButton.Get()) claim->RemoveClickListener(token);
        if (engine::Button* reject = _rejectButton.Get()) reject->RemoveClickListener(token);
    }
    _buttonTokens.clear();
    // The flag pairs the releases with the acquires: a panel that only showed the table has
    // nothing to hand back.
    if (_emojiDrawn) {
        PictureTextures::Release(_victorySprite);
        PictureTextures::Release(_defeatSprite);
    }
    _victorySprite = _defeatSprite = {};
    _emojiDrawn = false;
}

// An earnedCoin of -1 asks for a random reward, and the income level plays no part in it: a draw
// of 150 with multiplier 3 gives 150 x 3 x 10 = 4500. Otherwise the multiplier is ignored: 25
// coins at income level 5 give 1.5 x 25 = 37.5, cut to 37.
int GameOverPanel::FinalAmount(int earnedCoin, int incomeLevel, int endMultiplier) {
    if (earnedCoin == -1) {
        const int drawn = engine::Random::Range(100, 200);
        return Saturate(static_cast<double>(drawn) * endMultiplier * 10);
    }
    // Single precision, as the reward has always been computed; the product is cut toward zero.
    const float factor = 1.f + 0.1f * static_cast<float>(incomeLevel);
    const float amount = factor * static_cast<float>(earnedCoin);
    return Saturate(std::trunc(static_cast<double>(amount)));
}

// A null pointer or another params type drops the previous params and returns before the base
// Open. The amount has to be fixed before Refresh, which writes it into the texts.
void GameOverPanel::Open(PanelParamsPtr panelParams) {
    auto params = std::dynamic_pointer_cast<GameOverPanelParams>(panelParams);
    if (!params) {
        _params.reset();
        _log.Debug("Panel params required for opening the GameOverPanel.");
        return;
    }
    _params = params;
    const PlayerData& data = PlayerData::Instance();
    engine::Debug::Log("PencilPieceLevel: " + std::to_string(data.PencilPieceLevel()));
    engine::Debug::Log("EarnedCoin: " + std::to_string(params->EarnedCoin));
    int multiplier = 1;
    if (params->EarnedCoin == -1) {
        if (const EndGamePlatformBehaviour* platform = EndGamePlatformBehaviour::FindInstance())
            multiplier = platform->Multiplier;
        else engine::Debug::LogWarning("[GameOverPanel] no end platform multiplier is known; 1 is used");
    }
    _finalAmount = FinalAmount(params->EarnedCoin, data.IncomeLevel(), multiplier);
    // Writes the result into the shared params object, so anyone else holding it now reads the
    // final amount and no longer the raw coin count or -1.
    params->EarnedCoin = _finalAmount;
    // The label names the pencil piece level; the factor is the income level.
    engine::Debug::Log("EarnedCoin * PencilPieceLevel: " + std::to_string(_finalAmount));

    // SetUp adds click listeners and appends to the shrink list, so a second run would make one
    // press fire twice and list each element twice.
    if (_isFirstOpen) {
        SetUp();
        _isFirstOpen = false;
    }
    Refresh();
    PanelView::Open(panelParams);
}

// Hides the element at once and remembers it, so GrowShrinkedElements can bring it to full size at
// each opening and OnClosed can shrink it again. Null is ignored.
void GameOverPanel::AddToShrinkList(engine::Transform* element) {
    if (!element) return;
    element->SetLocalScale(engine::Vector3(0));
    _shrinkedElements.emplace_back(element);
}

// Builds the layout once for the life of the panel. _adsAvailable picks the claim button, amount
// text and group here, so it must be set before the first opening; changing it later would not
// move the listener to the other button.
void GameOverPanel::SetUp() {
    engine::ObjectRef<GameOverPanel> self(this);
    _claimButton = _adsAvailable ? _uiGroupWithAd.ClaimButton : _uiGroupWithNoAd.ClaimButton;
    if (engine::Button* claim = _claimButton.Get()) {
        _buttonTokens.push_back(claim->AddClickListener([self] {
            GameOverPanel* panel = self.Get();
            if (!panel) return;
            if (panel->_adsAvailable) panel->RequestRewardedVideo();
            else panel->OnClaimButtonClicked();
        }));
        AddToShrinkList(&claim->GetTransform());
    } else {
        engine::Debug::LogError("[GameOverPanel] the layout has no claim button; the panel cannot be left");
    }

    if (engine::Button* reject = _rejectButton.Get()) {
        reject->GetGameObject().SetActive(_adsAvailable);
        if (_adsAvailable) {
            _buttonTokens.push_back(reject->AddClickListener([self] {
                if (GameOverPanel* panel = self.Get()) panel->OnRejectButtonClicked();
            }));
            // The reject button stays off the shrink list and has its own tween, delayed by two
            // seconds. The claim button is full size long before that, after about 0.35 + 0.2 =
            // 0.55 seconds.
            engine::Transform& t = reject->GetTransform();
            t.SetLocalScale(engine::Vector3(0));
            engine::TransformTweens::Scale(t, 1.f, 0.25f).SetDelay(2.f);
        }
    }

    if (_adsAvailable) {
        if (auto* area = _uiGroupWithAd.MultiplierArea.Get()) AddToShrinkList(&area->GetTransform());
        if (auto* area = _uiGroupWithAd.EarnedAmountArea.Get()) AddToShrinkList(&area->GetTransform());
        // Only the chosen group is switched on and nothing here switches the other one off, so the
        // layout has to keep both main objects off to begin with.
        if (auto* main = _uiGroupWithAd.GroupMainObject.Get()) main->SetActive(true);
    } else {
        if (auto* area = _uiGroupWithNoAd.EarnedAmountArea.Get()) AddToShrinkList(&area->GetTransform());
        if (auto* main = _uiGroupWithNoAd.GroupMainObject.Get()) main->SetActive(true);
    }

    if (auto* currency = _currencyElement.Get()) AddToShrinkList(&currency->GetTransform());
    _earnedAmountText = _adsAvailable ? _uiGroupWithAd.EarnedAmountText : _uiGroupWithNoAd.EarnedAmountText;

    if (_adsAvailable)
        for (MultiplierField& field : _multiplierFields)
            if (engine::Text* text = field.FieldText.Get()) text->SetText("x" + std::to_string(field.MultiplierValue));

    if (engine::Text* message = _levelCompleteMessage.Get()) AddToShrinkList(&message->GetTransform());

    // A table without leagues or flags cannot show; the emoji takes its place.
    crayon::LeaderboardTableElement* table = _leaderboardTableElement.Get();
    // Decided once and kept for later openings: Refresh, DropTopArea and OnClosed branch on this
    // flag and do not ask the table again.
    _showLeaderboard = _isLeaderboardActive && table && table->CanShow();
    if (table && !_showLeaderboard) table->GetGameObject().SetActive(false);
    if (_showLeaderboard) {
        if (auto* rect = table->GetGameObject().GetComponent<engine::RectTransform>())
            rect->SetAnchoredPosition(engine::Vector2(0, _adsAvailable ? 165.f : 50.f));
        table->GetGameObject().SetActive(true);
        table->Initialize();
    } else if (engine::RectTransform* area = _emojiArea.Get()) {
        area->SetAnchoredPosition(engine::Vector2(0, _adsAvailable ? 150.f : 50.f));
        area->GetGameObject().SetActive(true);
        AddToShrinkList(&area->GetTransform());
    }
}

// Keeps the payable amount and its label in step. OnPopupExit pays _resultEarnedAmount, so a
// change that bypassed this method would pay a sum the label does not show.
void GameOverPanel::SetResultEarnedAmount(int amount) {
    _resultEarnedAmount = amount;
    if (engine::Text* text = _multipliedAmountText.Get()) text->SetText(KiloFormatter::KiloFormat(amount));
}

void GameOverPanel::Refresh() {
    // The buttons stay dead until the elements have grown in. This also stops the gauge, which
    // UpdateMultiplierElement restarts below in the video layout.
    TogglePlayerInteraction(false);
    if (engine::Text* text = _earnedAmountText.Get()) text->SetText("+" + std::to_string(_finalAmount));
    SetResultEarnedAmount(_finalAmount);

    const bool success = _params && _params->IsSuccess;
    if (engine::Text* message = _levelCompleteMessage.Get())
        message->SetText(success ? "LEVEL " + std::to_string(PlayerData::Instance().PlayerLevel()) + "\nCOMPLETED!"
                                 : std::string("TRY\nAGAIN"));

    if (_adsAvailable) UpdateMultiplierElement();

    if (_showLeaderboard) {
        UpdateLeaderboard();
    } else {
        EnsureEmojiSprites();
        if (engine::GameObject* background = _emojiBackground.Get()) background->SetActive(success);
        if (engine::Image* emoji = _emojiImage.Get()) emoji->SetSprite(success ? _victorySprite : _defeatSprite);
        SpinEmojiBackground(success);
    }

    // Switched on in both layouts; in the plain one they sit inside the video group, which is off.
    SetActive(_uiGroupWithAd.MultiplierArea.Get(), true);
    SetActive(_claimButton.Get(), true);
    SetActive(_rejectButton.Get(), true);

    DropTopArea();
}

// The spin loops without end, so the old one is killed first or each opening would add another.
// Resetting the rotation makes every spin start from the same angle and leaves none behind when it
// is switched off.
void GameOverPanel::SpinEmojiBackground(bool on) {
    engine::GameObject* background = _emojiBackground.Get();
    if (!background) return;
    engine::Transform& t = background->GetTransform();
    engine::Tweens::Kill(&t);
    t.SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
    if (!on) return;
    // The start and end angles look the same, so FastBeyond360 is needed to turn through the full
    // 360 degrees instead of taking the shortest way, which is no turn.
    engine::TransformTweens::LocalRotate(t, engine::Vector3(0, 0, 360), 5.75f, engine::RotateMode::FastBeyond360)
        .SetEase(engine::Ease::Linear)
        .SetLoops(-1, engine::LoopType::Restart);
}

// The strip's arrival is what triggers the growth, and so the enabling of the buttons. A layout
// without a strip therefore runs the same callback at once instead of just returning.
void GameOverPanel::DropTopArea() {
    engine::ObjectRef<GameOverPanel> self(this);
    auto arrived = [self] {
        GameOverPanel* panel = self.Get();
        if (!panel) return;
        if (panel->_showLeaderboard)
            if (crayon::LeaderboardTableElement* table = panel->_leaderboardTableElement.Get())
                table->PlayUpdateAnimation();
        panel->GrowShrinkedElements();
    };
    engine::RectTransform* top = _topArea.Get();
    if (!top) {
        arrived();
        return;
    }
    engine::Tweens::Kill(top);
    engine::UiTweens::AnchorPosY(*top, 0.f, TopPanelDropTime).SetEase(engine::Ease::InExpo).OnComplete(arrived);
}

// Elements destroyed since SetUp resolve to null and are skipped. Each finished tween enables
// interaction, not just the last one; they share one duration, and a repeated call only sets the
// same state and restarts the gauge.
void GameOverPanel::GrowShrinkedElements() {
    engine::ObjectRef<GameOverPanel> self(this);
    for (auto& ref : _shrinkedElements) {
        engine::Transform* element = ref.Get();
        if (!element) continue;
        engine::TransformTweens::Scale(*element, 1.f, ShrinkElementsExpansionTime)
            .SetEase(engine::Ease::OutExpo)
            .OnComplete([self] {
                if (GameOverPanel* panel = self.Get()) panel->TogglePlayerInteraction(true);
            });
    }
}

void GameOverPanel::TogglePlayerInteraction(bool on) {
    if (engine::Button* claim = _claimButton.Get()) claim->SetInteractable(on);
    if (engine::Button* reject = _rejectButton.Get()) reject->SetInteractable(on);
    ToggleGaugeMovement(on && _adsAvailable);
}

void GameOverPanel::UpdateMultiplierElement() {
    if (_adsAvailable) ToggleGaugeMovement(true);
}

void GameOverPanel::UpdateLeaderboard() {
    if (crayon::LeaderboardTableElement* table = _leaderboardTableElement.Get()) table->UpdateLeaderboard();
}

// Kills the old tween even when switching on, so repeated calls restart the sweep instead of
// stacking. It takes 0.6 seconds each way in unscaled time, so it keeps moving while game time is
// slowed or stopped.
void GameOverPanel::ToggleGaugeMovement(bool on) {
    _gaugeTween.Kill();
    if (!on) return;
    engine::RectTransform* gauge = _uiGroupWithAd.MultiplierGauge.Get();
    engine::RectTransform* from = _uiGroupWithAd.MultiplierGaugeStartPos.Get();
    engine::RectTransform* to = _uiGroupWithAd.MultiplierGaugeEndPos.Get();
    if (!gauge || !from || !to) return;
    gauge->SetAnchoredPosition(from->GetAnchoredPosition());
    engine::ObjectRef<GameOverPanel> self(this);
    _gaugeTween = engine::UiTweens::AnchorPos(*gauge, to->GetAnchoredPosition(), 0.6f, true)
                      .SetEase(engine::Ease::Linear)
                      .SetLoops(-1, engine::LoopType::Yoyo)
                      .SetUpdate(engine::TweenTime::Unscaled)
                      .OnUpdate([self] {
                          if (GameOverPanel* panel = self.Get()) panel->ReadGauge();
                      });
}

// Takes the first field to the right of the gauge by world x, so _multiplierFields must be ordered
// left to right. With fields at 100, 200 and 300 worth 2, 3 and 5, a gauge at 150 picks 3; one at
// 350 is past them all and keeps the last value, 5.
void GameOverPanel::ReadGauge() {
    engine::RectTransform* gauge = _uiGroupWithAd.MultiplierGauge.Get();
    if (!gauge || _multiplierFields.empty()) return;
    const float x = gauge->GetTransform().GetPosition().x;
    int multiplier = _multiplierFields.back().MultiplierValue;
    for (const MultiplierField& field : _multiplierFields)
        if (engine::RectTransform* rect = field.Field.Get(); rect && rect->GetTransform().GetPosition().x > x) {
            multiplier = field.MultiplierValue;
            break;
        }
    // Multiplies the fixed _finalAmount and not the previous result, or the factor would compound
    // with every update: 37 at x3 stays 111.
    SetResultEarnedAmount(Saturate(static_cast<double>(multiplier) * _finalAmount));
}

// The tween looks the text up at each step, so it stops writing if the text is destroyed midway.
// Unscaled time lets the count finish even when game time stands still.
void GameOverPanel::PlayScoreAnimation(int start, int end, engine::Text* text, std::string prefix,
                                       std::function<void()> onCompleted) {
    engine::ObjectRef<engine::Text> target(text);
    engine::Tween tween = engine::Tween::Int(start, end, ScoreCountSeconds,
                                             [target, prefix](int value) {
                                                 if (engine::Text* t = target.Get())
                                                     t->SetText(prefix + KiloFormatter::KiloFormat(value));
                                             })
                              .SetEase(engine::Ease::OutCubic)
                              .SetUpdate(engine::TweenTime::Unscaled)
                              .SetTarget(text);
    if (onCompleted) tween.OnComplete(std::move(onCompleted));
}

void GameOverPanel::OnClaimButtonClicked() {
    // Comes first: it blocks a second press and stops the gauge, so the amount counted down is
    // also the amount OnPopupExit pays.
    TogglePlayerInteraction(false);
    PlayScoreAnimation(_resultEarnedAmount, 0, _earnedAmountText.Get());
    OnPopupExit();
}

void GameOverPanel::OnRejectButtonClicked() {
    TogglePlayerInteraction(false);
    // Undoes the gauge's factor before anything reads the result: with 37 earned and x3 showing,
    // 111 goes back to 37, which is then counted down and paid.
    SetResultEarnedAmount(_finalAmount);
    PlayScoreAnimation(_resultEarnedAmount, 0, _earnedAmountText.Get());
    OnPopupExit();
}

void GameOverPanel::OnPopupExit(std::function<void()> eventToTrigger) {
    SetActive(_uiGroupWithAd.MultiplierArea.Get(), false);
    SetActive(_claimButton.Get(), false);
    SetActive(_rejectButton.Get(), false);

    engine::ObjectRef<GameOverPanel> self(this);
    // Copied by value, and credit does not touch the panel, so a changed amount or a destroyed
    // panel cannot alter the sum while the coins fly.
    const int reward = _resultEarnedAmount;
    engine::Debug::Log("ClaimedCoin: " + std::to_string(reward));
    GameFeedback::Play(GameSound::Claim);
    auto credit = [reward] {
        PlayerData& data = PlayerData::Instance();
        // Summed wide: a balance near the top of the 32-bit range saturates instead of wrapping.
        const int64_t balance = static_cast<int64_t>(data.CurrencyAmount()) + reward;
        data.SetCurrencyAmount(static_cast<int>(
            std::clamp<int64_t>(balance, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
        // Stored before it is announced: a reward the log shows as credited survives a kill.
        PlayerStats::SaveDirtyStats();
        engine::Debug::Log("CreditedCoin: " + std::to_string(reward));
        LevelStats::Current().coinsCredited += reward;
    };
    // Held by its own shared pointer because a new Open replaces _params, and the delayed callback
    // must be the one that belongs to this level.
    std::shared_ptr<GameOverPanelParams> params = _params;
    auto completed = [self, params, eventToTrigger = std::move(eventToTrigger)] {
        CoroutineController::DoAfterGivenTime(
            CompletionDelay,
            [self, params, eventToTrigger] {
                if (!self.Get()) return;
                if (eventToTrigger) eventToTrigger();
                if (params && params->OnCompleted) params->OnCompleted();
            },
            {}, false, false);
    };
    if (MovingCoinAnimator* coins = _movingCoin.Get()) {
        coins->Move(credit, completed);
    } else {
        // Without the flight the reward still arrives and the game still goes on.
        credit();
        completed();
    }
}

void GameOverPanel::Close() {
    ContentBase::Close();
    OnClosed();
}

void GameOverPanel::OnClosed() {
    ContentBase::OnClosed();
    if (_showLeaderboard)
        if (crayon::LeaderboardTableElement* table = _leaderboardTableElement.Get()) table->Reset();
    // SetUp will not shrink these again, so the next opening depends on the zero set here. The
    // tween is killed first, or a growth still running would overwrite it.
    for (auto& ref : _shrinkedElements)
        if (engine::Transform* element = ref.Get()) {
            engine::Tweens::Kill(element);
            element->SetLocalScale(engine::Vector3(0));
        }
    if (engine::RectTransform* top = _topArea.Get()) {
        engine::Tweens::Kill(top);
        // DropTopArea animates from wherever the strip stands, so without this the next opening
        // would show no drop.
        top->SetAnchoredPosition(engine::Vector2(0, TopAreaHiddenY));
    }
    _gaugeTween.Kill();
    SpinEmojiBackground(false);
}

// Gives null when there is no panel manager, when the active view is of another type, or when the
// panel is not active in the hierarchy.
GameOverPanel* GameOverPanel::Shown() {
    PanelManager* panels = Nav::Panel();
    if (!panels) return nullptr;
    auto* panel = dynamic_cast<GameOverPanel*>(panels->ActiveView());
    return panel && panel->GetGameObject().ActiveInHierarchy() ? panel : nullptr;
}

// The local scale must be within 0.001 of full size: 0.9995 passes, 0.95 does not. The lossy scale
// also rules out a button whose parent is scaled to zero.
bool GameOverPanel::IsClaimAvailable() const {
    engine::Button* claim = _claimButton.Get();
    if (!claim || !claim->IsActiveAndEnabled() || !claim->IsInteractable()) return false;
    // Still growing in, it would take the press at the wrong place.
    return claim->GetTransform().GetLossyScale().x > 0 &&
           std::abs(claim->GetTransform().GetLocalScale().x - 1.f) < 1e-3f;
}

engine::Vector4 GameOverPanel::ClaimButtonScreenRect() const {
    engine::Button* claim = _claimButton.Get();
    if (!claim) return engine::Vector4(0);
    // Headless frames draw nothing, so the rectangles are laid out here.
    engine::UiSystem::Instance().UpdateLayout();
    auto* rect = claim->GetGameObject().GetComponent<engine::RectTransform>();
    return rect ? rect->GetScreenRect() : engine::Vector4(0);
}

// Leaves position untouched when it returns false. A rectangle of x 100, y 40, width 200 and
// height 80 gives the middle (200, 80).
bool GameOverPanel::FindClaimButton(engine::Vector2& position) {
    GameOverPanel* panel = Shown();
    if (!panel || !panel->IsClaimAvailable()) return false;
    const engine::Vector4 r = panel->ClaimButtonScreenRect();
    if (r.z <= 0 || r.w <= 0) return false;
    position = engine::Vector2(r.x + r.z * 0.5f, r.y + r.w * 0.5f);
    return true;
}

}  // namespace crayon
