#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/routines/routine.h"
#include "src/kit/navigation/models/async_popup_params.h"
#include "src/kit/navigation/models/overlay_view.h"
#include "src/kit/navigation/models/popup_view.h"
#include "src/kit/utils/log/tal_log.h"

namespace crayon {

// A popup that prepares its content first. Opening shows the loading overlay instead and runs
// the content routine beside a waiting timer; when the content is ready the overlay closes and
// the popup pops in, and when the timer runs out first the popup gives up and closes unseen.
// Both routines run under keys of their own per view, so popups never share a time limit.
class AsyncPopupView : public PopupView {
public:
    std::string_view TypeName() const override { return "AsyncPopupView"; }

    static constexpr float kTimerInterval = 0.1f;

    AsyncPopupParamsPtr PopupParams;

    bool OpenPopup(PopupParamsPtr popupParams) override;
    void ClosePopup() override;
    void ClosePopupNow() override;
    void OnOpened() override;
    void CloseButtonClicked() override;

    // The popup's preconditions; gets the caller's parameters when they were asynchronous ones.
    virtual bool CheckRequiredConditions(const AsyncPopupParams* asyncPopupParams);
    // Prepares the content; the popup shows when it ends.
    virtual engine::Routine InitializeContent();

    bool IsContentInitialized() const { return _contentInitialized; }
    bool IsPopupOpened() const { return _popupOpened; }
    std::string WaitTimerKey() const;
    std::string ContentKey() const;

    void OnDestroy() override;

private:
    static engine::Routine WaitTimer(engine::ObjectRef<AsyncPopupView> self);
    void OnContentInitialized(bool isStopped);
    void OnOverlayClosed(const std::string& contentType);
    void StopRoutines();
    // Closes the loading overlay only when it is the one this popup opened.
    bool CloseOwnLoadingOverlay();
    bool OwnLoadingOverlayShown() const;

    bool _contentInitialized = false;
    bool _popupOpened = false;
    int64_t _toBeClosedAt = 0;  // UTC ticks
    // The opening of the loading overlay this popup made: the overlay is its own only while the
    // overlay manager still shows that very opening (another may have opened the same view).
    std::weak_ptr<const ContentParams> _loadingOverlayParams;
    engine::EventToken _overlayClosedToken;
    TalLog _log{"AsyncPopupView", DebugLevels::Info};
};

}  // namespace crayon
