// The tracking-authorization controller on a platform without a native request: the start-up
// attempt, the one request per installation and its remote switch, and the store entries.
#include <gtest/gtest.h>

#include "src/kit/gm/tal_gm_idfa_controller.h"
#include "tests/kit/gm/gm_fixture.h"

namespace gm_test {
namespace {

using crayon::IDFAAuthorizationStatus;
using crayon::TalGm;
using crayon::TalGmIDFAController;

// A successful handshake's answer with these remote settings, as the client's subscribers get it.
void DeliverSettings(const std::string& settingsJson) {
    // The settings are passed as JSON text in one parameter, not as a parsed object.
    crayon::JsonMap parameters;
    parameters["settings"] = crayon::JsonValue(settingsJson);
    // Raising the event directly takes the place of a handshake, so these tests need no server;
    // the current GameSettings object is passed along unchanged.
    TalGm::Initialized.Invoke(parameters, TalGm::GameSettings);
}

// Both status events feed one counter, because on this platform the tests expect neither of them
// to be raised.
class TrackingAuthorizationTest : public GmTest {
protected:
    void SetUp() override {
        GmTest::SetUp();
        TalGmIDFAController::AuthorizationStatusChanged.Add([this](IDFAAuthorizationStatus) { ++statusEvents; });
        TalGmIDFAController::IDFANativeUiAuthorizationInitiated.Add([this](bool, bool, int) { ++statusEvents; });
    }
    // Each attempt that reaches the platform step logs this line once, so its count tells how many
    // requests were really tried.
    size_t RequestLines() const {
        return log.Count("[TalGmIDFAController] : Request Authorization is ONLY avaliable in iOS");
    }

    int statusEvents = 0;
};

TEST_F(TrackingAuthorizationTest, StartUpAttemptOnlyLogsAndRunsItsCallbackAtOnce) {
    int calls = 0;
    // No frame is stepped before the check, so the callback has to run inside this call and not in
    // a later update.
    TalGmIDFAController::TryToInitiateAuthorization(true, true, [&] { ++calls; });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(RequestLines(), 1u);
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "[DEBUG] [TalGmIDFAController] : Request Authorization"));
    EXPECT_FALSE(TalGmIDFAController::HasPendingCallback());
    // The callback was dropped when it ran; executing again finds none and must not raise the
    // count.
    TalGmIDFAController::ExecuteCallback();
    EXPECT_EQ(calls, 1);  // once only

    // Also without a callback; the status and the store stay untouched.
    TalGmIDFAController::TryToInitiateAuthorization(true, true);
    EXPECT_EQ(RequestLines(), 2u);
    EXPECT_EQ(TalGmIDFAController::IDFAAuthorizationStatus(), IDFAAuthorizationStatus::NotNecessary);
    // The start-up attempt does not use up the one request per installation: the flag is written
    // by RequestAuthorization only.
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(TalGmIDFAController::kRequestedKey));
    EXPECT_EQ(statusEvents, 0);
}

TEST_F(TrackingAuthorizationTest, ARequestIsMadeAtMostOncePerInstallation) {
    EXPECT_FALSE(TalGmIDFAController::IDFAAuthorizationRequested());
    // The result is false because no native request was started, yet the attempt is recorded, and
    // that record is what blocks the second call.
    EXPECT_FALSE(TalGmIDFAController::RequestAuthorization(true, true));
    EXPECT_EQ(engine::PlayerPrefs::GetInt(TalGmIDFAController::kRequestedKey), 1);
    EXPECT_TRUE(TalGmIDFAController::IDFAAuthorizationRequested());
    EXPECT_EQ(RequestLines(), 1u);
    EXPECT_FALSE(TalGmIDFAController::RequestAuthorization());
    EXPECT_EQ(RequestLines(), 1u);  // the second call does nothing
    EXPECT_EQ(TalGmIDFAController::IDFAAuthorizationStatus(), IDFAAuthorizationStatus::NotNecessary);
    EXPECT_EQ(statusEvents, 0);

    // Kept across launches.
    RestartClient();
    // The flag is read back from the store after the restart, so a new launch does not ask again.
    EXPECT_TRUE(TalGmIDFAController::IDFAAuthorizationRequested());
}

TEST_F(TrackingAuthorizationTest, RemoteSwitchesTakeTheServiceValuesAndDisabledRequestsNothing) {
    TalGmIDFAController::Initialize();
    // The reference is held across the delivery on purpose: new settings have to change this same
    // object in place, so code that keeps it sees the new values.
    TalGmIDFAController::RemoteValues& remote = TalGmIDFAController::Remote();
    EXPECT_EQ(remote.IdfaAuthorizationInterval.Value(), 3);
    EXPECT_EQ(remote.IdfaAuthorizationInitialThreshold.Value(), 1);
    EXPECT_TRUE(remote.IdfaAuthorizationEnabled.Value());
    EXPECT_FALSE(remote.IdfaAuthorizationWithCustomUi.Value());

    // The two literals join into one JSON text. Each value differs from its default, so one that
    // was not applied is noticed.
    DeliverSettings(R"({"idfaAuthorizationInterval":5,"idfaAuthorizationInitialThreshold":2,)"
                    R"("idfaAuthorizationEnabled":false,"idfaAuthorizationWithCustomUi":true})");
    EXPECT_EQ(&TalGmIDFAController::Remote(), &remote);
    EXPECT_EQ(remote.IdfaAuthorizationInterval.Value(), 5);
    EXPECT_EQ(remote.IdfaAuthorizationInitialThreshold.Value(), 2);
    EXPECT_TRUE(remote.IdfaAuthorizationWithCustomUi.Value());

    // The switch is checked before anything is recorded. The flag stays unset, so the single
    // request is still available if the service enables it later.
    EXPECT_FALSE(TalGmIDFAController::RequestAuthorization(true, true));
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(TalGmIDFAController::kRequestedKey));
    EXPECT_EQ(RequestLines(), 0u);
}

TEST_F(TrackingAuthorizationTest, StoreEntriesReadTheirDefaultsAndKeepWhatIsSet) {
    EXPECT_EQ(TalGmIDFAController::IDFAAuthorizationTotalTryCount(), 0);
    EXPECT_FALSE(TalGmIDFAController::IDFAAuthorizationInGameInitialShown());
    TalGmIDFAController::SetIDFAAuthorizationTotalTryCount(4);
    TalGmIDFAController::SetIDFAAuthorizationInGameInitialShown(true);
    // The names are spelled out instead of taken from constants, which fixes the stored names that
    // existing installations rely on; the boolean is stored as the integer 1.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("idfaAuthorizationTotalTryCount"), 4);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("idfaAuthorizationInGameInitialShown"), 1);
    EXPECT_EQ(TalGmIDFAController::IDFAAuthorizationTotalTryCount(), 4);
    EXPECT_TRUE(TalGmIDFAController::IDFAAuthorizationInGameInitialShown());
}

}  // namespace
}  // namespace gm_test
