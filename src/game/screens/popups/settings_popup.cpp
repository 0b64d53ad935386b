/*
 * Drives two on/off switches and carries each flip into the stored player data and the running
 * game feedback. A click on a toggle sets its new state and then raises Toggled; the popup,
 * subscribed since Awake, stores the value, applies it and saves. Opening goes the other way: the
 * stored values are copied into the switches through SetOn, which raises no event, so showing a
 * setting does not write it back.
 */
#include "src/game/screens/popups/settings_popup.h"

#include "engine/ui/ui_tweens.h"
#include "src/game/gameplay/models/player_data.h"
#include "src/game/gameplay/models/player_stats.h"
#include "src/game/gameplay/sound/game_feedback.h"

namespace crayon {

namespace {
const engine::Color kOnColour(0.27f, 0.8f, 0.4f, 1);
const engine::Color kOffColour(0.74f, 0.76f, 0.82f, 1);
constexpr float kKnobTravel = 50;  // the knob's x either side of the pill's centre
}  // namespace

// ---- SettingsToggle ----

void SettingsToggle::Fields(engine::FieldVisitor& visitor) {
    visitor.Visit("_button", _button);
    visitor.Visit("_track", _track);
    visitor.Visit("_knob", _knob);
    visitor.Visit("_stateText", _stateText);
}

void SettingsToggle::Awake() {
    if (engine::Button* button = _button.Get())
        _clickToken = button->AddClickListener([this] {
            // The state changes before the event goes out, so a listener that asks IsOn gets the
            // same value it is passed.
            SetOn(!_on, true);
            Toggled.Invoke(_on);
        });
}

// The click listener captures this toggle, so it has to be removed before the toggle goes.
void SettingsToggle::OnDestroy() {
    if (_slide.IsActive()) _slide.Kill();
    if (engine::Button* button = _button.Get()) button->RemoveClickListener(_clickToken);
}

void SettingsToggle::SetOn(bool on, bool animate) {
    _on = on;
    if (engine::Image* track = _track.Get()) track->SetColor(on ? kOnColour : kOffColour);
    if (engine::Text* text = _stateText.Get()) text->SetText(on ? "ON" : "OFF");
    // A flip during the 0.15 second slide would leave two tweens pulling the knob to opposite
    // sides, so the earlier one ends first.
    if (_slide.IsActive()) _slide.Kill();
    if (engine::RectTransform* knob = _knob.Get()) {
        // On puts the knob at 50, off at -50; its y is left as the scene has it.
        const float x = on ? kKnobTravel : -kKnobTravel;
        // Real time: the switch answers at once even while the game's time stands still.
        if (animate)
            _slide = engine::UiTweens::AnchorPosX(*knob, x, kSlideDuration).SetUpdate(engine::TweenTime::Unscaled);
        else knob->SetAnchoredPosition({x, knob->GetAnchoredPosition().y});
    }
}

// ---- SettingsPopup ----

void SettingsPopup::Fields(engine::FieldVisitor& visitor) {
    PopupView::Fields(visitor);
    visitor.Visit("_soundToggle", _soundToggle);
    visitor.Visit("_vibrationToggle", _vibrationToggle);
}

void SettingsPopup::Awake() {
    if (SettingsToggle* toggle = _soundToggle.Get())
        _soundToken = toggle->Toggled.Add([this](bool on) { OnSoundToggled(on); });
    if (SettingsToggle* toggle = _vibrationToggle.Get())
        _vibrationToken = toggle->Toggled.Add([this](bool on) { OnVibrationToggled(on); });
}

void SettingsPopup::OnDestroy() {
    if (SettingsToggle* toggle = _soundToggle.Get()) toggle->Toggled.Remove(_soundToken);
    if (SettingsToggle* toggle = _vibrationToggle.Get()) toggle->Toggled.Remove(_vibrationToken);
    PopupView::OnDestroy();
}

void SettingsPopup::Open(PopupParamsPtr popupParams) {
    PlayerData& data = PlayerData::Instance();
    // Set without animation and before the base opens, so the knobs already stand in place when
    // the popup appears.
    if (SettingsToggle* toggle = _soundToggle.Get()) toggle->SetOn(data.Sound(), false);
    if (SettingsToggle* toggle = _vibrationToggle.Get()) toggle->SetOn(data.Vibration(), false);
    PopupView::Open(std::move(popupParams));
}

// A switch is stored at once, so it holds even if the game is closed right after.
void SettingsPopup::OnSoundToggled(bool on) {
    PlayerData::Instance().SetSound(on);
    GameFeedback::SetSoundOn(on);
    // The save comes last so that it can include the value just set.
    PlayerStats::SaveDirtyStats();
}

void SettingsPopup::OnVibrationToggled(bool on) {
    PlayerData::Instance().SetVibration(on);
    GameFeedback::SetVibrationOn(on);
    PlayerStats::SaveDirtyStats();
}

}  // namespace crayon
