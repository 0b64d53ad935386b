#pragma once

#include <string>

#include "engine/core/event.h"
#include "engine/core/object.h"

namespace crayon {

class OverlayManager;

// Shows the kit's common screens when the client asks for them: the update-required popup when
// the service reports that this version is too old, and the tracking pre-permission overlay when
// the custom screen is asked for (after the overlay shown at that moment, if any, has closed).
class CommonUiController {
public:
    // Application start (once; later calls change nothing): subscribes to the lifecycle's
    // UpdateRequired and the tracking controller's custom-screen event.
    static void Initialize();
    static bool IsInitialized() { return s_initialized; }

    static void OnIDFACustomUiAuthorizationInitiated(bool openedAtStart, bool isInitial);
    static void OverlayOnClosed(const std::string& contentType);
    static void OnUpdateRequired();

    // Tests: every subscription dropped, as before Initialize.
    static void ResetForTests();

private:
    static void OpenOverlay();
    static void StopWaitingForOverlay();

    static inline bool s_initialized = false;
    static inline bool s_openedAtStart = false;
    static inline bool s_isInitial = false;
    static inline engine::EventToken s_updateRequiredToken;
    static inline engine::EventToken s_customUiToken;
    static inline engine::EventToken s_overlayClosedToken;
    static inline engine::ObjectRef<crayon::OverlayManager> s_waitedOverlays;
};

}  // namespace crayon
