// Session reports against the stand-in service over real TLS, with every wait of the client on
// the test clock.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include <nlohmann/json.hpp>

#include "tests/kit/gm/gm_fixture.h"
#include "tests/support/store_probe.h"

namespace gm_test {
namespace {

using crayon::AdFormat;
using crayon::TalGm;
using crayon::TalGmControllerBase;
using crayon::TalGmSessionReporting;
using ::testing::ElementsAre;
using json = nlohmann::json;

// The field holds JSON as text inside the request, so it is parsed here. The list is returned by
// value because the parsed document ends with this call. A document without the list yields null,
// whose size is 0, so the tests check the size before they index.
json Entries(const gmdev::RecordedRequest& request) {
    return json::parse(SentField(request, "sessionData"))["impressionDataList"];
}

// Seconds per entry key over every "updateSessionData" sent: resending an entry counts it once.
std::map<std::string, int> SecondsByKey(const std::vector<gmdev::RecordedRequest>& requests) {
    // Seconds are assigned by key, not added: an entry of 12 s that failed and was sent again
    // still counts as 12, not 24.
    std::map<std::string, int> seconds;
    for (const auto& request : requests)
        for (const json& entry : Entries(request)) seconds[entry["k"].get<std::string>()] = entry["d"].get<int>();
    return seconds;
}
// Sums over distinct keys, so the same play time packed twice under two different keys does show
// up as a larger total.
int TotalSeconds(const std::vector<gmdev::RecordedRequest>& requests) {
    int total = 0;
    for (const auto& [key, d] : SecondsByKey(requests)) total += d;
    return total;
}

class SessionTest : public GmTest {
protected:
    // Looked up on each call instead of being kept, so a test that restarts the client uses
    // whatever object TalGm holds at that moment.
    TalGmSessionReporting& Session() { return TalGm::Reporting->SessionReporting(); }
    // The server is configured before the client gets its controller, so failure rules and
    // settings changed by `adjust` already apply to the handshake and the first report.
    void StartReady(std::function<void(gmdev::DevServerConfig&)> adjust = {}) {
        StartDevServer(std::move(adjust));
        AddController();
        ASSERT_TRUE(StepUntil([] { return TalGm::IsInitialized() && TalGmControllerBase::IsInitialized(); }));
        // Two more frames let the work started by the handshake, the first report included, take
        // its turn before a test begins to measure time or count requests.
        app->StepFrames(2);
    }
    // Steps whole seconds of the test clock.
    void Play(double seconds) { app->StepSeconds(seconds); }
    // Entries packed but not yet accepted by the service. The default makes a store that never
    // held the list read the same as one whose list was emptied.
    std::string Pending() {
        return engine::PlayerPrefs::GetString(TalGmSessionReporting::kSentImpressionDataKey, "{}");
    }
    // Keys the service has accepted but whose confirmation is still open, joined by commas; empty
    // when there are none.
    std::string Unconfirmed() {
        return engine::PlayerPrefs::GetString(TalGmSessionReporting::kUpdatedSessionDataKeysKey);
    }
};

TEST_F(SessionTest, IntervalCutPauseAndFocusLossEachSendOneEntryThatIsConfirmed) {
    StartReady();
    // The report right after the handshake finds nothing to send.
    EXPECT_EQ(CountTo("updateSessionData"), 0u);
    EXPECT_TRUE(Session().IsIntervalRunning());

    // The interval is 30 s. The extra 0.2 s carries the clock past it without adding a whole
    // second, so the entry can be checked for exactly 30.
    Play(30.2);
    // The confirmation is the last request of a round: once it has arrived, the report before it
    // was sent and answered.
    ASSERT_TRUE(StepUntilRequests("updateSessionDataSuccess", 1));
    auto data = RequestsTo("updateSessionData");
    ASSERT_EQ(data.size(), 1u);
    // ElementsAre checks the order of the fields as well as their names, so reordering the form
    // breaks this test.
    EXPECT_THAT(SentFields(data[0]), ElementsAre("clientApiVersion", "secretKey", "gameId", "playerId", "sessionData"));
    EXPECT_EQ(SentField(data[0], "playerId"), std::to_string(TalGm::PlayerId));
    json entries = Entries(data[0]);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]["d"], 30);
    // No ad was saved, and the impressions travel as a string that itself contains JSON, hence the
    // text "{}" and not an empty object.
    EXPECT_EQ(entries[0]["i"], "{}");
    // Members in declaration order, compact.
    EXPECT_EQ(SentField(data[0], "sessionData").rfind("{\"impressionDataList\":[{\"k\":\"", 0), 0u);
    // A key is the player id, an underscore and Unix seconds: "42_1700000000" splits into 42 and
    // 1700000000. Two entries packed within the same second would therefore get the same key.
    const std::string key = entries[0]["k"];
    const int64_t keySeconds = std::stoll(key.substr(key.find('_') + 1));
    EXPECT_EQ(key.substr(0, key.find('_')), std::to_string(TalGm::PlayerId));
    // Ticks are counted from an earlier origin than Unix time, so the epoch is subtracted before
    // the division into seconds. The tolerance of 5 s covers the time between packing the entry
    // and this reading.
    const int64_t serverSeconds = (TalGm::ServerTimeNow().Ticks() - engine::kUnixEpochTicks) / engine::kTicksPerSecond;
    EXPECT_NEAR(static_cast<double>(keySeconds), static_cast<double>(serverSeconds), 5.0);

    auto confirm = RequestsTo("updateSessionDataSuccess");
    EXPECT_THAT(SentFields(confirm[0]), ElementsAre("clientApiVersion", "secretKey", "gameId", "keys"));
    EXPECT_EQ(SentField(confirm[0], "keys"), key);
    EXPECT_EQ(Pending(), "{}");
    EXPECT_EQ(Unconfirmed(), "");
    EXPECT_TRUE(Session().IsIntervalRunning());

    // A pause cuts the running time; the focus loss that follows reports nothing more.
    Play(5);
    // The 5 s are checked to within one second, because frames stepped while waiting for the first
    // round also run on the stopwatch.
    app->SendPause(true);
    app->SendFocus(false);
    ASSERT_TRUE(StepUntilRequests("updateSessionDataSuccess", 2));
    data = RequestsTo("updateSessionData");
    ASSERT_EQ(data.size(), 2u);
    EXPECT_NEAR(Entries(data[1])[0]["d"].get<int>(), 5, 1);
    // Background time is not counted: the stopwatch restarts at resume.
    Play(20);
    // The two notices come back in the opposite order to the one in which they left; the stopwatch
    // has to be running once both have arrived.
    app->SendFocus(true);
    app->SendPause(false);
    EXPECT_TRUE(Session().IsStopwatchRunning());
    Play(3);
    app->SendFocus(false);
    ASSERT_TRUE(StepUntilRequests("updateSessionDataSuccess", 3));
    // Had the 20 s in the background been counted, this entry would hold about 23 s.
    EXPECT_NEAR(Entries(RequestsTo("updateSessionData")[2])[0]["d"].get<int>(), 3, 1);
    EXPECT_EQ(CountTo("updateSessionData"), 3u);
}

// 10 s of play, then 61 s without focus: the focus loss reports the 10 s, and the interval cuts
// that follow neither report them again nor start counting the unfocused time.
TEST_F(SessionTest, UnfocusedTimeIsNeitherReportedAgainNorCountedByTheInterval) {
    StartReady();
    Play(10);
    app->SendFocus(false);
    ASSERT_TRUE(StepUntilRequests("updateSessionDataSuccess", 1));
    // Long enough for two 30 s interval cuts to fall into the unfocused stretch.
    Play(61);
    // Waits until no request is open, so an unwanted report started by a cut would already be
    // among the recorded ones when they are summed.
    ASSERT_TRUE(StepUntil([] { return engine::HttpClient::Shared().PendingCount() == 0; }));
    EXPECT_NEAR(TotalSeconds(RequestsTo("updateSessionData")), 10, 1);
    EXPECT_FALSE(Session().IsStopwatchRunning());
    // The counter is checked next to the requests because unfocused time could also be stored
    // quietly and go out with a later report.
    EXPECT_EQ(engine::PlayerPrefs::GetInt(TalGmSessionReporting::kSessionDurationKey), 0);

    // Back in focus the count goes on from zero.
    app->SendFocus(true);
    Play(5);
    app->SendFocus(false);
    ASSERT_TRUE(StepUntilRequests("updateSessionDataSuccess", 2));
    // The total covers both reports of the test, 10 s and 5 s, so repeated or background seconds
    // would push it past 15.
    EXPECT_NEAR(TotalSeconds(RequestsTo("updateSessionData")), 15, 1);
}

TEST_F(SessionTest, QuitCutsTheRunningTimeAndTheNextLaunchReportsIt) {
    StartReady();
    Play(12);
    RestartClient();  // the quit notice arrives while the stopwatch runs
    // Quitting only stores the seconds; nothing is sent until another launch has completed its
    // handshake.
    EXPECT_NEAR(engine::PlayerPrefs::GetInt(TalGmSessionReporting::kSessionDurationKey), 12, 1);
    AddController();
    ASSERT_TRUE(StepUntilRequests("updateSessionDataSuccess", 1));
    // The second launch does not play on purpose, so these seconds come from the stored counter,
    // which is back at 0 once they are packed into an entry.
    EXPECT_NEAR(TotalSeconds(RequestsTo("updateSessionData")), 12, 1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(TalGmSessionReporting::kSessionDurationKey), 0);
}

// The store as a kill would leave it after every transaction of one report: the time is never
// both in an entry and still in the play-time counter, and an entry's key is never in neither
// the pending list nor the accepted keys before its confirmation.
TEST_F(SessionTest, AKillAtAnyCommitNeitherDoublesTimeNorLosesAConfirmation) {
    StartReady();
    struct Snapshot {
        json pending;
        std::string keys;
        int duration;
    };
    std::vector<Snapshot> snapshots;
    // Each commit is looked at through a separate reader of the store file and not through
    // PlayerPrefs, so a snapshot holds what is on disk and no value that is still only in memory.
    engine::PlayerPrefs::SetCommitHookForTests([&] {
        testing_support::StoreReader disk(StoreFile());
        json pending = json::parse(disk.Text(TalGmSessionReporting::kSentImpressionDataKey, "{}"));
        // An emptied store reads "{}", which has no list; the default array lets the loops below
        // treat it as no entries.
        snapshots.push_back({pending.value("impressionDataList", json::array()),
                             disk.Text(TalGmSessionReporting::kUpdatedSessionDataKeysKey, ""),
                             std::stoi(disk.Text(TalGmSessionReporting::kSessionDurationKey, "0"))});
    });
    Play(12);
    app->SendPause(true);
    ASSERT_TRUE(StepUntilRequests("updateSessionDataSuccess", 1));
    // Waiting for the accepted keys to be cleared brings the last commit of the round into the
    // snapshots.
    ASSERT_TRUE(StepUntil([&] { return Unconfirmed().empty(); }));
    // The hook refers to locals of this test, so it is removed before they go out of scope and
    // before the snapshots are indexed.
    engine::PlayerPrefs::SetCommitHookForTests({});

    const std::string key = Entries(RequestsTo("updateSessionData")[0])[0]["k"];
    auto inPending = [&](const Snapshot& s) {
        for (const json& e : s.pending)
            if (e["k"] == key) return true;
        return false;
    };
    // `packed` is the first commit with the key in the pending list, and the snapshot count means
    // not found yet; `lastAccepted` is the last one with it among the accepted keys. With the key
    // pending in commits 2 and 3 and accepted in 3 and 4, commits 2 to 4 are checked.
    size_t packed = snapshots.size(), lastAccepted = 0;
    for (size_t i = 0; i < snapshots.size(); ++i) {
        int pendingSeconds = 0;
        for (const json& e : snapshots[i].pending) pendingSeconds += e["d"].get<int>();
        // 12 s were played and one more is allowed for frames. Time held in an entry and in the
        // counter at once would give about 24.
        EXPECT_LE(pendingSeconds + snapshots[i].duration, 13) << "commit " << i;
        if (inPending(snapshots[i]) && packed == snapshots.size()) packed = i;
        if (snapshots[i].keys.find(key) != std::string::npos) lastAccepted = i;
    }
    // This also fails when the key was never seen pending, since `packed` is then the snapshot
    // count and larger than any index; the loop below cannot pass by checking nothing.
    ASSERT_LT(packed, lastAccepted);
    for (size_t i = packed; i <= lastAccepted; ++i)
        EXPECT_TRUE(inPending(snapshots[i]) || snapshots[i].keys.find(key) != std::string::npos) << "commit " << i;
}

TEST_F(SessionTest, ImpressionsLeftByAnEarlierLaunchAreAddedTo) {
    StartReady();
    // Saved without any play time or report afterwards, so the impression is still in the raw list
    // when the client restarts.
    Session().SaveAdWatched(crayon::ImpressionData{"first", "banner", 2, 0.5f});
    RestartClient();

    // The next launch records impressions before its handshake packs anything.
    engine::DeviceInfo::SetReachabilityOverride(engine::NetworkReachability::NotReachable);
    AddController();
    // Only the controller is awaited, unlike in StartReady: without a network the handshake does
    // not complete, and that keeps the raw list from being packed too early.
    ASSERT_TRUE(StepUntil([] { return TalGmControllerBase::IsInitialized(); }));
    Session().SaveAdWatched(crayon::ImpressionData{"second", "video", 1, 0.25f});
    Session().SaveAdWatched(crayon::ImpressionData{"first", "banner", 1, 0.5f});
    // "first" had 2 views from the earlier launch and gets 1 more, giving 3, while its value goes
    // from 0.5 to 1. It keeps its place ahead of "second". The whole text is compared, so member
    // order and number format are fixed as well.
    EXPECT_EQ(
        engine::PlayerPrefs::GetString(TalGmSessionReporting::kRawImpressionDataKey),
        R"({"impressionDataList":[{"n":"first","f":"banner","c":3,"r":1},{"n":"second","f":"video","c":1,"r":0.25}]})");

    // With the network back the handshake can go out, and the report that follows it packs the
    // list.
    engine::DeviceInfo::SetReachabilityOverride(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    ASSERT_TRUE(StepUntilRequests("updateSessionDataSuccess", 1));
    // Two levels of text: the entry comes from the parsed request field, and its "i" member is a
    // string that has to be parsed once more.
    json impressions =
        json::parse(Entries(RequestsTo("updateSessionData")[0])[0]["i"].get<std::string>())["impressionDataList"];
    ASSERT_EQ(impressions.size(), 2u);
    EXPECT_EQ(impressions[0]["n"], "first");
    EXPECT_EQ(impressions[0]["c"], 3);
    EXPECT_EQ(impressions[1]["n"], "second");
}

// A store whose writes fail (a full disk): the play time stays in memory, is reported, and
// the state reaches the file once writes work again.
TEST_F(SessionTest, PlayTimeOnAStoreWhoseWritesFailIsStillReported) {
    StartReady();
    {
        // The lock lasts until the end of this block, so the whole round of report, answer and
        // confirmation runs while writes to the file fail.
        testing_support::StoreWriteLock fullDisk(StoreFile());
        Play(12);
        app->SendPause(true);
        ASSERT_TRUE(StepUntilRequests("updateSessionDataSuccess", 1, 20));
        ASSERT_TRUE(StepUntil([&] { return Unconfirmed().empty(); }, 20));
    }
    // This error would mean the report found less than a second to send, that is, the play time
    // was lost with the failed write.
    EXPECT_FALSE(log.Contains("Duration can NOT be lower than 1!"));
    EXPECT_NEAR(TotalSeconds(RequestsTo("updateSessionData")), 12, 1);
    // The lock is gone by now, so an explicit save has to bring the values held in memory to the
    // file, which is then read directly.
    EXPECT_TRUE(engine::PlayerPrefs::Save());
    testing_support::StoreReader disk(StoreFile());
    // The defaults accept an entry that is absent as well as one that was emptied; what must not
    // be left is an old pending entry, key or duration.
    EXPECT_EQ(disk.Text(TalGmSessionReporting::kSentImpressionDataKey, "{}"), "{}");
    EXPECT_EQ(disk.Text(TalGmSessionReporting::kUpdatedSessionDataKeysKey, ""), "");
    EXPECT_EQ(disk.Text(TalGmSessionReporting::kSessionDurationKey, "0"), "0");
}

TEST_F(SessionTest, PauseRightAfterAReportHasNothingToSend) {
    StartReady();
    app->SendPause(true);
    // Less than a whole second has run since the handshake, so the pause has nothing to report.
    // The extra frames give a wrongly started request time to appear.
    app->StepFrames(5);
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "Duration can NOT be lower than 1!"));
    EXPECT_EQ(CountTo("updateSessionData"), 0u);
}

// One way for a report to fail: `name` becomes part of the test's name, `rule` is handed to the
// server, and `logged` is text the client's error must contain.
struct FailureCase {
    const char* name;
    gmdev::FailureRule rule;
    const char* logged;
};
// GoogleTest finds this overload through the argument's namespace and prints the case name instead
// of the bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class SessionFailureTest : public SessionTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SessionFailureTest, FailedEntryStaysStoredAndIsRetriedTenSecondsLater) {
    // Shortened from the 10 seconds of both session requests, so the real network wait stays brief.
    EXPECT_EQ(TalGmSessionReporting::RequestTimeoutSeconds, 10);
    // The setting is static and outlives a test, so it has to be back at 10 before the next case
    // in the same process, or the check above fails.
    TalGmSessionReporting::RequestTimeoutSeconds = 1;
    StartReady([](gmdev::DevServerConfig& c) { c.failures.push_back(GetParam().rule); });
    Play(12);
    app->SendPause(true);
    ASSERT_TRUE(StepUntilRequests("updateSessionData", 1));
    app->StepFrames(2);
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "ReportSessionForNewMarketing FAILED!\nresponseCode: "));
    EXPECT_TRUE(log.Contains(GetParam().logged)) << GetParam().name;
    const std::string key = Entries(RequestsTo("updateSessionData")[0])[0]["k"];
    // A failed entry stays in the pending list, which is what the retry, and after a restart the
    // next launch, sends again.
    EXPECT_NE(Pending().find(key), std::string::npos);
    // While a retry is waiting the interval is stopped; it runs again only after the retry has
    // succeeded, as checked at the end.
    EXPECT_FALSE(Session().IsIntervalRunning());
    EXPECT_TRUE(crayon::CoroutineController::IsCoroutineRunning(TalGmSessionReporting::kRetrySessionDataKey));

    // The two steps enclose the 10 s delay: nothing may go out by 9.5 s, and by 10.2 s the retry
    // must have started.
    app->StepSeconds(9.5);
    EXPECT_EQ(CountTo("updateSessionData"), 1u);
    app->StepSeconds(0.7);
    ASSERT_TRUE(StepUntilRequests("updateSessionDataSuccess", 1));
    auto data = RequestsTo("updateSessionData");
    ASSERT_EQ(data.size(), 2u);
    // The same entry, unchanged.
    EXPECT_EQ(Entries(data[1]), Entries(data[0]));
    EXPECT_EQ(SentField(RequestsTo("updateSessionDataSuccess")[0], "keys"), key);
    EXPECT_EQ(Pending(), "{}");
    EXPECT_TRUE(Session().IsIntervalRunning());
}

// A status failure logs the code the server sent. A dropped connection and a timeout bring no HTTP
// answer, so both are logged with code 0. Each rule applies to one request, which lets the retry
// through. The last argument turns `name` into the test suffix, so it may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SessionFailureTest,
    ::testing::Values(
        FailureCase{"status", {"updateSessionData", gmdev::FailureMode::Status, 503, 1}, "responseCode: 503"},
        FailureCase{"drop", {"updateSessionData", gmdev::FailureMode::Drop, 0, 1}, "responseCode: 0"},
        FailureCase{"timeout", {"updateSessionData", gmdev::FailureMode::Delay, 2500, 1}, "responseCode: 0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SessionTest, FailedConfirmationIsRetriedAndKeysStayStored) {
    StartReady([](gmdev::DevServerConfig& c) {
        c.failures.push_back({"updateSessionDataSuccess", gmdev::FailureMode::Status, 500, 1});
    });
    Play(4);
    app->SendPause(true);
    ASSERT_TRUE(StepUntilRequests("updateSessionDataSuccess", 1));
    app->StepFrames(2);
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "NotifyServer FAILED!\nresponseCode: 500"));
    const std::string key = Entries(RequestsTo("updateSessionData")[0])[0]["k"];
    // The report itself was accepted, so its key has moved to the accepted list and has to stay
    // there until a confirmation succeeds.
    EXPECT_EQ(Unconfirmed(), key);
    // Confirmations have a retry routine under a key of their own, apart from the one that resends
    // entries.
    EXPECT_TRUE(crayon::CoroutineController::IsCoroutineRunning(TalGmSessionReporting::kRetrySessionSuccessKey));
    // Encloses the 10 s delay as for a failed report: none at 9.5 s, sent by 10.2 s.
    app->StepSeconds(9.5);
    EXPECT_EQ(CountTo("updateSessionDataSuccess"), 1u);
    app->StepSeconds(0.7);
    ASSERT_TRUE(StepUntilRequests("updateSessionDataSuccess", 2));
    app->StepFrames(2);
    EXPECT_EQ(SentField(RequestsTo("updateSessionDataSuccess")[1], "keys"), key);
    EXPECT_EQ(Unconfirmed(), "");
}

TEST_F(SessionTest, PendingEntrySurvivesARestartAndIsResentWithTheOfflineTime) {
    StartReady([](gmdev::DevServerConfig& c) {
        c.failures.push_back({"updateSessionData", gmdev::FailureMode::Status, 500, 1});
    });
    Play(6);
    app->SendPause(true);
    ASSERT_TRUE(StepUntilRequests("updateSessionData", 1));
    app->StepFrames(2);
    // Kept as a copy to compare with what the next launch sends, since a resent entry must keep
    // its key, seconds and impressions.
    const json first = Entries(RequestsTo("updateSessionData")[0]);
    ASSERT_EQ(first.size(), 1u);

    // The next launch plays a while before its handshake goes out: that time is stored too.
    RestartClient();
    // Written between the restart and the new controller, so it replaces whatever the quit stored
    // and is in place before the handshake packs anything.
    engine::PlayerPrefs::SetInt(TalGmSessionReporting::kSessionDurationKey, 7);
    AddController();
    ASSERT_TRUE(StepUntilRequests("updateSessionDataSuccess", 1));
    auto data = RequestsTo("updateSessionData");
    // The server's record spans both launches: the failed report of the first and the one of the
    // second.
    ASSERT_EQ(data.size(), 2u);
    json entries = Entries(data[1]);
    // New time gets an entry of its own and is not merged into the old one. The 6 s and 7 s stay
    // apart because the service may already know the first key.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0], first[0]);
    EXPECT_EQ(entries[1]["d"], 7);
    // One confirmation covers the whole request, with the keys joined by commas in the order of
    // the entries.
    EXPECT_EQ(SentField(RequestsTo("updateSessionDataSuccess")[0], "keys"),
              entries[0]["k"].get<std::string>() + "," + entries[1]["k"].get<std::string>());
    app->StepFrames(2);
    EXPECT_EQ(Pending(), "{}");
}

TEST_F(SessionTest, ImpressionsAggregateByNetworkAndFormatAndTravelWithTheEntry) {
    StartReady();
    Session().SaveAdWatched(crayon::ImpressionData{"net", "banner", 1, 0.5f});
    // Same network and format as the call before, so both end in one entry: 1 + 2 views and 0.5 +
    // 0.25 = 0.75. These fractions are exact in binary, which allows the text comparison below.
    Session().SaveAdWatched(crayon::ImpressionData{"net", "banner", 2, 0.25f});
    Session().SaveAdWatched(AdFormat::RewardedVideo);
    Session().SaveAdWatched(AdFormat::Native);
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "Enter a valid AdFormat! Current AdFormat: Native"));
    // The rewarded counter is kept beside the impression list; the refused Native format does not
    // raise it.
    EXPECT_EQ(Session().RewardedWatched(), 1);
    EXPECT_EQ(engine::PlayerPrefs::GetString(TalGmSessionReporting::kRawImpressionDataKey),
              R"({"impressionDataList":[{"n":"net","f":"banner","c":3,"r":0.75},{"n":"NaN","f":"","c":1,"r":0}]})");

    // A timed report with no play time sends nothing, even with impressions waiting.
    app->SendPause(true);
    app->StepFrames(3);
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "Duration can NOT be lower than 1!"));
    EXPECT_EQ(CountTo("updateSessionData"), 0u);
    app->SendPause(false);
    Play(30.2);
    ASSERT_TRUE(StepUntilRequests("updateSessionDataSuccess", 1));
    json entry = Entries(RequestsTo("updateSessionData")[0])[0];
    EXPECT_EQ(entry["d"], 30);
    // The views saved before the refused report are still complete here, so refusing a report must
    // not drop the raw list.
    EXPECT_EQ(json::parse(entry["i"].get<std::string>())["impressionDataList"][0]["c"], 3);
    // Packing moves the impressions into the entry and empties the raw list, so the next entry
    // does not carry them again.
    EXPECT_EQ(engine::PlayerPrefs::GetString(TalGmSessionReporting::kRawImpressionDataKey), "{}");
}

TEST_F(SessionTest, AReportWhileAnotherIsInFlightIsRefusedAndItsTimeGoesOutWithTheNextOne) {
    StartReady([](gmdev::DevServerConfig& c) {
        c.failures.push_back({"updateSessionData", gmdev::FailureMode::Hold, 0, 1});
    });
    Play(30.2);  // the interval's report goes out; its answer is held back
    ASSERT_TRUE(StepUntil([&] { return CountTo("updateSessionData") == 1; }));
    // The rest of the test depends on this state: the pause below has to meet a report that is
    // still open.
    ASSERT_TRUE(Session().IsReportInProgress());

    Play(3);
    app->SendPause(true);
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "Task Is Already Running!"));
    // Three seconds and the frames spent waiting for the request to arrive.
    const int kept = engine::PlayerPrefs::GetInt(TalGmSessionReporting::kSessionDurationKey);
    EXPECT_GE(kept, 3);
    EXPECT_LE(kept, 4);
    app->StepSeconds(1);
    EXPECT_EQ(CountTo("updateSessionData"), 1u);
    devServer->ReleaseHeld();
    ASSERT_TRUE(StepUntilRequests("updateSessionDataSuccess", 1));
    // The answer to the open report does not start another one for the kept seconds; they wait for
    // the next cut.
    EXPECT_EQ(CountTo("updateSessionData"), 1u);
    EXPECT_EQ(Entries(RequestsTo("updateSessionData")[0])[0]["d"], 30);

    // The kept seconds travel with the next report's own.
    app->SendPause(false);
    Play(2);
    app->SendPause(true);
    ASSERT_TRUE(StepUntilRequests("updateSessionDataSuccess", 2));
    json entries = Entries(RequestsTo("updateSessionData")[1]);
    ASSERT_EQ(entries.size(), 1u);
    // One entry holds both parts: with 3 s kept, the 2 s played after the resume make 5.
    EXPECT_EQ(entries[0]["d"], kept + 2);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(TalGmSessionReporting::kSessionDurationKey), 0);
}

TEST_F(SessionTest, AConfirmationRemovesOnlyTheKeysItCarried) {
    StartReady([](gmdev::DevServerConfig& c) {
        c.failures.push_back({"updateSessionDataSuccess", gmdev::FailureMode::Hold, 0, 1});
    });
    Play(4);
    app->SendPause(true);
    // From here the first confirmation stays unanswered, so its key is still stored when the
    // second report is accepted.
    ASSERT_TRUE(StepUntil([&] { return CountTo("updateSessionDataSuccess") == 1; }));
    const std::string first = Entries(RequestsTo("updateSessionData")[0])[0]["k"];

    // A second report is accepted while the first confirmation waits for its answer; its own
    // confirmation cannot start beside the running one.
    app->SendPause(false);
    app->StepSeconds(1.1);  // a second of service time later, so the entry has a key of its own
    app->SendPause(true);
    // The comma shows that the second key has joined the first in the store, which happens only
    // after the second report was accepted.
    ASSERT_TRUE(
        StepUntil([&] { return CountTo("updateSessionData") == 2 && Unconfirmed().find(',') != std::string::npos; }));
    const std::string second = Entries(RequestsTo("updateSessionData")[1])[0]["k"];
    ASSERT_NE(first, second);
    EXPECT_EQ(Unconfirmed(), first + "," + second);
    app->StepFrames(5);
    EXPECT_EQ(CountTo("updateSessionDataSuccess"), 1u);

    devServer->ReleaseHeld();
    // Waits for any change, not for the expected value, so a wrong removal such as clearing the
    // whole list is reported by the comparison below and not as a timeout.
    ASSERT_TRUE(StepUntil([&] { return Unconfirmed() != first + "," + second; }));
    EXPECT_EQ(SentField(RequestsTo("updateSessionDataSuccess")[0], "keys"), first);
    // Keys are removed by name: "a,b" after a confirmation of "a" leaves "b". Clearing the store
    // here would lose a key that was accepted but never confirmed.
    EXPECT_EQ(Unconfirmed(), second);

    // The next accepted report confirms the kept key together with its own.
    app->SendPause(false);
    Play(2);
    app->SendPause(true);
    ASSERT_TRUE(StepUntilRequests("updateSessionDataSuccess", 2));
    app->StepFrames(2);
    const std::string third = Entries(RequestsTo("updateSessionData")[2])[0]["k"];
    EXPECT_EQ(SentField(RequestsTo("updateSessionDataSuccess")[1], "keys"), second + "," + third);
    EXPECT_EQ(Unconfirmed(), "");
}

TEST_F(SessionTest, LegacyModeSendsOneUpdateSessionWithTheCounters) {
    StartReady([](gmdev::DevServerConfig& c) {
        // Starts from the complete default settings and changes a single switch, so all other
        // remote values stay as in the other tests.
        json settings = json::parse(gmdev::DevServer::DefaultGameSettingsJson());
        settings["legacyMarketingEnabled"] = true;
        c.gameSettingsJson = settings.dump();
    });
    // Legacy mode has no timed reports; the cut below comes from the pause alone.
    EXPECT_FALSE(Session().IsIntervalRunning());
    Session().SaveAdWatched(AdFormat::Banner);
    Session().SaveAdWatched(AdFormat::Interstitial);
    Session().SaveAdWatched(AdFormat::Interstitial);
    Play(8);
    app->SendPause(true);
    ASSERT_TRUE(StepUntilRequests("updateSession", 1));
    auto sent = RequestsTo("updateSession")[0];
    // The ad views travel as three plain counters in place of an impression list, and there is no
    // key and no confirmation round.
    EXPECT_THAT(SentFields(sent), ElementsAre("clientApiVersion", "secretKey", "gameId", "playerId", "duration",
                                              "rewardedWatched", "interstitialWatched", "bannerWatched"));
    EXPECT_NEAR(std::stoi(SentField(sent, "duration")), 8, 1);
    EXPECT_EQ(SentField(sent, "rewardedWatched"), "0");
    EXPECT_EQ(SentField(sent, "interstitialWatched"), "2");
    EXPECT_EQ(SentField(sent, "bannerWatched"), "1");
    EXPECT_EQ(sent.status, 200);
    // A successful report resets the counters and the stored duration, so the next one starts from
    // zero.
    EXPECT_EQ(Session().BannerWatched(), 0);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(TalGmSessionReporting::kSessionDurationKey), 0);
    EXPECT_EQ(CountTo("updateSessionData"), 0u);
}

}  // namespace
}  // namespace gm_test
