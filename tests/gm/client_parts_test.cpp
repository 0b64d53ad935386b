// Remote values, configuration, game settings, live tuning and the lifecycle's notices, driven
// without the network: answers are handed to the client's events directly.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "src/gm/remote_settings/remote_variable.h"
#include "src/gm/remote_settings/tal_remote_settings_provider.h"
#include "src/gm/tal_gm_fps_sampler.h"
#include "src/gm/tal_gm_text.h"
#include "tests/gm/gm_fixture.h"
#include "tests/support/store_probe.h"

namespace gm_test {
namespace {

using crayon::JsonMap;
using crayon::JsonValue;
using crayon::TalGm;
using ::testing::ElementsAre;

// A successful handshake's answer as the client's subscribers receive it.
void DeliverAnswer(const std::string& settingsJson, const JsonMap& extra = {}) {
    // The settings travel as JSON text inside the answer, so the receiver has to parse them a
    // second time. An entry named "settings" in extra would be overwritten.
    JsonMap parameters = extra;
    parameters["settings"] = JsonValue(settingsJson);
    TalGm::Initialized.Invoke(parameters, TalGm::GameSettings);
}

using RemoteSettingsTest = GmTest;

TEST_F(RemoteSettingsTest, TypedValuesTakeTheServiceValues) {
    // These are made before the answer arrives: they hold their defaults until then and are
    // updated in place.
    crayon::RemoteInt interval("idfaAuthorizationInterval", 3);
    crayon::RemoteInt wordy("wordy", 3);
    crayon::RemoteBool missing("idfaAuthorizationEnabled", true);
    crayon::RemoteFloat ratio("ratio", 0.5f);
    crayon::RemoteString header("header", "default");
    int updates = 0;
    interval.ValueUpdated.Add([&] { ++updates; });
    EXPECT_EQ(interval.Value(), 3);
    EXPECT_FALSE(interval.IsUpdated);

    DeliverAnswer(R"({"idfaAuthorizationInterval":5,"wordy":"five","ratio":1.25,"header":"Hi"})");
    EXPECT_EQ(static_cast<int>(interval), 5);
    EXPECT_TRUE(interval.IsUpdated);
    EXPECT_EQ(updates, 1);
    // A key that exists but holds no number gives 0, not the default of 3.
    EXPECT_EQ(wordy.Value(), 0);
    // A key that is absent keeps the default and logs an error, unlike the unreadable value above.
    EXPECT_TRUE(missing.Value());
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "Key: 'idfaAuthorizationEnabled' does not exist in VelRemoteSettings."));
    EXPECT_FLOAT_EQ(ratio.Value(), 1.25f);
    EXPECT_EQ(header.ConvertToString(), "Hi");
    EXPECT_EQ(std::string(missing), "True");
    // The text is stored exactly as it came, for later runs to start from.
    EXPECT_EQ(engine::PlayerPrefs::GetString("settings"), R"({"idfaAuthorizationInterval":5,"wordy":"five","ratio":1.25,"header":"Hi"})");

    // A value made after arrival takes it at once.
    crayon::RemoteInt late("idfaAuthorizationInterval", 1);
    EXPECT_EQ(late.Value(), 5);

    // Initialized follows one physics step later.
    EXPECT_FALSE(TalGm::RemoteSettings().IsInitialized);
    app->StepFrames(3);
    EXPECT_TRUE(TalGm::RemoteSettings().IsInitialized);
}

TEST_F(RemoteSettingsTest, DirectReads) {
    auto& provider = TalGm::RemoteSettings();
    // Before any settings have arrived, a read gives the caller's default and logs that nothing
    // was received.
    EXPECT_EQ(provider.GetInt("a", 7), 7);
    EXPECT_TRUE(log.Contains("VelRemoteSettings did NOT received!"));
    DeliverAnswer(R"({"ints":[1,"x",3],"texts":["a","b"],"one":4,"obj":{"k":true},"flag":"TRUE","num":"12"})");

    // Elements that do not convert are left out: "x" goes, while 1 and 3 stay in order.
    EXPECT_THAT(provider.GetArray<int>("ints", {9}), ElementsAre(1, 3));
    // If no element converts, the result is the default and not an empty list.
    EXPECT_THAT(provider.GetArray<int>("texts", {9}), ElementsAre(9));
    // A single number is not wrapped into a list of one.
    EXPECT_THAT(provider.GetArray<int>("one", {9}), ElementsAre(9));
    EXPECT_TRUE(log.Contains("Incoming object is NOT list!!!!"));
    EXPECT_THAT(provider.GetArray<int>("absent", {9}), ElementsAre(9));
    JsonMap fallback{{"d", JsonValue(int64_t{1})}};
    EXPECT_EQ(provider.GetObject("one", fallback), fallback);
    EXPECT_TRUE(provider.GetObject("obj", fallback).count("k"));
    // Text is converted where it can be: "TRUE" in any case counts as true, "12" reads as 12, and
    // the number 4 reads back as "4".
    EXPECT_TRUE(provider.GetBool("flag", false));
    EXPECT_EQ(provider.GetInt("num", 0), 12);
    EXPECT_EQ(provider.GetString("one", ""), "4");
    EXPECT_TRUE(provider.HasKey("obj"));
    EXPECT_FALSE(provider.HasKey("nothing"));
}

// "settings" that are no object (null, a number, a list, broken or empty text) are no settings:
// the copy of the last good ones stays, in the store and in use, as when "settings" is absent.
TEST_F(RemoteSettingsTest, SettingsThatAreNoObjectKeepTheStoredCopy) {
    struct Case {
        const char* name;
        JsonValue settings;
    };
    // Null and the number are values of the wrong type, while the other three are text that does
    // not parse to an object. They reach the rejection in different ways, so both sorts are
    // needed.
    const Case cases[] = {{"null", JsonValue()},          {"number", JsonValue(int64_t{5})}, {"list", JsonValue("[1,2]")},
                          {"broken", JsonValue("{\"a\":")}, {"empty", JsonValue("")}};
    const std::string stored = R"({"idfaAuthorizationInterval":9})";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh client, and the stored copy is written before anything
        // reads the settings.
        TalGm::ResetForTests();
        engine::PlayerPrefs::SetString("settings", stored);
        {
            // The inner block destroys this value before the next case resets the client it is
            // attached to.
            crayon::RemoteInt interval("idfaAuthorizationInterval", 3);
            JsonMap parameters;
            // Built by hand, because DeliverAnswer can pass text only.
            parameters["settings"] = c.settings;
            TalGm::Initialized.Invoke(parameters, TalGm::GameSettings);
            // The stored copy counts as received settings, so the value below is its 9 and not the
            // default of 3.
            EXPECT_TRUE(TalGm::RemoteSettings().IsRemoteSettingsReceived);
            EXPECT_EQ(interval.Value(), 9);
            EXPECT_EQ(engine::PlayerPrefs::GetString("settings"), stored);
            app->StepFrames(3);
            EXPECT_TRUE(TalGm::RemoteSettings().IsInitialized);
        }
    }
    // Without a stored copy the client still becomes ready, without settings.
    TalGm::ResetForTests();
    engine::PlayerPrefs::DeleteKey("settings");
    TalGm::RemoteSettings();  // the provider listens from its creation on
    JsonMap parameters;
    parameters["settings"] = JsonValue();
    TalGm::Initialized.Invoke(parameters, TalGm::GameSettings);
    // With neither usable settings nor a stored copy, nothing counts as received and reads give
    // defaults, yet the client still gets ready below instead of waiting for good.
    EXPECT_FALSE(TalGm::RemoteSettings().IsRemoteSettingsReceived);
    EXPECT_EQ(TalGm::RemoteSettings().GetInt("x", 4), 4);
    app->StepFrames(3);
    EXPECT_TRUE(TalGm::RemoteSettings().IsInitialized);
}

TEST(GameSettingsTest, CopyFromMergesByTheServiceRules) {
    crayon::TalGmGameSettings mine("store-1", true, true, true);
    // Starting with a minimum of 1.5 and live tuning on makes it visible whether the merge keeps,
    // copies or clears a value.
    mine.minClientVersion = 1.5f;
    mine.liveTuneEnabled = true;
    auto service = crayon::TalGmGameSettings::FromJson(
        *crayon::Json::Deserialize(R"({"adjustGiftEvent":"","minClientVersion":0,"trackProgress":true})").AsMap());
    mine.CopyFrom(service);
    EXPECT_EQ(mine.AppStoreId(), "store-1");        // absent: kept
    EXPECT_TRUE(mine.adjustGiftEvent.has_value());  // empty: copied
    // Neither side has set this one, so it stays without a value. That differs from the empty text
    // above, which counts as set.
    EXPECT_FALSE(mine.adjustFirstOpenEvent.has_value());
    EXPECT_FLOAT_EQ(mine.MinClientVersion(), 1.5f);  // 0 keeps the minimum
    EXPECT_FALSE(mine.LiveTuneEnabled());            // missing flag: off
    EXPECT_FALSE(mine.LegacyMarketingEnabled());
    EXPECT_TRUE(mine.TrackProgress());
    EXPECT_TRUE(mine.PersistentProgressEnabled);  // never copied
}

using ConfigTest = GmTest;

TEST_F(ConfigTest, FirstLaunchAndTheNextDay) {
    {
        // The block ends this configuration's life, so the one made after it acts as the next
        // launch on the same store.
        crayon::TalGmConfig first(kGameId, kSecret);
        EXPECT_TRUE(first.IsFirstSession());
        EXPECT_EQ(first.UserAge(), 0);
        EXPECT_FALSE(first.DeviceId().empty());
        // The store already says that the first launch is over, while this object still answers
        // true: the answer belongs to the run, not to the store.
        EXPECT_EQ(engine::PlayerPrefs::GetInt("gmIsFirstTime", -1), 0);
        app->StepFrames(2);  // the advertising-id answer: empty on this platform, stored and announced
        EXPECT_TRUE(first.IsAdvertisingIdReceived);
    }
    std::string deviceId = engine::PlayerPrefs::GetString("gmDeviceId");
    // 86400 seconds are one day, which raises the user's age from 0 to 1.
    app->GetTestClock()->Advance(86400);
    crayon::TalGmConfig next(kGameId, kSecret);
    EXPECT_FALSE(next.IsFirstSession());
    EXPECT_EQ(next.UserAge(), 1);
    EXPECT_EQ(next.DeviceId(), deviceId);
    EXPECT_EQ(crayon::TalGmConfig::DateText(engine::DateTime(2024, 3, 7)), "07 March 2024");
    EXPECT_EQ(crayon::TalGmConfig::ParseDateText("07 March 2024"), engine::DateTime(2024, 3, 7));
    // A text that cannot be read gives the present moment. Comparing ticks works because the test
    // clock stands still between the two calls.
    EXPECT_EQ(crayon::TalGmConfig::ParseDateText("garbage").Ticks(), engine::DateTime::UtcNow().Ticks());
}

// On a store whose writes fail (a full disk) the new device id is kept for the run, so the
// client keeps one identity, and it reaches the file with the next write that succeeds.
TEST_F(ConfigTest, ADeviceIdThatCouldNotBeStoredIsKeptAndStoredAtTheNextChance) {
    std::string id;
    {
        // Writes to the store fail until this object goes at the end of the block.
        testing_support::StoreWriteLock fullDisk(StoreFile());
        crayon::TalGmConfig config(kGameId, kSecret);
        id = config.DeviceId();
        ASSERT_FALSE(id.empty());
        // A second configuration in the same run must find the first one's id, though it never
        // reached the file; drawing a new one would split the identity.
        crayon::TalGmConfig again(kGameId, kSecret);
        EXPECT_EQ(again.DeviceId(), id);
    }
    // Writing any other key is enough to bring the held id to the file. The restart then makes
    // sure that it is read from there and not from memory.
    engine::PlayerPrefs::SetInt("unrelated", 1);
    KillAndRestartClient();
    crayon::TalGmConfig next(kGameId, kSecret);
    EXPECT_EQ(next.DeviceId(), id);
}

TEST_F(ConfigTest, ClientVersionIsTheApplicationVersionAsADecimal) {
    crayon::TalGmConfig config(kGameId, kSecret);
    // As a decimal, "1.10" equals 1.1 and so ranks below "1.9", which matters to whoever picks
    // version numbers.
    for (auto [text, expected] : {std::pair{"1.10", 1.1f}, {"2", 2.f}, {"2.5", 2.5f}}) {
        crayon::TalGmConfig::SetApplicationVersionForTests(text);
        EXPECT_FLOAT_EQ(config.ClientVersion(), expected) << text;
    }
    float ignored = 0;
    crayon::TalGmConfig::SetApplicationVersionForTests("1.2.3");
    // Three parts do not make a decimal; the caller learns this from the result and should not use
    // the number.
    EXPECT_FALSE(crayon::TalGmConfig::TryGetClientVersion(ignored));
    EXPECT_EQ(crayon::TalGmText::Float(1.1f), "1.1");
}

TEST_F(ConfigTest, TheAllZeroAdvertisingIdEmptiesTheStoredOne) {
    // Answered through the same path as the platform's answer.
    engine::PlayerPrefs::SetString("gmAdvertisingId", "abc");
    int raised = 0;
    crayon::TalGmConfig::AdvertisingIdReceived.Add([&] { ++raised; });
    crayon::TalGmConfig config(kGameId, kSecret);
    config.SetAdvertisingId("abc");
    EXPECT_EQ(config.AdvertisingId(), "abc");
    app->StepFrames(2);  // the platform answers with an empty id: stored and announced
    EXPECT_EQ(config.AdvertisingId(), "");
    // The count covers both the direct call above and the platform's answer, so just one of the
    // two was announced.
    EXPECT_EQ(raised, 1);
}

TEST(LiveTuneArithmeticTest, QualityAndResolution) {
    EXPECT_EQ(crayon::TalGmLiveTune::QualityFromFps(30, 60), 6);  // round(5.5) to even
    // The level stays between 1 and 10, however low or high the frame rate is.
    EXPECT_EQ(crayon::TalGmLiveTune::QualityFromFps(0, 60), 1);
    EXPECT_EQ(crayon::TalGmLiveTune::QualityFromFps(200, 60), 10);
    int w = 0, h = 0;
    // The three levels fit a straight line from half size at level 1 to full size at 10. Level 4
    // gives 0.5 + 0.5 * 3 / 9 = 2/3, so 1080 by 2400 becomes 720 by 1600.
    crayon::TalGmControllerBase::ScaledResolution(4, 1080, 2400, w, h);
    EXPECT_EQ(w, 720);
    EXPECT_EQ(h, 1600);
    crayon::TalGmControllerBase::ScaledResolution(1, 1080, 2400, w, h);
    EXPECT_EQ(w, 540);
    crayon::TalGmControllerBase::ScaledResolution(10, 1080, 2400, w, h);
    EXPECT_EQ(w, 1080);
    // The mean is 26.5 and the deviation about 42.4, so 100 lies more than one deviation away and
    // goes, while 1, 2 and 3 stay.
    std::vector<double> values{1, 2, 3, 100};
    auto kept = crayon::TalGmFpsSampler::SkipOutliers(values, 1.0, [](double v) { return v; });
    EXPECT_THAT(kept, ElementsAre(1, 2, 3));
    // The mean is 5 and the squared distances add up to 32. Divided by all 8 values that is 4,
    // with root 2; dividing by 7 would give about 2.14.
    EXPECT_NEAR(crayon::TalGmFpsSampler::StandardDeviation(std::vector<double>{2, 4, 4, 4, 5, 5, 7, 9},
                                                            [](double v) { return v; }),
                2.0, 1e-12);
}

// The tuner and the lifecycle component after a real handshake with a scripted peer.
class LiveTuneTest : public GmTest {
protected:
    // Static, so that the resolution hook can reach it without capturing the test. It outlives a
    // single test, which is why SetUp empties it.
    static inline std::vector<std::pair<int, int>> resolutions;
    void SetUp() override {
        GmTest::SetUp();
        resolutions.clear();
        // A fixed screen size makes the expected resolutions independent of the machine.
        crayon::GmScreen::WidthHook = [] { return 1080; };
        crayon::GmScreen::HeightHook = [] { return 2400; };
        crayon::GmScreen::SetResolutionHook = [](int w, int h, bool) { resolutions.emplace_back(w, h); };
        UseService(server.BaseUrl());
        AddController();
        TalGm::LiveTune->QualitySettingsApplied.Add([this](int q) { applied.push_back(q); });
    }
    // A successful handshake with live tuning on; qualityJson is the "qualitySetting" member.
    void Succeed(const std::string& qualityJson) {
        // The inner objects are JSON text within JSON, hence the escaped quotes. An empty
        // qualityJson leaves the member out altogether.
        server.Answer(R"({"ServerReturnCode":0,"playerId":9,"settings":"{}",)"
                      R"("gameSettings":"{\"liveTuneEnabled\":true}")" +
                      (qualityJson.empty() ? "" : ",\"qualitySetting\":" + qualityJson) + "}");
        // A failed ASSERT leaves this helper only; the calling test goes on to its own checks.
        ASSERT_TRUE(StepUntilStatus(crayon::InitializationStatus::Initialized));
        app->StepFrames(5);
    }
    ScriptedServer server;
    std::vector<int> applied;
};

TEST_F(LiveTuneTest, TheStoredLevelComesFirstAndRescalesTheResolution) {
    engine::PlayerPrefs::SetInt("qualitySetting", 4);
    std::vector<std::pair<int, int>> changed;
    crayon::TalGmControllerBase::ResolutionChanged.Add([&](int w, int h) { changed.emplace_back(w, h); });
    Succeed("7");
    // The stored 4 is applied and the service's 7 is not, so a level already found on this device
    // wins.
    EXPECT_THAT(applied, ElementsAre(4));
    EXPECT_TRUE(TalGm::LiveTune->IsTuningCompleted);
    EXPECT_THAT(resolutions, ElementsAre(std::pair{720, 1600}));
    EXPECT_THAT(changed, ElementsAre(std::pair{720, 1600}));
}

TEST_F(LiveTuneTest, TheServiceLevelComesNext) {
    Succeed("10");
    EXPECT_THAT(applied, ElementsAre(10));  // applied even though it is the current level
    EXPECT_EQ(TalGm::LiveTune->Source(), crayon::LiveTuneSource::Remote);
    // A level from the service is applied without closing the tuning, while a stored one marks it
    // as completed.
    EXPECT_FALSE(TalGm::LiveTune->IsTuningCompleted);
    EXPECT_THAT(resolutions, ElementsAre(std::pair{1080, 2400}));
}

TEST_F(LiveTuneTest, WithoutALevelAFastDeviceKeepsFullQuality) {
    // A word in place of a number is reported and then treated like no level at all, so the tuner
    // measures for itself.
    Succeed("\"high\"");
    EXPECT_TRUE(log.Contains("Server returned MALFORMED QualitySetting"));
    // 30 samples at 15 a second take two seconds, so three leave a margin.
    app->StepSeconds(3);  // 30 samples at 15 a second; the test clock runs at 50 frames a second
    EXPECT_TRUE(log.Contains("No need to QuickTune!"));
    EXPECT_TRUE(applied.empty());
    EXPECT_TRUE(resolutions.empty());
}

TEST_F(LiveTuneTest, TheLocalSwitchTurnsTuningOff) {
    // The local 0 outweighs the service's liveTuneEnabled, and both the stored 4 and the service's
    // 7 stay unused.
    engine::PlayerPrefs::SetInt("LiveTuneEnabled", 0);
    engine::PlayerPrefs::SetInt("qualitySetting", 4);
    Succeed("7");
    EXPECT_TRUE(applied.empty());
}

using LifecycleNoticeTest = GmTest;

TEST_F(LifecycleNoticeTest, PauseAndFocusAreHeldBackDuringTheFirstFrame) {
    UseService("https://127.0.0.1:9");
    // Without a network no handshake answer can arrive in between and change what is recorded.
    engine::DeviceInfo::SetReachabilityOverride(engine::NetworkReachability::NotReachable);
    auto& controller = AddController();
    std::vector<std::string> seen;
    crayon::TalGmControllerBase::PauseStateChanged.Add([&](bool p) { seen.push_back(p ? "pause" : "resume"); });
    crayon::TalGmControllerBase::FocusStateChanged.Add([&](bool f) { seen.push_back(f ? "focus" : "blur"); });
    app->Step();  // Start: the configuration exists from here on
    ASSERT_TRUE(controller.IsFirstFrame());
    app->SendPause(true);
    app->SendFocus(false);
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(log.Contains("On first frame. Will not fire Pause event."));
    EXPECT_TRUE(log.Contains("On first frame. Will not fire Focus event."));
    // The date of last activity is held back along with the notice.
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("gmLastActiveAt"));

    app->StepFrames(3);
    ASSERT_FALSE(controller.IsFirstFrame());
    // Coming back does not write the date; going into the pause does.
    app->SendPause(false);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("gmLastActiveAt"));
    app->SendPause(true);
    app->SendFocus(true);
    // The list starts with "resume", so the notices of the first frame were dropped and not
    // delivered later.
    EXPECT_THAT(seen, ElementsAre("resume", "pause", "focus"));
    EXPECT_EQ(engine::PlayerPrefs::GetString("gmLastActiveAt"),
              crayon::TalGmConfig::DateText(engine::DateTime::UtcNow()));
}

TEST_F(LifecycleNoticeTest, AMinimumVersionAboveOursRequiresAnUpdateOnce) {
    crayon::TalGmConfig::SetApplicationVersionForTests("2.4");
    UseService("https://127.0.0.1:9");
    AddController();
    int updates = 0;
    crayon::TalGmControllerBase::UpdateRequired.Add([&] { ++updates; });
    app->Step();
    // The player id and the minimum version are set by hand, since DeliverAnswer skips the
    // handshake. They have to be in place before it, because the event passes these game settings
    // on.
    TalGm::PlayerId = 5;
    TalGm::GameSettings.minClientVersion = 2.5f;
    DeliverAnswer("{}");
    app->StepFrames(5);
    EXPECT_TRUE(crayon::TalGmControllerBase::IsInitialized());
    // Five more frames pass, and the update is still asked for just once.
    EXPECT_EQ(updates, 1);
    EXPECT_TRUE(log.Contains("Min Client Version requirement does NOT satisfied!"));
    EXPECT_TRUE(log.Contains("Request Authorization is ONLY avaliable in iOS"));
}

// Ready offline from the stored settings, the client cannot know the minimum version yet; the
// handshake that succeeds later brings it, and the update is asked for then.
TEST_F(LifecycleNoticeTest, AnOfflineStartLearnsOfARequiredUpdateWhenTheHandshakeSucceeds) {
    crayon::TalGmConfig::SetApplicationVersionForTests("2.4");
    // An empty object is a valid stored copy, which is enough to become ready without a network.
    engine::PlayerPrefs::SetString("settings", "{}");
    engine::DeviceInfo::SetReachabilityOverride(engine::NetworkReachability::NotReachable);
    StartDevServer([](gmdev::DevServerConfig& c) {
        // Starts from the server's complete default settings and changes one member, so the rest
        // of the handshake stays ordinary.
        nlohmann::json settings = nlohmann::json::parse(gmdev::DevServer::DefaultGameSettingsJson());
        settings["minClientVersion"] = 2.5;
        c.gameSettingsJson = settings.dump();
    });
    AddController();
    int updates = 0;
    crayon::TalGmControllerBase::UpdateRequired.Add([&] { ++updates; });
    // Being ready is not the same as having completed the handshake: this holds while still
    // offline, and the status checked further down follows later.
    ASSERT_TRUE(StepUntil([] { return crayon::TalGmControllerBase::IsInitialized(); }));
    app->StepFrames(3);
    EXPECT_EQ(updates, 0);
    EXPECT_TRUE(log.Contains("Talvix GM is not initialized yet!"));

    // The test only reports the network as back; the client has to take up the handshake by
    // itself.
    engine::DeviceInfo::SetReachabilityOverride(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    ASSERT_TRUE(StepUntilStatus(crayon::InitializationStatus::Initialized));
    app->StepFrames(3);
    EXPECT_EQ(updates, 1);
    EXPECT_TRUE(log.Contains("Min Client Version requirement does NOT satisfied!"));
}

}  // namespace
}  // namespace gm_test
