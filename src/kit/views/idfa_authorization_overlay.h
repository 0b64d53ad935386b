#pragma once

#include <memory>
#include <string>

#include "engine/core/event.h"
#include "engine/core/mathf.h"
#include "engine/core/object.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "src/kit/gm/idfa_authorization_overlay_params.h"
#include "src/kit/gm/idfa_authorization_status.h"
#include "src/kit/gm/remote_settings/remote_variable.h"
#include "src/kit/navigation/models/overlay_view.h"
#include "src/kit/utils/log/tal_log.h"

namespace crayon {

// "IDFAAuthorizationOverlay": the custom screen shown before the platform's tracking request. It
// explains the request with the remote header (rich text) and description, offers Later and
// Allow under a pulsing glow, counts its openings and reports the user's choice to analytics
// ("ATTCustomOverlay") once the game-management client has initialised. Where no native
// request exists, Allow completes at once: the overlay closes and the pending callback runs,
// as with Later.
class IDFAAuthorizationOverlay : public OverlayView {
public:
    std::string_view TypeName() const override { return "IDFAAuthorizationOverlay"; }
    // Scene setup: the overlay's fields, then "_headerText", "_descriptionText",
    // "_laterButton", "_allowButton" and "_glowImage".
    void Fields(engine::FieldVisitor& visitor) override;

    static constexpr const char* kShowCountKey = "attOverlayTotalShowCountKey";
    static constexpr const char* kEventName = "ATTCustomOverlay";
    static constexpr const char* kDefaultHeader =
        "<b><color=#02CE55>Allow now</color></b>, so you will not be distracted by random ads later!";
    static constexpr const char* kDefaultDescription = "97% of users want to see tailored ads.";
    static constexpr float kGlowDuration = 0.6f;

    engine::ObjectRef<engine::Text> _headerText;
    engine::ObjectRef<engine::Text> _descriptionText;
    engine::ObjectRef<engine::Button> _laterButton;
    engine::ObjectRef<engine::Button> _allowButton;
    engine::ObjectRef<engine::Image> _glowImage;

    TalLog Log{"IDFAAuthorizationOverlay", DebugLevels::Debug};

    // The parameters of the current or last opening.
    const IDFAAuthorizationOverlayParamsPtr& Parameters() const { return _idfaParams; }
    bool IsGlowing() const { return _glowAnimation.IsActive(); }
    const engine::Color& GlowInitialColor() const { return _glowImageInitialColor; }

    using OverlayView::Open;
    void Open(OverlayParamsPtr overlayParams) override;
    void Close() override;
    void AllowClicked();
    void LaterClicked();

    void Awake() override;
    void OnDestroy() override;

private:
    void OnAuthorizationStatusChanged(IDFAAuthorizationStatus status);
    void ReportDecision(const std::string& result);
    void SetButtonsInteractable(bool interactable);
    void ConnectButtons();
    void DisconnectButtons();
    void StartGlow();
    void StopGlow();
    void StopListeningToStatus();

    std::unique_ptr<RemoteString> _header;
    std::unique_ptr<RemoteString> _description;
    IDFAAuthorizationOverlayParamsPtr _idfaParams;
    engine::Tween _glowAnimation;
    engine::Color _glowImageInitialColor = engine::Color::White();
    engine::EventToken _statusToken, _laterToken, _allowToken;
};

}  // namespace crayon
