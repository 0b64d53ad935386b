#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/event.h"
#include "engine/routines/routine.h"
#include "src/kit/gm/tal_gm_session_reporting.h"
#include "src/kit/utils/log/tal_log.h"

namespace crayon {

// One-off player facts to the service: the advertising id (once per install, and again after
// tracking is authorized), the push token (once per install) and A/B assignment changes. The
// first two repeat every 10 seconds of real time until the service accepts them. Owns the
// session reporter and forwards ad impressions to it. Made by TalGm's constructor, reached as
// TalGm::Reporting.
class TalGmReporting {
public:
    static constexpr float kRetryInterval = 10.f;
    // Time-out of each request in whole seconds; tests shorten it to keep network waits brief.
    static constexpr int kRequestTimeoutSeconds = 10;
    static inline int RequestTimeoutSeconds = kRequestTimeoutSeconds;

    TalGmReporting();
    ~TalGmReporting();
    TalGmReporting(const TalGmReporting&) = delete;
    TalGmReporting& operator=(const TalGmReporting&) = delete;

    void SaveAdWatched(const ImpressionData& impression);
    void SaveAdWatched(AdFormat adFormat);
    // The push token goes out once the handshake has succeeded; oneSignalId is only logged.
    void UpdatePushToken(const std::string& pushToken, const std::string& oneSignalId);
    // Sent at once; callback(status == 200) unless the client is not initialized.
    void UpdateAbTestAttributes(int abTestId, int abTestGroup, std::function<void(bool)> callback = {});
    // Reports the stored advertising id; skipAdvertisingIdUpdated sends it even when it was
    // sent before (after tracking was authorized).
    void UpdatePlayerAdvertisingId(bool skipAdvertisingIdUpdated);

    TalGmSessionReporting& SessionReporting() { return *_sessionReporting; }
    TalLog Log{"TalGm", DebugLevels::Debug};

private:
    void OnAdvertisingIdReceived();
    static engine::Routine ReportAdvertisingIdCoroutine(std::weak_ptr<TalGmReporting*> self,
                                                        bool skipAdvertisingIdUpdated);
    static engine::Routine UpdatePushTokenRoutine(std::weak_ptr<TalGmReporting*> self, std::string pushToken,
                                                  std::string oneSignalId);
    static engine::Routine UpdateAbTestAttributesCoroutine(std::weak_ptr<TalGmReporting*> self, int abTestId,
                                                           int abTestGroup, std::function<void(bool)> callback);

    std::unique_ptr<TalGmSessionReporting> _sessionReporting;
    engine::EventToken _advertisingIdToken;
    // Routines and delayed calls reach this object through it and stop once it is gone.
    std::shared_ptr<TalGmReporting*> _self;
};

}  // namespace crayon
