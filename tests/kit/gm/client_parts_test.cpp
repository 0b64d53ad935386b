// Remote values, configuration, game settings, live tuning and the lifecycle's notices: some
// driven by answers handed to the client's events directly, the rest through a real handshake
// with the stand-in service over TLS.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/render/screen.h"
#include "src/kit/gm/remote_settings/remote_variable.h"
#include "src/kit/gm/remote_settings/tal_remote_settings_provider.h"
#include "src/kit/gm/tal_gm_fps_sampler.h"
#include "src/kit/gm/tal_gm_text.h"
#include "tests/kit/gm/gm_fixture.h"
#include "tests/support/store_probe.h"

namespace gm_test {
namespace {

using crayon::JsonMap;
using crayon::JsonValue;
using crayon::TalGm;
using crayon::TalGmControllerBase;
using ::testing::ElementsAre;

// A successful handshake's answer as the client's subscribers receive it.
void DeliverAnswer(const std::string& settingsJson, const JsonMap& extra = {}) {
    JsonMap parameters = extra;
    // The settings travel as text that itself holds JSON, not as a nested object.
    parameters["settings"] = JsonValue(settingsJson);
    // Hands over the client's own game settings, so whatever a test put into TalGm::GameSettings
    // beforehand reaches the subscribers with the answer.
    TalGm::Initialized.Invoke(parameters, TalGm::GameSettings);
}

using RemoteSettingsTest = GmTest;

TEST_F(RemoteSettingsTest, TypedValuesTakeTheServiceValues) {
    crayon::RemoteInt interval("idfaAuthorizationInterval", 3);
    crayon::RemoteInt wordy("wordy", 3);
    crayon::RemoteBool missing("idfaAuthorizationEnabled", true);
    crayon::RemoteFloat ratio("ratio", 0.5f);
    crayon::RemoteString header("header", "default");
    int updates = 0;
    interval.ValueUpdated.Add([&] { ++updates; });
    EXPECT_EQ(interval.Value(), 3);
    // The constructor's default is in use and does not count as an update.
    EXPECT_FALSE(interval.IsUpdated);

    DeliverAnswer(R"({"idfaAuthorizationInterval":5,"wordy":"five","ratio":1.25,"header":"Hi"})");
    EXPECT_EQ(static_cast<int>(interval), 5);
    EXPECT_TRUE(interval.IsUpdated);
    EXPECT_EQ(updates, 1);
    // The key is present but its text is no number, which gives 0 and not the default 3. A key
    // that is missing altogether, as in the next check, keeps its default.
    EXPECT_EQ(wordy.Value(), 0);
    EXPECT_TRUE(missing.Value());
    EXPECT_TRUE(
        log.Contains(engine::LogType::Error, "Key: 'idfaAuthorizationEnabled' does not exist in VelRemoteSettings."));
    EXPECT_FLOAT_EQ(ratio.Value(), 1.25f);
    EXPECT_EQ(header.ConvertToString(), "Hi");
    // Converted to text, a boolean is written with a capital letter.
    EXPECT_EQ(std::string(missing), "True");
    // The text is stored exactly as it came, so the next launch can parse the same settings.
    EXPECT_EQ(engine::PlayerPrefs::GetString("settings"),
              R"({"idfaAuthorizationInterval":5,"wordy":"five","ratio":1.25,"header":"Hi"})");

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
    // Before any settings have arrived a read gives the caller's default and logs that nothing was
    // received.
    EXPECT_EQ(provider.GetInt("a", 7), 7);
    EXPECT_TRUE(log.Contains("VelRemoteSettings did NOT received!"));
    DeliverAnswer(R"({"ints":[1,"x",3],"texts":["a","b"],"one":4,"obj":{"k":true},"flag":"TRUE","num":"12"})");

    // Elements of the wrong type are dropped one by one: [1, "x", 3] yields 1 and 3, not the
    // default.
    EXPECT_THAT(provider.GetArray<int>("ints", {9}), ElementsAre(1, 3));
    // When no element fits, the result is the default list and not an empty one.
    EXPECT_THAT(provider.GetArray<int>("texts", {9}), ElementsAre(9));
    EXPECT_THAT(provider.GetArray<int>("one", {9}), ElementsAre(9));
    EXPECT_TRUE(log.Contains("Incoming object is NOT list!!!!"));
    EXPECT_THAT(provider.GetArray<int>("absent", {9}), ElementsAre(9));
    JsonMap fallback{{"d", JsonValue(int64_t{1})}};
    // A number where an object is expected gives the fallback, as a missing key does.
    EXPECT_EQ(provider.GetObject("one", fallback), fallback);
    EXPECT_TRUE(provider.GetObject("obj", fallback).count("k"));
    EXPECT_TRUE(provider.GetBool("flag", false));
    // Scalars convert in both directions: the text "12" reads as the number 12, and below the
    // number 4 reads as the text "4".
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
    // The first two are plain JSON values. The other three are text, of which "[1,2]" parses but
    // is a list, and the last two do not parse at all.
    const Case cases[] = {{"null", JsonValue()},
                          {"number", JsonValue(int64_t{5})},
                          {"list", JsonValue("[1,2]")},
                          {"broken", JsonValue("{\"a\":")},
                          {"empty", JsonValue("")}};
    const std::string stored = R"({"idfaAuthorizationInterval":9})";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from a fresh client, so a provider that already holds settings from the
        // case before cannot hide a failure.
        TalGm::ResetForTests();
        engine::PlayerPrefs::SetString("settings", stored);
        {
            crayon::RemoteInt interval("idfaAuthorizationInterval", 3);
            JsonMap parameters;
            parameters["settings"] = c.settings;
            TalGm::Initialized.Invoke(parameters, TalGm::GameSettings);
            // The stored copy counts as received settings, even though the answer brought none
            // that could be used.
            EXPECT_TRUE(TalGm::RemoteSettings().IsRemoteSettingsReceived);
            // 9 comes from the stored copy; 3 would mean that the variable had fallen back to its
            // default.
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
    // Readiness and received settings are separate: this flag stays false while IsInitialized
    // turns true a few frames later.
    EXPECT_FALSE(TalGm::RemoteSettings().IsRemoteSettingsReceived);
    EXPECT_EQ(TalGm::RemoteSettings().GetInt("x", 4), 4);
    app->StepFrames(3);
    EXPECT_TRUE(TalGm::RemoteSettings().IsInitialized);
}

TEST(GameSettingsTest, CopyFromMergesByTheServiceRules) {
    crayon::TalGmGameSettings mine("store-1", true, true, true);
    // Starts above zero so that the service's 0 can be seen to leave it alone.
    mine.minClientVersion = 1.5f;
    mine.liveTuneEnabled = true;
    // Three keys are given: an empty text, a zero and a true. All the other settings are absent,
    // which for a flag means off and for the store id means unchanged.
    auto service = crayon::TalGmGameSettings::FromJson(
        *crayon::Json::Deserialize(R"({"adjustGiftEvent":"","minClientVersion":0,"trackProgress":true})").AsMap());
    mine.CopyFrom(service);
    EXPECT_EQ(mine.AppStoreId(), "store-1");        // absent: kept
    EXPECT_TRUE(mine.adjustGiftEvent.has_value());  // empty: copied
    // Absent from the answer and unset before, so it stays without a value, unlike the empty text
    // above, which counts as one.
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
        crayon::TalGmConfig first(kGameId, kSecret);
        EXPECT_TRUE(first.IsFirstSession());
        EXPECT_EQ(first.UserAge(), 0);
        EXPECT_FALSE(first.DeviceId().empty());
        // The default of -1 shows that 0 was really written. The constructor stores it at once, so
        // the next configuration on this store is no first session.
        EXPECT_EQ(engine::PlayerPrefs::GetInt("gmIsFirstTime", -1), 0);
        app->StepFrames(2);  // the advertising-id answer: empty on this platform, stored and announced
        EXPECT_TRUE(first.IsAdvertisingIdReceived);
    }
    std::string deviceId = engine::PlayerPrefs::GetString("gmDeviceId");
    // 86400 seconds is one day, which moves the user's age from 0 to 1.
    app->GetTestClock()->Advance(86400);
    crayon::TalGmConfig next(kGameId, kSecret);
    EXPECT_FALSE(next.IsFirstSession());
    EXPECT_EQ(next.UserAge(), 1);
    EXPECT_EQ(next.DeviceId(), deviceId);
    EXPECT_EQ(crayon::TalGmConfig::DateText(engine::DateTime(2024, 3, 7)), "07 March 2024");
    EXPECT_EQ(crayon::TalGmConfig::ParseDateText("07 March 2024"), engine::DateTime(2024, 3, 7));
    // Text that cannot be parsed yields the present moment. Comparing ticks for equality works
    // because the test clock stands still between the two calls.
    EXPECT_EQ(crayon::TalGmConfig::ParseDateText("garbage").Ticks(), engine::DateTime::UtcNow().Ticks());
}

// On a store whose writes fail (a full disk) the new device id is kept for the run, so the
// client keeps one identity, and it reaches the file with the next write that succeeds.
TEST_F(ConfigTest, ADeviceIdThatCouldNotBeStoredIsKeptAndStoredAtTheNextChance) {
    std::string id;
    {
        // Holds for the inner block, so both configurations below are made while writes to the
        // store fail.
        testing_support::StoreWriteLock fullDisk(StoreFile());
        crayon::TalGmConfig config(kGameId, kSecret);
        id = config.DeviceId();
        ASSERT_FALSE(id.empty());
        crayon::TalGmConfig again(kGameId, kSecret);
        // The second configuration finds the id the first one made, although it is not in the file
        // yet; otherwise one run would have two identities.
        EXPECT_EQ(again.DeviceId(), id);
    }
    // The lock is gone here. Writing a key that has nothing to do with the id is enough to carry
    // the pending id into the file.
    engine::PlayerPrefs::SetInt("unrelated", 1);
    // Restarts the client, so the id checked below has to come from the file and not from memory.
    KillAndRestartClient();
    crayon::TalGmConfig next(kGameId, kSecret);
    EXPECT_EQ(next.DeviceId(), id);
}

TEST_F(ConfigTest, ClientVersionIsTheApplicationVersionAsADecimal) {
    crayon::TalGmConfig config(kGameId, kSecret);
    // The version is read as a decimal number, so "1.10" equals 1.1 and ranks below "1.2".
    for (auto [text, expected] : {std::pair{"1.10", 1.1f}, {"2", 2.f}, {"2.5", 2.5f}}) {
        crayon::TalGmConfig::SetApplicationVersionForTests(text);
        EXPECT_FLOAT_EQ(config.ClientVersion(), expected) << text;
    }
    float ignored = 0;
    crayon::TalGmConfig::SetApplicationVersionForTests("1.2.3");
    // Two dots make no decimal number, so the call reports failure instead of reading just the
    // front part.
    EXPECT_FALSE(crayon::TalGmConfig::TryGetClientVersion(ignored));
    // The shortest text that names the float, not its full expansion such as 1.10000002.
    EXPECT_EQ(crayon::TalGmText::Float(1.1f), "1.1");
}

TEST_F(ConfigTest, TheAllZeroAdvertisingIdEmptiesTheStoredOne) {
    // Answered through the same path as the platform's answer.
    engine::PlayerPrefs::SetString("gmAdvertisingId", "abc");
    int raised = 0;
    // Counts every notice in this test, from the direct call as well as from the platform's
    // answer.
    crayon::TalGmConfig::AdvertisingIdReceived.Add([&] { ++raised; });
    crayon::TalGmConfig config(kGameId, kSecret);
    config.SetAdvertisingId("abc");
    EXPECT_EQ(config.AdvertisingId(), "abc");
    app->StepFrames(2);  // the platform answers with an empty id: stored and announced
    EXPECT_EQ(config.AdvertisingId(), "");
    // One notice in total, although the id was set twice.
    EXPECT_EQ(raised, 1);
}

TEST(LiveTuneArithmeticTest, QualityAndResolution) {
    EXPECT_EQ(crayon::TalGmLiveTune::QualityFromFps(30, 60), 6);  // round(5.5) to even
    // The result is kept within 1 to 10. No frames at all gives 0 * 9 / 60 + 1 = 1, and 200 frames
    // would give 31, which is cut to 10.
    EXPECT_EQ(crayon::TalGmLiveTune::QualityFromFps(0, 60), 1);
    EXPECT_EQ(crayon::TalGmLiveTune::QualityFromFps(200, 60), 10);
    int w = 0, h = 0;
    // The results fit a scale of 1/2 + (level - 1) / 18: level 4 gives 2/3, so 1080 by 2400
    // becomes 720 by 1600; level 1 gives half and level 10 the full size.
    TalGmControllerBase::ScaledResolution(4, 1080, 2400, w, h);
    EXPECT_EQ(w, 720);
    EXPECT_EQ(h, 1600);
    TalGmControllerBase::ScaledResolution(1, 1080, 2400, w, h);
    EXPECT_EQ(w, 540);
    TalGmControllerBase::ScaledResolution(10, 1080, 2400, w, h);
    EXPECT_EQ(w, 1080);
    std::vector<double> values{1, 2, 3, 100};
    // The mean is 26.5 and the standard deviation about 42.4. 100 lies 73.5 from the mean and is
    // dropped, while 1 lies 25.5 away and stays.
    auto kept = crayon::TalGmFpsSampler::SkipOutliers(values, 1.0, [](double v) { return v; });
    EXPECT_THAT(kept, ElementsAre(1, 2, 3));
    // The mean is 5 and the squared distances add up to 32. Dividing by all 8 values gives 4,
    // hence 2.0; dividing by 7 would give about 2.14.
    EXPECT_NEAR(crayon::TalGmFpsSampler::StandardDeviation(std::vector<double>{2, 4, 4, 4, 5, 5, 7, 9},
                                                           [](double v) { return v; }),
                2.0, 1e-12);
}

// The tuner and the lifecycle component after a real handshake with a scripted peer.
class LiveTuneTest : public GmTest {
protected:
    // Static so that the resolution hook, which captures nothing, can reach it. It outlives a
    // single test, which is why SetUp clears it.
    static inline std::vector<std::pair<int, int>> resolutions;
    void SetUp() override {
        GmTest::SetUp();
        resolutions.clear();
        // The hooks stand in for the screen with a fixed 1080 by 2400, from which the expected
        // sizes in these tests follow.
        crayon::GmScreen::WidthHook = [] { return 1080; };
        crayon::GmScreen::HeightHook = [] { return 2400; };
        crayon::GmScreen::SetResolutionHook = [](int w, int h, bool) { resolutions.emplace_back(w, h); };
        UseService(server.BaseUrl());
        AddController();
        // Subscribed before Succeed scripts the answer, so the first level applied is recorded
        // too.
        TalGm::LiveTune->QualitySettingsApplied.Add([this](int q) { applied.push_back(q); });
    }
    // A successful handshake with live tuning on; qualityJson is the "qualitySetting" member.
    void Succeed(const std::string& qualityJson) {
        // The level is pasted in as raw JSON, which lets a test send a wrong type such as
        // "\"high\""; an empty argument leaves the member out.
        server.Answer(R"({"ServerReturnCode":0,"playerId":9,"settings":"{}",)"
                      R"("gameSettings":"{\"liveTuneEnabled\":true}")" +
                      (qualityJson.empty() ? "" : ",\"qualitySetting\":" + qualityJson) + "}");
        ASSERT_TRUE(StepUntilStatus(crayon::InitializationStatus::Initialized));
        // The tuner acts in the frames after the status changes, so the checks need a few more
        // steps.
        app->StepFrames(5);
    }
    ScriptedServer server;
    std::vector<int> applied;
};

TEST_F(LiveTuneTest, TheStoredLevelComesFirstAndRescalesTheResolution) {
    // Differs from the service's 7, so the level applied shows which of the two sources won.
    engine::PlayerPrefs::SetInt("qualitySetting", 4);
    std::vector<std::pair<int, int>> changed;
    TalGmControllerBase::ResolutionChanged.Add([&](int w, int h) { changed.emplace_back(w, h); });
    Succeed("7");
    EXPECT_THAT(applied, ElementsAre(4));
    // A stored level is the outcome of an earlier tuning, so nothing is left to measure.
    EXPECT_TRUE(TalGm::LiveTune->IsTuningCompleted);
    EXPECT_THAT(resolutions, ElementsAre(std::pair{720, 1600}));
    EXPECT_THAT(changed, ElementsAre(std::pair{720, 1600}));
}

TEST_F(LiveTuneTest, TheServiceLevelComesNext) {
    Succeed("10");
    EXPECT_THAT(applied, ElementsAre(10));  // applied even though it is the current level
    EXPECT_EQ(TalGm::LiveTune->Source(), crayon::LiveTuneSource::Remote);
    // A level from the service is a starting point; later snapshots may still move it.
    EXPECT_FALSE(TalGm::LiveTune->IsTuningCompleted);
    EXPECT_THAT(resolutions, ElementsAre(std::pair{1080, 2400}));
}

TEST_F(LiveTuneTest, WithoutALevelAFastDeviceKeepsFullQuality) {
    // Valid JSON of the wrong type. It is logged as malformed and then treated as if no level had
    // been sent, so the device is measured.
    Succeed("\"high\"");
    EXPECT_TRUE(log.Contains("Server returned MALFORMED QualitySetting"));
    app->StepSeconds(3);  // 30 samples at 15 a second; the test clock runs at 50 frames a second
    EXPECT_TRUE(log.Contains("No need to QuickTune!"));
    // Measuring a fast device changes nothing: no level is announced and the resolution is not set
    // again.
    EXPECT_TRUE(applied.empty());
    EXPECT_TRUE(resolutions.empty());
}

TEST_F(LiveTuneTest, TheLocalSwitchTurnsTuningOff) {
    // The stored switch wins over the service's liveTuneEnabled, which Succeed sends as true, and
    // neither the stored level nor the service's level is applied.
    engine::PlayerPrefs::SetInt("LiveTuneEnabled", 0);
    engine::PlayerPrefs::SetInt("qualitySetting", 4);
    Succeed("7");
    EXPECT_TRUE(applied.empty());
}

// The tuner after a real handshake with the stand-in service, on the engine's own screen, with
// the device's frame rate set by stretching each frame of the test clock.
class LiveTuneServiceTest : public GmTest {
protected:
    void SetUp() override {
        GmTest::SetUp();
        // Runs in every frame and adds the extra time to the clock, so the frame rate that the
        // tuner measures can be set from the test.
        app->AddHook(engine::FrameStage::PlatformEvents, [this] {
            if (_extraFrameTime != 0) app->GetTestClock()->Advance(_extraFrameTime);
        });
    }
    // Every frame from now on lasts 1 / fps seconds of real time.
    void SetDeviceFps(double fps) { _extraFrameTime = 1.0 / fps - app->Config().fixedStep; }
    // A handshake whose answer carries the level when one is given.
    void Launch(std::optional<int> serviceLevel = std::nullopt) {
        StartDevServer([&](gmdev::DevServerConfig& c) { c.qualitySetting = serviceLevel; });
        AddController();
        // Both handlers are added before the handshake is waited for, so a level applied during
        // start-up is not missed.
        TalGm::LiveTune->QualitySettingsApplied.Add([this](int q) { applied.push_back(q); });
        TalGm::LiveTune->TuningCompleted.Add([this](int q, int fps, crayon::LiveTuneSource source) {
            completed.push_back({q, fps, source});
        });
        ASSERT_TRUE(StepUntil([] { return TalGm::IsInitialized() && TalGmControllerBase::IsInitialized(); }));
        app->StepFrames(3);
    }
    // One snapshot of a second at the given frame rate, then its result applied.
    void SnapshotAndApply(double fps) {
        SetDeviceFps(fps);
        // The log keeps the lines of earlier snapshots, so the wait is for one more line than
        // before and not for any such line.
        const size_t before = log.Count("## Average FPS: ");
        TalGm::LiveTune->TakeSnapshot(1);
        ASSERT_TRUE(StepUntil([&] { return log.Count("## Average FPS: ") == before + 1; }));
        // Measuring and deciding are separate calls, and the decision needs the finished average,
        // hence the wait before it.
        TalGm::LiveTune->ApplyResult();
    }
    struct Completion {
        int level;
        int fps;
        crayon::LiveTuneSource source;
    };
    std::vector<int> applied;
    std::vector<Completion> completed;

private:
    // Seconds added to each frame. Zero leaves the clock at its normal step, and the value may be
    // negative.
    double _extraFrameTime = 0;
};

TEST_F(LiveTuneServiceTest, ASlowDeviceIsQuickTunedToItsLevelWhichIsNotStored) {
    // Set before the launch, so even the first samples of the quick tune are taken at the slow
    // rate.
    SetDeviceFps(25);
    Launch();
    EXPECT_TRUE(log.Contains("Server did NOT return any QualitySetting"));
    ASSERT_TRUE(StepUntil([&] { return !applied.empty(); }));
    // 25 of 60 frames a second: round(25 * 9 / 60 + 1) = 5, drawn at 13/18 of the screen.
    EXPECT_THAT(applied, ElementsAre(5));
    EXPECT_TRUE(log.Contains("QuickTune is finished. Average FPS: "));
    // The figures fit a screen of 720 by 1280: 13/18 of 720 is 520, and 13/18 of 1280 is 924.4,
    // cut to 924.
    EXPECT_EQ(engine::Screen::Width(), 520);
    EXPECT_EQ(engine::Screen::Height(), 924);
    EXPECT_EQ(engine::Screen::TargetFrameRate(), 60);
    EXPECT_EQ(engine::Screen::VSyncCount(), 0);
    EXPECT_FALSE(TalGm::LiveTune->IsTuningCompleted);
    // A stored level would end the tuning at the next launch, so a rough first estimate must not
    // be written there.
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("qualitySetting"));
    // Time for a second measurement, had one been due; the list of applied levels must not grow.
    app->StepSeconds(3);
    EXPECT_THAT(applied, ElementsAre(5));
}

TEST_F(LiveTuneServiceTest, ANegativeStoredLevelMeansNoneAndTheServiceLevelApplies) {
    // A key that is present but negative counts as no level, so testing for its presence alone
    // would not be enough here.
    engine::PlayerPrefs::SetInt("qualitySetting", -1);
    Launch(7);
    EXPECT_THAT(applied, ElementsAre(7));
    EXPECT_EQ(TalGm::LiveTune->Source(), crayon::LiveTuneSource::Remote);
    EXPECT_FALSE(TalGm::LiveTune->IsTuningCompleted);
    EXPECT_FALSE(log.Contains("Local Config will be applied"));
}

// Snapshots taken during play after the service gave level 6 (so the level before it is 10),
// each followed by ApplyResult; the first one only arms the comparison.
struct SnapshotCase {
    const char* name;
    // One frame rate for each snapshot, in the order they are taken.
    std::vector<double> fps;
    std::vector<int> applied;  // levels applied after the service's 6
    // The frame rate aimed at after the last snapshot. It is 60 except in the case that measures
    // 18, where it drops to 30.
    int targetFps;
    const char* logged;
    std::optional<int> finalLevel;  // the tuning ends at it: stored, capped and reported
    int finalFps = 0;
};
// Makes GoogleTest print the case's name when a test fails, instead of the bytes of the struct.
void PrintTo(const SnapshotCase& c, std::ostream* os) { *os << c.name; }

class LiveTuneDecisionTest : public LiveTuneServiceTest, public ::testing::WithParamInterface<SnapshotCase> {};

TEST_P(LiveTuneDecisionTest, MovesOrSettlesTheLevel) {
    const SnapshotCase& c = GetParam();
    Launch(6);
    // The decisions are relative to this starting level, so the test stops here if it was not
    // applied.
    ASSERT_THAT(applied, ElementsAre(6));
    // With rates 30 and 40 the first round arms the comparison at level 6, and the second finds an
    // improvement and applies 5.
    for (double fps : c.fps) SnapshotAndApply(fps);
    EXPECT_TRUE(log.Contains("Config applied but previous snapshot is NOT available. Wait for next capture."));
    EXPECT_TRUE(log.Contains(c.logged)) << c.logged;

    // Launch has already recorded the service's level, so it leads the expected list.
    std::vector<int> expected{6};
    expected.insert(expected.end(), c.applied.begin(), c.applied.end());
    EXPECT_EQ(applied, expected);
    EXPECT_EQ(TalGm::LiveTune->TargetFps(), c.targetFps);
    // Without a final level the tuning has to stay open: nothing stored, no completion announced
    // and no report sent.
    if (!c.finalLevel) {
        EXPECT_FALSE(TalGm::LiveTune->IsTuningCompleted);
        EXPECT_FALSE(engine::PlayerPrefs::HasKey("qualitySetting"));
        EXPECT_TRUE(completed.empty());
        EXPECT_EQ(engine::Screen::TargetFrameRate(), c.targetFps);
        // Gives a report sent by mistake time to reach the service before the count is checked.
        app->StepFrames(5);
        EXPECT_EQ(CountTo("performance"), 0u);
        return;
    }
    EXPECT_TRUE(TalGm::LiveTune->IsTuningCompleted);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("qualitySetting", -1), *c.finalLevel);
    // The rate is measured from stretched frames, so it may miss the nominal value by one. The
    // screen is then capped at the measured rate, not at the target.
    EXPECT_NEAR(engine::Screen::TargetFrameRate(), c.finalFps, 1);
    // Guards the index below and shows that completion is announced once.
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_EQ(completed[0].level, *c.finalLevel);
    EXPECT_NEAR(completed[0].fps, c.finalFps, 1);
    // Ending at the service's own 6 keeps the source Remote; ending at 10 or 5 means that the
    // tuner moved the level, so the source is Runtime.
    EXPECT_EQ(completed[0].source,
              *c.finalLevel == 6 ? crayon::LiveTuneSource::Remote : crayon::LiveTuneSource::Runtime);

    ASSERT_TRUE(StepUntilRequests("performance", 1));
    auto sent = RequestsTo("performance")[0];
    // Checks the order of the fields as well as their names, so an added or moved field fails
    // here.
    EXPECT_THAT(SentFields(sent), ElementsAre("clientApiVersion", "secretKey", "gameId", "deviceModel", "deviceOs",
                                              "qualitySetting", "initialFps", "finalFps"));
    EXPECT_EQ(SentField(sent, "deviceModel"), TalGm::Config()->DeviceModel());
    EXPECT_EQ(SentField(sent, "deviceOs"), TalGm::Config()->DeviceOs());
    EXPECT_EQ(SentField(sent, "qualitySetting"), std::to_string(*c.finalLevel));
    // The first snapshot's rate is reported as the initial one even when several levels were
    // tried, as with 44, 52, 48.
    EXPECT_NEAR(std::stoi(SentField(sent, "initialFps")), c.fps[0], 1);
    EXPECT_NEAR(std::stoi(SentField(sent, "finalFps")), c.finalFps, 1);
    EXPECT_TRUE(StepUntil([&] { return log.Contains("Performance report is sent!"); }));
    // Completed: later snapshots are refused.
    TalGm::LiveTune->TakeSnapshot(1);
    EXPECT_TRUE(log.Contains("Tuning is already completed"));
}

// mid = round((10 + 6) / 2) = 8.
INSTANTIATE_TEST_SUITE_P(
    Table, LiveTuneDecisionTest,
    ::testing::Values(
        SnapshotCase{"tooBigAJumpTriesTheMiddle",
                     {30, 59},
                     {8},
                     60,
                     "Target FPS is reached. But There was too big difference try higher value"},
        SnapshotCase{"targetReachedSettles", {54, 56}, {}, 60, "Target FPS is reached", 6, 56},
        SnapshotCase{"nothingChangedSettles", {44, 45}, {}, 60, "Nothing changed on last try, stay!", 6, 45},
        SnapshotCase{"goneTooBadTriesTheMiddle", {50, 30}, {8}, 60, "Gone too bad, try lower value"},
        SnapshotCase{
            "goneALittleBadGoesBackAndSettles", {45, 40}, {10}, 60, "Gone a little bad, go back and stay", 10, 40},
        // round(40 * 9 / 60 + 1) = 7 is not below 6: one level down instead.
        SnapshotCase{"gotBetterStepsDown", {30, 40}, {5}, 60, "Got better"},
        SnapshotCase{"belowTwentyLowersTheTarget", {30, 18}, {8}, 30, "Gone too bad, try lower value"},
        // 52 "got better" to 5; 48 there is "a little bad", back to 6, which has a sample:
        // the best sample (5 at 48) ends the tuning.
        SnapshotCase{"aLoopSettlesOnTheBestSample",
                     {44, 52, 48},
                     {5, 5},
                     60,
                     "We are in a loop, choose best sample and continue",
                     5,
                     48}),
    [](const auto& info) { return std::string(info.param.name); });

using LifecycleNoticeTest = GmTest;

TEST_F(LifecycleNoticeTest, PauseAndFocusAreHeldBackDuringTheFirstFrame) {
    UseService("https://127.0.0.1:9");
    // Keeps the client offline, so no handshake gets in the way of the notices.
    engine::DeviceInfo::SetReachabilityOverride(engine::NetworkReachability::NotReachable);
    auto& controller = AddController();
    std::vector<std::string> seen;
    TalGmControllerBase::PauseStateChanged.Add([&](bool p) { seen.push_back(p ? "pause" : "resume"); });
    TalGmControllerBase::FocusStateChanged.Add([&](bool f) { seen.push_back(f ? "focus" : "blur"); });
    app->Step();  // Start: the configuration exists from here on
    // The checks that follow hold during the first frame only, so the test stops if that frame is
    // already over.
    ASSERT_TRUE(controller.IsFirstFrame());
    app->SendPause(true);
    app->SendFocus(false);
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(log.Contains("On first frame. Will not fire Pause event."));
    EXPECT_TRUE(log.Contains("On first frame. Will not fire Focus event."));
    // Holding the event back also skips its bookkeeping: a pause in the first frame does not
    // record the day.
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("gmLastActiveAt"));

    app->StepFrames(3);
    ASSERT_FALSE(controller.IsFirstFrame());
    app->SendPause(false);
    // Resuming does not write the day of the last activity; the pause that follows does.
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("gmLastActiveAt"));
    app->SendPause(true);
    app->SendFocus(true);
    // The pause and blur from the first frame are missing here, so they were dropped and not kept
    // for later delivery.
    EXPECT_THAT(seen, ElementsAre("resume", "pause", "focus"));
    EXPECT_EQ(engine::PlayerPrefs::GetString("gmLastActiveAt"),
              crayon::TalGmConfig::DateText(engine::DateTime::UtcNow()));
}

TEST_F(LifecycleNoticeTest, AMinimumVersionAboveOursRequiresAnUpdateOnce) {
    crayon::TalGmConfig::SetApplicationVersionForTests("2.4");
    UseService("https://127.0.0.1:9");
    AddController();
    int updates = 0;
    TalGmControllerBase::UpdateRequired.Add([&] { ++updates; });
    // Runs the controller's Start before the answer is delivered by hand.
    app->Step();
    // No handshake takes place, so the player id and the minimum version that one would bring are
    // set directly, before DeliverAnswer passes the game settings on.
    TalGm::PlayerId = 5;
    TalGm::GameSettings.minClientVersion = 2.5f;
    DeliverAnswer("{}");
    app->StepFrames(5);
    EXPECT_TRUE(TalGmControllerBase::IsInitialized());
    // Counted after several more frames, so a notice repeated in every frame would show.
    EXPECT_EQ(updates, 1);
    EXPECT_TRUE(log.Contains("Min Client Version requirement does NOT satisfied!"));
    EXPECT_TRUE(log.Contains("Request Authorization is ONLY avaliable in iOS"));
}

TEST_F(LifecycleNoticeTest, QuitStoresTheDayOfTheLastActivity) {
    UseService("https://127.0.0.1:9");
    engine::DeviceInfo::SetReachabilityOverride(engine::NetworkReachability::NotReachable);
    AddController();
    int quits = 0;
    TalGmControllerBase::ApplicationQuit.Add([&] { ++quits; });
    app->StepFrames(3);
    // An old date is planted so that the value read after the shutdown must have been written by
    // the shutdown itself.
    engine::PlayerPrefs::SetString("gmLastActiveAt", "01 January 2000");
    // Moves the clock three days on, so the stored day has to be that of quitting and not that of
    // the start.
    app->GetTestClock()->Advance(3 * 86400.0);
    app->Shutdown();
    EXPECT_EQ(engine::PlayerPrefs::GetString("gmLastActiveAt"),
              crayon::TalGmConfig::DateText(engine::DateTime::UtcNow()));
    EXPECT_EQ(quits, 1);
}

// The service's minimum version against ours, checked once the client is ready.
struct VersionCase {
    const char* name;
    const char* applicationVersion;
    bool updateRequired;
};
// Lets a failing case print its name instead of raw bytes.
void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.name; }

class MinimumVersionTest : public GmTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(MinimumVersionTest, AnUpdateIsRequiredOnlyBelowTheMinimumAndAfterTheAuthorizationFlowStarted) {
    // Set before the controller exists, so the version is in place whenever the check runs.
    crayon::TalGmConfig::SetApplicationVersionForTests(GetParam().applicationVersion);
    StartDevServer([](gmdev::DevServerConfig& c) {
        // Starts from the service's default game settings and changes the minimum version alone,
        // so the rest of the handshake stays as usual.
        nlohmann::json settings = nlohmann::json::parse(gmdev::DevServer::DefaultGameSettingsJson());
        settings["minClientVersion"] = 2.5;
        c.gameSettingsJson = settings.dump();
    });
    AddController();
    // Holds one entry for each notice: the size tells how often it was raised, and the value
    // whether the authorization line was already in the log by then.
    std::vector<bool> authorizationStartedFirst;
    TalGmControllerBase::UpdateRequired.Add(
        [&] { authorizationStartedFirst.push_back(log.Contains("Request Authorization is ONLY avaliable in iOS")); });
    ASSERT_TRUE(StepUntil([] { return TalGm::IsInitialized() && TalGmControllerBase::IsInitialized(); }));
    // The version check comes after readiness, so the notice needs a few more frames to appear.
    app->StepFrames(5);
    EXPECT_TRUE(log.Contains("MinClientVersion: 2.5"));
    EXPECT_TRUE(log.Contains(std::string("ClientVersion: ") + GetParam().applicationVersion));
    if (GetParam().updateRequired) {
        // Exactly one notice, raised after the authorization flow had begun.
        EXPECT_THAT(authorizationStartedFirst, ElementsAre(true));
        EXPECT_TRUE(log.Contains(engine::LogType::Error, "Min Client Version requirement does NOT satisfied!"));
    } else {
        // Covers the equal version too: 2.5 against a minimum of 2.5 asks for no update.
        EXPECT_TRUE(authorizationStartedFirst.empty());
        EXPECT_FALSE(log.Contains("Min Client Version requirement does NOT satisfied!"));
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, MinimumVersionTest,
                         ::testing::Values(VersionCase{"older", "2.4", true}, VersionCase{"equal", "2.5", false},
                                           VersionCase{"newer", "2.6", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Ready offline from the stored settings, the client cannot know the minimum version yet; the
// handshake that succeeds later brings it, and the update is asked for then.
TEST_F(LifecycleNoticeTest, AnOfflineStartLearnsOfARequiredUpdateWhenTheHandshakeSucceeds) {
    crayon::TalGmConfig::SetApplicationVersionForTests("2.4");
    // Settings from an earlier run, even empty ones, are what lets the controller become ready
    // without a connection.
    engine::PlayerPrefs::SetString("settings", "{}");
    engine::DeviceInfo::SetReachabilityOverride(engine::NetworkReachability::NotReachable);
    StartDevServer([](gmdev::DevServerConfig& c) {
        nlohmann::json settings = nlohmann::json::parse(gmdev::DevServer::DefaultGameSettingsJson());
        settings["minClientVersion"] = 2.5;
        c.gameSettingsJson = settings.dump();
    });
    AddController();
    int updates = 0;
    crayon::TalGmControllerBase::UpdateRequired.Add([&] { ++updates; });
    // Waits for the controller alone, because TalGm::IsInitialized cannot turn true while the
    // network is unreachable.
    ASSERT_TRUE(StepUntil([] { return crayon::TalGmControllerBase::IsInitialized(); }));
    app->StepFrames(3);
    // No minimum version is known yet, so staying silent is the right result even for the outdated
    // 2.4.
    EXPECT_EQ(updates, 0);
    EXPECT_TRUE(log.Contains("Talvix GM is not initialized yet!"));

    // The same client recovers without a restart: once the network is back, the handshake is made
    // and its answer carries the minimum of 2.5.
    engine::DeviceInfo::SetReachabilityOverride(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    ASSERT_TRUE(StepUntilStatus(crayon::InitializationStatus::Initialized));
    app->StepFrames(3);
    // Being ready already must neither suppress the late check nor make it raise the notice twice.
    EXPECT_EQ(updates, 1);
    EXPECT_TRUE(log.Contains("Min Client Version requirement does NOT satisfied!"));
}

}  // namespace
}  // namespace gm_test
