/*
 * Sends the player's advertising id, push token and A/B test group to the service, each from its
 * own coroutine, and passes watched ads on to the session reporter. The advertising id is
 * announced by a TalGmConfig event, while the token and the group come in through public calls.
 * For the id and the token, a flag in TalGmConfig records success and stops repeats, and a failed
 * request schedules the public method again. The A/B update is posted once and tells its outcome
 * through the callback. Events, delayed calls and routines hold a weak pointer that expires with
 * the reporter.
 */
#include "src/kit/gm/tal_gm_reporting.h"

#include "engine/platform/http_client.h"
#include "src/kit/gm/tal_gm.h"
#include "src/kit/gm/tal_gm_config.h"
#include "src/kit/gm/tal_gm_controller_base.h"
#include "src/kit/gm/tal_gm_helper.h"
#include "src/kit/utils/coroutine/coroutine_controller.h"

namespace crayon {

namespace {
constexpr const char* kZeroAdvertisingId = "00000000-0000-0000-0000-000000000000";

// Gives null once the reporter is destroyed, since its _self member is the lasting owner of the
// pointer cell. The shared pointer taken here keeps only that cell alive, not the reporter, so a
// result must not be carried across a co_await: lock again after each wait.
TalGmReporting* Lock(const std::weak_ptr<TalGmReporting*>& self) {
    std::shared_ptr<TalGmReporting*> strong = self.lock();
    return strong ? *strong : nullptr;
}
}  // namespace

TalGmReporting::TalGmReporting() : _self(std::make_shared<TalGmReporting*>(this)) {
    std::weak_ptr<TalGmReporting*> self = _self;
    _advertisingIdToken = TalGmConfig::AdvertisingIdReceived.Add([self] {
        if (TalGmReporting* reporting = Lock(self)) reporting->OnAdvertisingIdReceived();
    });
    // Tracking authorization exists only on iOS; on this platform its status is never
    // NotDetermined, so there is no status change to wait for.
    _sessionReporting = std::make_unique<TalGmSessionReporting>();
}

TalGmReporting::~TalGmReporting() { TalGmConfig::AdvertisingIdReceived.Remove(_advertisingIdToken); }

void TalGmReporting::SaveAdWatched(const ImpressionData& impression) { _sessionReporting->SaveAdWatched(impression); }
void TalGmReporting::SaveAdWatched(AdFormat adFormat) { _sessionReporting->SaveAdWatched(adFormat); }

// ---- Advertising id --------------------------------------------------------------------------

void TalGmReporting::OnAdvertisingIdReceived() {
    std::weak_ptr<TalGmReporting*> self = _self;
    // The first-session check is put off until the controller is initialized. The reporter can be
    // destroyed in between, so the callback locks again instead of using this.
    TalGmControllerBase::DoAfterInitialized([self] {
        TalGmReporting* reporting = Lock(self);
        if (!reporting) return;
        // Only a first session reports the id on its own. Passing false keeps the already-sent
        // flag in force, so a repeated event does not post an id that was accepted before.
        if (TalGm::Config() && TalGm::Config()->IsFirstSession()) reporting->UpdatePlayerAdvertisingId(false);
        else reporting->Log.Debug("Not First Session, Skip Advertiser Id Update");
    });
}

void TalGmReporting::UpdatePlayerAdvertisingId(bool skipAdvertisingIdUpdated) {
    CoroutineController::StartCoroutine(ReportAdvertisingIdCoroutine(_self, skipAdvertisingIdUpdated));
}

engine::Routine TalGmReporting::ReportAdvertisingIdCoroutine(std::weak_ptr<TalGmReporting*> self,
                                                             bool skipAdvertisingIdUpdated) {
    // The coroutine is a lambda without captures, called at once. Its arguments move into the
    // coroutine frame and live through the waits, whereas captures would belong to the temporary
    // lambda object, which is gone after this statement. The other routines here follow the same
    // pattern.
    return [](std::weak_ptr<TalGmReporting*> self, bool skip) -> engine::Routine {
        TalGmReporting* reporting = Lock(self);
        TalGmConfig* config = TalGm::Config();
        if (!reporting) co_return;
        const std::string advertisingId = config ? config->AdvertisingId() : std::string();
        // A null config yields an empty id and ends here, so config can be used below without
        // another null check. Nothing is scheduled on this exit; a later call has to start the
        // report again.
        if (advertisingId.empty() || advertisingId == kZeroAdvertisingId) co_return;
        if (!TalGm::IsInitialized()) {
            reporting->Log.Error("Talvix GM is NOT initialized yet!", "ReportAdvertisingIdCoroutine");
            // Starts a fresh routine with the same skip value after initialization instead of
            // waiting inside this one, so the id and the sent flag are read anew at that time.
            TalGm::DoAfterInitialized([self, skip] {
                if (TalGmReporting* r = Lock(self)) r->UpdatePlayerAdvertisingId(skip);
            });
            co_return;
        }
        if (!skip && config->IsAdvertisingIdUpdated()) {
            reporting->Log.Info("Advertising Id is ALREADY Sent!");
            co_return;
        }
        engine::HttpForm form = TalGm::CreateRequest();
        form.AddField("playerId", std::to_string(TalGm::PlayerId));
        form.AddField("advertiserId", advertisingId);
        engine::HttpRequestPtr request = TalGm::PostRequest("updatePlayerAdvertiserId", form, RequestTimeoutSeconds);
        reporting->Log.Debug("Sending updatePlayerAdvertiserId request");
        co_await engine::WaitForHttpRequest(request);
        // The reporter may have been destroyed during the wait, so the pointer from before the
        // co_await is replaced. The request stays valid because the coroutine frame holds it.
        reporting = Lock(self);
        if (!reporting) co_return;
        if (request->StatusCode() == 200) {
            reporting->Log.Debug("Player Advertising Id is updated successfully");
            if (TalGm::Config()) TalGm::Config()->SetIsAdvertisingIdUpdated(true);
        } else {
            reporting->Log.Error("Player Advertising Id could NOT be updated! Retrying...");
            // The retry goes through the public method and runs all checks again. With skip false,
            // an id accepted in the meantime ends the retries at the sent flag; with skip true,
            // they go on until a 200.
            CoroutineController::DoAfterGivenTime(kRetryInterval, [self, skip] {
                if (TalGmReporting* r = Lock(self)) r->UpdatePlayerAdvertisingId(skip);
            });
        }
    }(std::move(self), skipAdvertisingIdUpdated)
                                                                     .Named("TalGmReporting",
                                                                            "ReportAdvertisingIdCoroutine");
}

// ---- Push token ------------------------------------------------------------------------------

void TalGmReporting::UpdatePushToken(const std::string& pushToken, const std::string& oneSignalId) {
    Log.Debug("Token: " + pushToken + ", OneSignalId: " + oneSignalId, "UpdatePushToken");
    std::weak_ptr<TalGmReporting*> self = _self;
    // Captures copies of both strings, because the caller's references may be gone by the time the
    // handshake succeeds.
    TalGm::DoAfterInitialized([self, pushToken, oneSignalId] {
        if (!Lock(self)) return;
        CoroutineController::StartCoroutine(UpdatePushTokenRoutine(self, pushToken, oneSignalId));
    });
}

engine::Routine TalGmReporting::UpdatePushTokenRoutine(std::weak_ptr<TalGmReporting*> self, std::string pushToken,
                                                       std::string oneSignalId) {
    return [](std::weak_ptr<TalGmReporting*> self, std::string token,
              std::string oneSignal) -> engine::Routine {
        TalGmReporting* reporting = Lock(self);
        if (!reporting) co_return;
        // An empty token ends without a retry, since a repeat would carry the same empty value.
        if (token.empty()) {
            reporting->Log.Error("Push token can NOT be empty");
            co_return;
        }
        // Retries come through this check too, so if another call got its token accepted during
        // the delay, the pending retry stops here.
        if (TalGm::Config() && TalGm::Config()->IsPushTokenSent()) {
            reporting->Log.Error("PushToken is ALREADY updated!", "UpdatePushTokenRoutine");
            co_return;
        }
        if (!TalGm::IsInitialized()) {
            reporting->Log.Error("Talvix GM is NOT initialized yet!", "UpdatePushTokenRoutine");
            co_return;
        }
        engine::HttpForm form = TalGm::CreateRequest();
        form.AddField("playerId", std::to_string(TalGm::PlayerId));
        form.AddField("pushToken", token);
        engine::HttpRequestPtr request = TalGm::PostRequest("updatePlayerPushAttributes", form, RequestTimeoutSeconds);
        reporting->Log.Debug("Token: " + token, "UpdatePushTokenRoutine");
        co_await engine::WaitForHttpRequest(request);
        reporting = Lock(self);
        if (!reporting) co_return;
        std::optional<JsonMap> result;
        // A 200 has three outcomes. An understood answer is a success, and one that leaves result
        // empty counts as a success as well. An answer that fills result but is not understood
        // goes to the failure branch and is retried, as does any other status whatever its body
        // says.
        const bool understood = TalGmHelper::GetServerResult(request->Body(), result);
        // A 200 whose body cannot be read (broken or empty) still says the service has the
        // token: nothing is needed from the answer, so it is not sent again every ten seconds.
        const bool unreadable200 = request->StatusCode() == 200 && !result;
        if (unreadable200)
            reporting->Log.Error(
                "Push Attributes answer could not be read (responseCode: 200): the token counts as "
                "updated. text: " +
                TalGmHelper::Excerpt(request->Body()));
        if (request->StatusCode() == 200 && (understood || unreadable200)) {
            reporting->Log.Debug("Push Token is updated successfully");
            if (TalGm::Config()) TalGm::Config()->SetIsPushTokenSent(true);
        } else {
            reporting->Log.Error(
                "Push Attributes Update FAILED!\nresponseCode: " + std::to_string(request->StatusCode()) +
                "\nerror: " + request->Error() + "\ntext: " + TalGmHelper::Excerpt(request->Body()));
            // Goes back through UpdatePushToken with the same two strings, so initialization and
            // the sent flag are checked again before the next post.
            CoroutineController::DoAfterGivenTime(kRetryInterval, [self, token, oneSignal] {
                if (TalGmReporting* r = Lock(self)) r->UpdatePushToken(token, oneSignal);
            });
        }
    }(std::move(self), std::move(pushToken), std::move(oneSignalId))
                                            .Named("TalGmReporting", "UpdatePushTokenRoutine");
}

// ---- A/B test attributes ---------------------------------------------------------------------

void TalGmReporting::UpdateAbTestAttributes(int abTestId, int abTestGroup, std::function<void(bool)> callback) {
    // The callback is moved along into the coroutine frame, which keeps it alive until the answer
    // arrives.
    CoroutineController::StartCoroutine(
        UpdateAbTestAttributesCoroutine(_self, abTestId, abTestGroup, std::move(callback)));
}

engine::Routine TalGmReporting::UpdateAbTestAttributesCoroutine(std::weak_ptr<TalGmReporting*> self, int abTestId,
                                                                int abTestGroup, std::function<void(bool)> callback) {
    return [](std::weak_ptr<TalGmReporting*> self, int id, int group,
              std::function<void(bool)> done) -> engine::Routine {
        TalGmReporting* reporting = Lock(self);
        if (!reporting) co_return;
        if (!TalGm::IsInitialized()) {
            // This exit neither calls the callback nor waits for initialization, so a caller that
            // needs the update has to ask again later.
            reporting->Log.Error("Talvix GM is NOT initialized yet!", "UpdateAbTestAttributesCoroutine");
            co_return;
        }
        engine::HttpForm form = TalGm::CreateRequest();
        form.AddField("playerId", std::to_string(TalGm::PlayerId));
        form.AddField("abTestId", id);
        form.AddField("abTestGroup", group);
        engine::HttpRequestPtr request =
            TalGm::PostRequest("updatePlayerAbTestAttributes", form, RequestTimeoutSeconds);
        reporting->Log.Debug("Sending updatePlayerAbTestAttributes request");
        co_await engine::WaitForHttpRequest(request);
        reporting = Lock(self);
        // The outcome is read from the request, not from the reporter, so it is known even when
        // the reporter was destroyed during the wait. Only the logging depends on the reporter.
        const bool ok = request->StatusCode() == 200;
        if (reporting) {
            if (ok) reporting->Log.Debug("AB Test Attributes is updated successfully");
            else reporting->Log.Error("AB Test update FAILED!");
        }
        // Runs for success and failure alike, also after the reporter is gone, so the callback
        // must not rely on the reporter still existing. An empty callback is skipped.
        if (done) done(ok);
    }(std::move(self), abTestId, abTestGroup, std::move(callback))
                                                     .Named("TalGmReporting", "UpdateAbTestAttributesCoroutine");
}

}  // namespace crayon
