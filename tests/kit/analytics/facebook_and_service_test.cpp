/*
 * Checks the start-up sequence of the Facebook controller and, in the last two tests, the engine's
 * event file written without any analytics controller. A full start-up records Init, then the
 * advertiser tracking flag, then ActivateApp; the tests vary what happens between these steps.
 * Tests set the SDK switches and the authorization hooks of TalAnalyticsGmLink before calling
 * Initialize, because they decide which path it takes. The event file tests use AnalyticsService
 * directly in the fixture's temporary folder.
 */
#include "tests/kit/analytics/analytics_fixture.h"

#include <filesystem>

#include "engine/core/log.h"
#include "engine/core/time.h"

namespace analytics_test {
namespace {

using crayon::FacebookSdk;
using crayon::TalAnalyticsGmLink;
using crayon::TalFacebookController;
using FbCall = FacebookSdk::Call;
using Status = TalAnalyticsGmLink::AuthorizationStatus;

TEST_F(AnalyticsTest, FacebookStartsWithTrackingOnAndActivatesOnThisPlatform) {
    engine::LogCapture log;
    TalFacebookController::Initialize();
    // The authorization hooks are left as they are here, and the flag comes out true. It is set
    // before ActivateApp, so activation already runs under the chosen setting.
    EXPECT_EQ(FacebookSdk::Calls(), (std::vector<FbCall>{{FbCall::Kind::Init},
                                                         {FbCall::Kind::SetAdvertiserTrackingEnabled, true},
                                                         {FbCall::Kind::ActivateApp}}));
    EXPECT_TRUE(FacebookSdk::AdvertiserTrackingEnabled());
    EXPECT_TRUE(log.Contains("[TalFacebookController] [Initialize]: Initializing Facebook SDK"));
    EXPECT_TRUE(log.Contains("[TalFacebookController] : Facebook initialize result: True"));
    EXPECT_TRUE(log.Contains(engine::LogType::Info, "[TalFacebookController] : Facebook activated"));
}

TEST_F(AnalyticsTest, FacebookAlreadyInitialisedIsNotInitialisedAgain) {
    engine::LogCapture log;
    FacebookSdk::SetInitializedForTests(true);
    TalFacebookController::Initialize();
    // Only Init is skipped; the tracking flag and activation still have to happen.
    EXPECT_EQ(FacebookSdk::Calls(),
              (std::vector<FbCall>{{FbCall::Kind::SetAdvertiserTrackingEnabled, true}, {FbCall::Kind::ActivateApp}}));
    EXPECT_TRUE(log.Contains("[TalFacebookController] [Initialize]: Facebook SDK is already INITIALIZED!"));
}

TEST_F(AnalyticsTest, FacebookFailedInitialisationIsAnErrorAndNothingElse) {
    engine::LogCapture log;
    FacebookSdk::InitSucceeds = false;
    TalFacebookController::Initialize();
    // Init is the last call recorded: after a failure neither the tracking flag nor activation is
    // attempted.
    EXPECT_EQ(FacebookSdk::Calls(), std::vector<FbCall>{{FbCall::Kind::Init}});
    EXPECT_TRUE(log.Contains("[TalFacebookController] : Facebook initialize result: False"));
    EXPECT_TRUE(
        log.Contains(engine::LogType::Error, "[TalFacebookController] : Failed to Initialize the Facebook SDK"));
}

TEST_F(AnalyticsTest, FacebookInterfaceStopsGameTimeUntilDismissed) {
    // Initialisation is left pending, so the pause below must work before the init-complete
    // callback has run.
    FacebookSdk::CompleteInitAtOnce = false;
    TalFacebookController::Initialize();
    FacebookSdk::ShowOwnInterface(true);
    EXPECT_EQ(engine::Time::TimeScale(), 0.f);
    // Frames passing while the interface is open must not restore the time scale.
    App().StepFrames(3);
    EXPECT_EQ(engine::Time::TimeScale(), 0.f);
    FacebookSdk::ShowOwnInterface(false);
    EXPECT_EQ(engine::Time::TimeScale(), 1.f);
    // The init-complete callback arrives later and still activates.
    FacebookSdk::CompleteInit();
    EXPECT_EQ(FacebookSdk::Calls().back(), FbCall{FbCall::Kind::ActivateApp});
}

TEST_F(AnalyticsTest, FacebookTrackingFlagFollowsTheAuthorizationWhereItIsNeeded) {
    TalAnalyticsGmLink::IsAuthorizationNeeded = [] { return true; };
    struct Case {
        Status status;
        bool flag;
    };
    for (Case c : {Case{Status::Authorized, true}, Case{Status::Denied, false}, Case{Status::Restricted, false}}) {
        // Without this reset the second case would find the SDK already initialised, skip Init and
        // add to the calls of the first.
        FacebookSdk::ResetForTests();
        // The case is captured by value because the static hook outlives this loop iteration.
        TalAnalyticsGmLink::CurrentAuthorizationStatus = [c] { return c.status; };
        TalFacebookController::Initialize();
        EXPECT_EQ(FacebookSdk::Calls(), (std::vector<FbCall>{{FbCall::Kind::Init},
                                                             {FbCall::Kind::SetAdvertiserTrackingEnabled, c.flag},
                                                             {FbCall::Kind::ActivateApp}}));
    }
}

TEST_F(AnalyticsTest, FacebookWaitsForAnUndecidedAuthorizationOnce) {
    engine::LogCapture log;
    TalAnalyticsGmLink::IsAuthorizationNeeded = [] { return true; };
    TalAnalyticsGmLink::CurrentAuthorizationStatus = [] { return Status::NotDetermined; };
    TalFacebookController::Initialize();
    // With the decision still open, start-up stops after Init, and both the flag and activation
    // wait for the status change.
    EXPECT_EQ(FacebookSdk::Calls(), std::vector<FbCall>{{FbCall::Kind::Init}});
    EXPECT_TRUE(log.Contains("[TalFacebookController] : Wait for authorization!"));

    TalAnalyticsGmLink::AuthorizationStatusChanged.Invoke(Status::Denied);
    TalAnalyticsGmLink::AuthorizationStatusChanged.Invoke(Status::Authorized);  // no longer listened to
    // Denied resumes start-up with the flag false. Had the second change been heard, more calls
    // would follow with the flag true.
    EXPECT_EQ(FacebookSdk::Calls(), (std::vector<FbCall>{{FbCall::Kind::Init},
                                                         {FbCall::Kind::SetAdvertiserTrackingEnabled, false},
                                                         {FbCall::Kind::ActivateApp}}));
    EXPECT_TRUE(log.Contains("[TalFacebookController] : FacebookAdvertiserTrackingEnabled: False"));
    EXPECT_TRUE(TalAnalyticsGmLink::AuthorizationStatusChanged.Empty());
}

TEST_F(AnalyticsTest, EngineAnalyticsFileKeepsTypesOrderAndEveryEventAcrossReopens) {
    using engine::AnalyticsParameters;
    using engine::AnalyticsService;
    // The text value contains quotes and a line break. Both must be escaped so that an event stays
    // on one line, since EngineLines splits the file at line breaks.
    EXPECT_TRUE(AnalyticsService::CustomEvent(
        "One", AnalyticsParameters{
                   {"b", true}, {"n", int64_t{7}}, {"x", 1.25}, {"t", "a \"quoted\"\nline"}, {"none", nullptr}}));
    // Closing and reopening appends; nothing written before is lost.
    ASSERT_TRUE(AnalyticsService::Open(Dir().Str()));
    EXPECT_TRUE(AnalyticsService::CustomEvent("Two", std::nullopt));
    EXPECT_EQ(AnalyticsService::FilePath(), (Dir().Path() / "analytics.jsonl").string());
    EXPECT_EQ(EngineLines(),
              (std::vector<std::string>{"{\"name\":\"One\",\"parameters\":{\"b\":true,\"n\":7,\"x\":1.25,"
                                        "\"t\":\"a \\\"quoted\\\"\\nline\",\"none\":null}}",
                                        Line("Two")}));
}

TEST_F(AnalyticsTest, EngineAnalyticsWithoutAUsableFileDropsWithAnError) {
    engine::LogCapture log;
    const auto blocker = Dir().Path() / "not-a-dir";
    // The temporary stream closes at the end of this statement, so a regular file now stands where
    // Open expects a folder.
    std::ofstream(blocker) << "x";
    EXPECT_FALSE(engine::AnalyticsService::Open(blocker.string()));
    // SetUp had opened a usable file, but after the failed Open the event is refused instead of
    // going to that earlier file.
    EXPECT_FALSE(engine::AnalyticsService::CustomEvent("Lost", std::nullopt));
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "AnalyticsService"));
}

}  // namespace
}  // namespace analytics_test
