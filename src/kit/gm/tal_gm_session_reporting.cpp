/*
 * Measures play time and collects ad impressions, then delivers both to the service so that a
 * killed process neither loses nor repeats stored data. A pause, focus loss or interval tick adds
 * the stopwatch's time to a stored total. A report packs that total and the stored impressions
 * into a keyed entry of a pending list and posts the whole list. After a 200 the entries leave the
 * list, and their keys move to a second stored list until NotifyServer has confirmed them. With
 * legacy marketing on, one plain request with the duration and three ad counters replaces all
 * this.
 */
#include "src/kit/gm/tal_gm_session_reporting.h"

#include <algorithm>

#include "engine/assets/json_utility.h"
#include "engine/platform/http_client.h"
#include "engine/platform/player_prefs.h"
#include "src/kit/gm/tal_gm.h"
#include "src/kit/gm/tal_gm_controller_base.h"
#include "src/kit/gm/tal_gm_helper.h"
#include "src/kit/gm/tal_gm_text.h"
#include "src/kit/utils/coroutine/coroutine_controller.h"

namespace crayon {

namespace {
// Equals the two names given to Named in IntervalRoutine, joined together. The running check and
// the stop look the routine up by this key, so a rename has to change both places.
constexpr const char* kIntervalRoutineKey = "TalGmSessionReportingIntervalRoutine";

TalGmSessionReporting* Lock(const std::weak_ptr<TalGmSessionReporting*>& self) {
    std::shared_ptr<TalGmSessionReporting*> strong = self.lock();
    return strong ? *strong : nullptr;
}

// An empty list gives an empty string, which NotifyServer takes to mean that no keys are waiting.
// Keys are built from numbers and an underscore, so they cannot contain the comma.
std::string Join(const std::vector<std::string>& keys) {
    std::string out;
    for (size_t i = 0; i < keys.size(); ++i) {
        if (i) out += ",";
        out += keys[i];
    }
    return out;
}

// Keeps empty parts: "a,b" gives "a" and "b", "a," gives "a" and "", and an empty text gives one
// empty part rather than none. Callers have to drop the empty parts themselves.
std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        parts.push_back(text.substr(start, comma - start));
        // When no comma is left, comma equals the text's size, so start becomes size + 1 and ends
        // the loop.
        start = comma + 1;
    }
    return parts;
}

std::string FailureText(const char* what, const engine::HttpRequest& request) {
    return std::string(what) + " FAILED!\nresponseCode: " + std::to_string(request.StatusCode()) +
           "\nerror: " + request.Error() + "\ntext: " + TalGmHelper::Excerpt(request.Body());
}

int RoundedSeconds(const engine::Stopwatch& stopwatch) { return TalGmText::RoundToEven(stopwatch.ElapsedSeconds()); }
}  // namespace

const char* AdFormatName(AdFormat format) {
    switch (format) {
        case AdFormat::None: return "None";
        case AdFormat::Banner: return "Banner";
        case AdFormat::Interstitial: return "Interstitial";
        case AdFormat::RewardedVideo: return "RewardedVideo";
        case AdFormat::Native: return "Native";
    }
    // Reached only by a value outside the listed enumerators, such as one cast from an integer.
    return "Unknown";
}

TalGmSessionReporting::TalGmSessionReporting() : _self(std::make_shared<TalGmSessionReporting*>(this)) {
    // Impressions an earlier launch recorded but never packed go on from where they were, so the
    // first impression of this launch adds to them instead of replacing them.
    const ImpressionDataContainer stored = engine::JsonUtility::FromJson<ImpressionDataContainer>(
        engine::PlayerPrefs::GetString(kRawImpressionDataKey, "{}"));
    for (const ImpressionData& impression : stored.impressionDataList) AddImpression(impression);

    // Tracking authorization (and its native dialog) exists only on iOS; nothing to listen to here.
    std::weak_ptr<TalGmSessionReporting*> self = _self;
    // The time since the last cut would be lost with the process: it goes into the stored play
    // time, which the next launch reports.
    _quitToken = TalGmControllerBase::ApplicationQuit.Add([self] {
        TalGmSessionReporting* reporting = Lock(self);
        // A stopped stopwatch holds time that TimerStep has already added to the stored total, so
        // a quit after a pause must not add it again.
        if (!reporting || !reporting->_stopwatch.IsRunning()) return;
        reporting->_stopwatch.Stop();
        const int elapsed = RoundedSeconds(reporting->_stopwatch);
        engine::PlayerPrefs::SetInt(kSessionDurationKey, engine::PlayerPrefs::GetInt(kSessionDurationKey, 0) + elapsed);
    });
    TalGmControllerBase::DoAfterInitialized([self] {
        TalGmSessionReporting* reporting = Lock(self);
        if (!reporting) return;
        // The pause and focus handlers are added only now, together with the stopwatch's start, so
        // play time counts from the controller's initialization and not from construction.
        reporting->_pauseToken = TalGmControllerBase::PauseStateChanged.Add([self](bool paused) {
            if (TalGmSessionReporting* r = Lock(self)) r->TimerStep(paused);
        });
        reporting->_focusToken = TalGmControllerBase::FocusStateChanged.Add([self](bool focused) {
            // The flag is inverted because gaining focus means run and losing it means stop, the
            // opposite sense of the pause event.
            if (TalGmSessionReporting* r = Lock(self)) r->TimerStep(!focused);
        });
        reporting->_stopwatch.Start();
    });
    TalGm::DoAfterInitialized([self] {
        TalGmSessionReporting* reporting = Lock(self);
        if (!reporting || TalGm::GameSettings.LegacyMarketingEnabled()) return;
        // Sends what an earlier launch left behind: time saved at quit, unpacked impressions and
        // unanswered entries. Passing false adds no time and lets the report go on when the stored
        // total is 0.
        reporting->ReportSession(0, false);
        // Has to follow the report, which stops the interval on its way. Starting it here keeps
        // ticks coming even when there was nothing to send.
        reporting->StartInterval();
    });
}

TalGmSessionReporting::~TalGmSessionReporting() {
    TalGmControllerBase::ApplicationQuit.Remove(_quitToken);
    TalGmControllerBase::PauseStateChanged.Remove(_pauseToken);
    TalGmControllerBase::FocusStateChanged.Remove(_focusToken);
    // The interval is stopped by key. Delayed retries are not cancelled here; they find the weak
    // pointer expired and do nothing.
    StopInterval();
}

// ---- Ad impressions --------------------------------------------------------------------------

void TalGmSessionReporting::SaveAdWatched(const ImpressionData& impression) {
    AddImpression(impression);
    StoreRawImpressions();
}

void TalGmSessionReporting::AddImpression(const ImpressionData& impression) {
    // Impressions are summed per network and format. Two with the same pair, with counts 1 and 1
    // and revenues 0.25 and 0.5, become one entry with count 2 and revenue 0.75; its other content
    // stays as the first one brought it.
    const std::string key = impression.AdNetwork + "_" + impression.AdUnitFormat;
    if (ImpressionData* existing = _impressions.Find(key)) {
        existing->WatchCount += impression.WatchCount;
        existing->AdRevenue += impression.AdRevenue;
    } else {
        _impressions.Add(key, impression);
    }
}

void TalGmSessionReporting::SaveAdWatched(AdFormat adFormat) {
    switch (adFormat) {
        case AdFormat::Banner: ++_banner; break;
        case AdFormat::RewardedVideo: ++_rewarded; break;
        case AdFormat::Interstitial: ++_interstitial; break;
        // None, Native and values outside the enumeration leave before anything is counted or
        // stored.
        default: _log.Error(std::string("Enter a valid AdFormat! Current AdFormat: ") + AdFormatName(adFormat)); return;
    }
    // The impression does not carry the format, so calls for all three accepted formats add to one
    // shared entry. The format itself survives only in the counters above, which LegacyReport
    // sends.
    SaveAdWatched(ImpressionData{"NaN", "", 1, 0.f});
    _log.Debug("Ad Watch is count");
}

// Rewrites the whole summary after each impression, so a killed process keeps what was counted and
// the next constructor can load it.
void TalGmSessionReporting::StoreRawImpressions() {
    ImpressionDataContainer container;
    container.impressionDataList = _impressions.Values();
    engine::PlayerPrefs::SetString(kRawImpressionDataKey, engine::JsonUtility::ToJson(container));
}

// Empties the summary in memory at once but only queues the stored changes, so the caller must
// commit the batch. Sharing the batch lets the reset land together with the caller's other writes.
void TalGmSessionReporting::ClearImpressionData(engine::PlayerPrefsBatch& batch) {
    _impressions.Clear();
    // Must be exactly this text: ReportSessionForNewMarketing compares the stored string with it
    // to decide whether there are impressions to pack.
    batch.SetString(kRawImpressionDataKey, "{}");
    batch.SetInt(kSessionDurationKey, 0);
}

// ---- Timing ----------------------------------------------------------------------------------

void TalGmSessionReporting::TimerStep(bool shouldStop) {
    if (shouldStop) {
        if (!_stopwatch.IsRunning()) return;  // a pause followed by a focus loss reports once
        _stopwatch.Stop();
        ReportSession(RoundedSeconds(_stopwatch), true);
    } else if (!_stopwatch.IsRunning()) {
        // Restart and not Start, because the time before the stop has been added to the stored
        // total. After 40 seconds of play and a pause, 40 is stored and the next stretch counts
        // from 0. A focus gain right after a resume finds the stopwatch running and changes
        // nothing.
        _stopwatch.Restart();
    }
}

bool TalGmSessionReporting::IsIntervalRunning() const {
    return CoroutineController::IsCoroutineRunning(kIntervalRoutineKey);
}

void TalGmSessionReporting::StartInterval() {
    // Ends a running interval first, so there is one loop at a time and the next tick comes a full
    // kSendInterval from now.
    StopInterval();
    CoroutineController::StartCoroutine(IntervalRoutine(_self));
}

void TalGmSessionReporting::StopInterval() {
    if (CoroutineController::IsCoroutineRunning(kIntervalRoutineKey))
        CoroutineController::StopCoroutine(kIntervalRoutineKey);
}

engine::Routine TalGmSessionReporting::IntervalRoutine(std::weak_ptr<TalGmSessionReporting*> self) {
    return [](std::weak_ptr<TalGmSessionReporting*> self) -> engine::Routine {
        while (true) {
            co_await engine::WaitForSeconds(kSendInterval);
            TalGmSessionReporting* reporting = Lock(self);
            if (!reporting) co_return;
            // Stopped, the stopwatch holds time that a pause or focus loss has already
            // reported, and restarting it would count the time in the background as play.
            if (!reporting->_stopwatch.IsRunning()) continue;
            reporting->_log.Debug("Interval arrived. Send Session Data!");
            reporting->_stopwatch.Stop();
            const int elapsed = RoundedSeconds(reporting->_stopwatch);
            reporting->ReportSession(elapsed, true);
            // Begins the next stretch at 0, since the elapsed time has just gone into the stored
            // total. Without it, the next tick would find the stopwatch stopped and skip its
            // report.
            reporting->_stopwatch.Restart();
        }
    }(std::move(self))
                                                                 .Named("TalGmSessionReporting", "IntervalRoutine");
}

// ---- Reports ---------------------------------------------------------------------------------

void TalGmSessionReporting::ReportSession(int duration, bool updateDuration) {
    // The time is stored before any check, so a report that ends early loses nothing: with 12
    // stored and a duration of 30, the total is 42 and the next report takes it. With
    // updateDuration false, the duration argument is not used.
    if (updateDuration)
        engine::PlayerPrefs::SetInt(kSessionDurationKey,
                                    engine::PlayerPrefs::GetInt(kSessionDurationKey, 0) + duration);
    if (!TalGm::IsInitialized()) return;
    if (TalGm::GameSettings.LegacyMarketingEnabled()) {
        LegacyReport();
        return;
    }
    // One report at a time, because two at once would post the same pending entries twice. The
    // flag stays set until the answer, and each exit before the post has to clear it, or later
    // reports would all end here.
    if (_inProgress) {
        _log.Error("Task Is Already Running!");
        return;
    }
    _inProgress = true;
    ReportSessionForNewMarketing(updateDuration);
}

void TalGmSessionReporting::ReportSessionForNewMarketing(bool updateDuration) {
    if (!TalGm::IsInitialized()) {
        _log.Error("Talvix GM is NOT initialized yet!");
        _inProgress = false;
        return;
    }
    // Takes the stored total, not the time of the last stretch, so it includes time from a quit or
    // from reports that ended early.
    const int duration = engine::PlayerPrefs::GetInt(kSessionDurationKey, 0);
    // A stretch of 0.4 seconds rounds to 0, and with nothing else stored the report ends here.
    // Impressions and pending entries stay stored for a later report.
    if (updateDuration && duration <= 0) {
        _log.Error("Duration can NOT be lower than 1!");
        _inProgress = false;
        return;
    }
    StopInterval();

    // Without a new entry, this stored text is posted unchanged. Entries from failed or unanswered
    // reports are in it and go out again under their old keys.
    std::string payload = engine::PlayerPrefs::GetString(kSentImpressionDataKey, "{}");
    SentSessionDataContainer pending = engine::JsonUtility::FromJson<SentSessionDataContainer>(payload);
    const std::string raw = engine::PlayerPrefs::GetString(kRawImpressionDataKey, "{}");
    if (duration > 0 || raw != "{}") {
        // Turns the server time's ticks into whole seconds since the Unix epoch; the integer
        // division drops the fraction. Player 42 at second 1700000000 gets the key
        // "42_1700000000".
        const int64_t seconds = (TalGm::ServerTimeNow().Ticks() - engine::kUnixEpochTicks) / engine::kTicksPerSecond;
        pending.SentImpressionDataList.push_back(
            SentSessionData{std::to_string(TalGm::PlayerId) + "_" + std::to_string(seconds), duration, raw});
        _log.Debug("NewSessionData: Duration: " + std::to_string(duration) + ", ImpressionData: " + raw + " ");
        payload = engine::JsonUtility::ToJson(pending);
        // The entry and the emptied counters together: a kill between them would report the
        // same time and impressions twice.
        engine::PlayerPrefsBatch batch;
        batch.SetString(kSentImpressionDataKey, payload);
        ClearImpressionData(batch);
        engine::PlayerPrefs::Commit(batch);
    }

    // Records which entries this request carries, older ones included, so the answer removes just
    // these.
    std::vector<std::string> sentKeys;
    for (const SentSessionData& entry : pending.SentImpressionDataList) sentKeys.push_back(entry.Key);
    // Nothing new was packed and nothing was pending, so there is no request whose answer would
    // clear the flag; it is cleared here.
    if (sentKeys.empty()) {
        _inProgress = false;
        return;
    }

    _log.Debug("Sending Session Data:\n" + payload);
    engine::HttpForm form = TalGm::CreateRequest();
    form.AddField("playerId", std::to_string(TalGm::PlayerId));
    form.AddField("sessionData", payload);
    std::weak_ptr<TalGmSessionReporting*> self = _self;
    TalGm::PostRequest("updateSessionData", form, RequestTimeoutSeconds,
                       [self, sentKeys, duration](const engine::HttpRequest& request) {
                           if (TalGmSessionReporting* reporting = Lock(self))
                               reporting->OnSessionDataAnswer(request, sentKeys, duration);
                       });
}

void TalGmSessionReporting::OnSessionDataAnswer(const engine::HttpRequest& request,
                                                const std::vector<std::string>& sentKeys, int duration) {
    // Cleared before the status is looked at, so the retry as well as the next regular report can
    // pass the check in ReportSession.
    _inProgress = false;
    if (request.StatusCode() != 200) {
        _log.Error(FailureText("ReportSessionForNewMarketing", request));
        std::weak_ptr<TalGmSessionReporting*> self = _self;
        CoroutineController::DoAfterGivenTime(
            kRetryInterval,
            [self, duration] {
                // Passes false because the time is already inside a pending entry; adding it again
                // would report it twice. The interval that the report stopped stays stopped until
                // a later 200 starts it again, unless something else does.
                if (TalGmSessionReporting* reporting = Lock(self)) reporting->ReportSession(duration, false);
            },
            kRetrySessionDataKey, false, true);
        return;
    }
    // Re-read the store: it is the one list of pending entries, and only this report changes it.
    SentSessionDataContainer pending = engine::JsonUtility::FromJson<SentSessionDataContainer>(
        engine::PlayerPrefs::GetString(kSentImpressionDataKey, "{}"));
    auto& list = pending.SentImpressionDataList;
    for (const std::string& key : sentKeys) {
        // Searches from the end and removes one entry for each sent key, so a key that occurs
        // twice in sentKeys removes two entries.
        auto it = std::find_if(list.rbegin(), list.rend(), [&](const SentSessionData& e) { return e.Key == key; });
        // A reverse iterator's base() points one past its element, and erase needs the element
        // itself. For index 2, it.base() is index 3, while std::next(it).base() is index 2.
        if (it != list.rend()) list.erase(std::next(it).base());
    }
    // The entries leave the pending list and their keys join the accepted ones together: a kill
    // between the two would lose the keys' confirmation.
    const std::string stored = engine::PlayerPrefs::GetString(kUpdatedSessionDataKeysKey, "");
    engine::PlayerPrefsBatch batch;
    batch.SetString(kSentImpressionDataKey, list.empty() ? "{}" : engine::JsonUtility::ToJson(pending));
    // Appends to keys still waiting for confirmation: "a,b" stored and "c" sent gives "a,b,c". An
    // empty store takes the new keys alone, which avoids a leading comma.
    batch.SetString(kUpdatedSessionDataKeysKey, stored.empty() ? Join(sentKeys) : stored + "," + Join(sentKeys));
    engine::PlayerPrefs::Commit(batch);
    NotifyServer(_self);
    // The report stopped the interval before posting, so the regular ticks resume from here.
    StartInterval();
}

// Called by ReportSession before _inProgress is set, so this path neither checks nor clears that
// flag.
void TalGmSessionReporting::LegacyReport() {
    if (!TalGm::IsInitialized()) {
        _log.Error("Talvix GM is NOT initialized yet!");
        return;
    }
    const int duration = engine::PlayerPrefs::GetInt(kSessionDurationKey, 0);
    if (duration <= 0) {
        _log.Error("Duration can NOT be lower than 1!");
        return;
    }
    engine::HttpForm form = TalGm::CreateRequest();
    form.AddField("playerId", std::to_string(TalGm::PlayerId));
    form.AddField("duration", duration);
    form.AddField("rewardedWatched", _rewarded);
    form.AddField("interstitialWatched", _interstitial);
    form.AddField("bannerWatched", _banner);
    TalGm::PostRequest("updateSession", form);
    // The form already holds the values, so the counters can be reset. No answer is awaited here:
    // the counters, the stored time and the impressions are emptied right after the post.
    _rewarded = _interstitial = _banner = 0;
    engine::PlayerPrefsBatch batch;
    ClearImpressionData(batch);
    engine::PlayerPrefs::Commit(batch);
}

// ---- Confirmation of accepted keys -----------------------------------------------------------

void TalGmSessionReporting::NotifyServer(std::weak_ptr<TalGmSessionReporting*> self) {
    TalGmSessionReporting* reporting = Lock(self);
    if (!reporting) return;
    if (engine::PlayerPrefs::GetString(kUpdatedSessionDataKeysKey, "").empty()) {
        reporting->_log.Error("No keys to notify server!", "NotifyServer");
        return;
    }
    CoroutineController::StartCoroutine(NotifyServerRoutine(std::move(self)));
}

engine::Routine TalGmSessionReporting::NotifyServerRoutine(std::weak_ptr<TalGmSessionReporting*> self) {
    return [](std::weak_ptr<TalGmSessionReporting*> self) -> engine::Routine {
        TalGmSessionReporting* reporting = Lock(self);
        if (!reporting) co_return;
        if (!TalGm::IsInitialized()) {
            reporting->_log.Error("Talvix GM is NOT initialized yet!");
            co_return;
        }
        // This copy stays in the coroutine frame during the wait and later tells which keys the
        // service has confirmed, while the stored list may grow.
        const std::string keys = engine::PlayerPrefs::GetString(kUpdatedSessionDataKeysKey, "");
        reporting->_log.Debug("Sending UpdateSessionDataSuccess with: " + keys);
        engine::HttpForm form = TalGm::CreateRequest();
        form.AddField("keys", keys);
        engine::HttpRequestPtr request = TalGm::PostRequest("updateSessionDataSuccess", form, RequestTimeoutSeconds);
        co_await engine::WaitForHttpRequest(request);
        reporting = Lock(self);
        if (!reporting) co_return;
        if (request->StatusCode() == 200) {
            reporting->_log.Debug("UpdateSessionDataSuccess successful");
            // Only the keys this request carried; keys added meanwhile wait for the next one.
            std::vector<std::string> remaining = Split(engine::PlayerPrefs::GetString(kUpdatedSessionDataKeysKey, ""));
            // With "a,b" sent and "a,b,c" stored by now, "c" remains for the next notification.
            for (const std::string& sent : Split(keys)) {
                auto it = std::find(remaining.begin(), remaining.end(), sent);
                if (it != remaining.end()) remaining.erase(it);
            }
            // Split turns an empty store into one empty part, and Join would give stray commas for
            // empty parts between keys. Dropping them leaves an empty string when no key is
            // waiting.
            remaining.erase(std::remove(remaining.begin(), remaining.end(), std::string()), remaining.end());
            engine::PlayerPrefs::SetString(kUpdatedSessionDataKeysKey, Join(remaining));
        } else {
            reporting->_log.Error(FailureText("NotifyServer", *request));
            CoroutineController::DoAfterGivenTime(
                kRetryInterval, [self] { NotifyServer(self); }, kRetrySessionSuccessKey, false, true);
        }
    }(std::move(self))
                                                                 .Named("TalGmSessionReporting", "NotifyServerRoutine");
}

}  // namespace crayon
