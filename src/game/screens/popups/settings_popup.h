#pragma once

#include <string_view>

#include "engine/core/event.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "src/kit/navigation/models/popup_view.h"

namespace crayon {

// An on/off switch: a pill whose knob slides to the right and turns the pill green when on.
class SettingsToggle : public engine::Behaviour {
public:
    std::string_view TypeName() const override { return "SettingsToggle"; }
    // "_button", "_track", "_knob", "_stateText".
    void Fields(engine::FieldVisitor& visitor) override;

    static constexpr float kSlideDuration = 0.15f;

    bool IsOn() const { return _on; }
    // Shows the state; `animate` slides the knob, else it jumps there.
    void SetOn(bool on, bool animate);
    // Raised when the player flips the switch, with the new state.
    engine::Event<bool> Toggled;

    engine::ObjectRef<engine::Button> _button;
    engine::ObjectRef<engine::Image> _track;
    engine::ObjectRef<engine::RectTransform> _knob;
    engine::ObjectRef<engine::Text> _stateText;

    void Awake() override;
    void OnDestroy() override;

private:
    bool _on = true;
    engine::EventToken _clickToken;
    engine::Tween _slide;
};

// "SettingsPopup": the game's two settings, Sound and Vibration, each a switch stored as a
// player stat and applied at once. Opened from the in-game panel's settings button.
class SettingsPopup : public PopupView {
public:
    std::string_view TypeName() const override { return "SettingsPopup"; }
    // The popup's fields, then "_soundToggle" and "_vibrationToggle".
    void Fields(engine::FieldVisitor& visitor) override;

    using PopupView::Open;
    // Shows the stored settings.
    void Open(PopupParamsPtr popupParams) override;

    void OnSoundToggled(bool on);
    void OnVibrationToggled(bool on);

    engine::ObjectRef<SettingsToggle> _soundToggle;
    engine::ObjectRef<SettingsToggle> _vibrationToggle;

    void Awake() override;
    void OnDestroy() override;

private:
    engine::EventToken _soundToken, _vibrationToken;
};

}  // namespace crayon
