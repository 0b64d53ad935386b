#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/fields.h"
#include "engine/core/time.h"
#include "engine/platform/http_client.h"
#include "engine/platform/player_prefs.h"
#include "engine/routines/routine.h"
#include "src/kit/utils/helpers/serializable_dictionary.h"
#include "src/kit/utils/log/tal_log.h"

namespace crayon {

// Ad formats of the kit.
enum class AdFormat : int32_t { None = 0, Banner = 1, Interstitial = 2, RewardedVideo = 3, Native = 4 };
const char* AdFormatName(AdFormat format);

// One aggregated ad impression, stored under one-letter names.
struct ImpressionData {
    std::string AdNetwork;
    std::string AdUnitFormat;
    int32_t WatchCount = 0;
    float AdRevenue = 0;

    void Fields(engine::FieldVisitor& visitor) {
        visitor.Visit("n", AdNetwork);
        visitor.Visit("f", AdUnitFormat);
        visitor.Visit("c", WatchCount);
        visitor.Visit("r", AdRevenue);
    }
};

struct ImpressionDataContainer {
    std::vector<ImpressionData> impressionDataList;
    void Fields(engine::FieldVisitor& visitor) { visitor.Visit("impressionDataList", impressionDataList); }
};

// One session entry waiting for the service to accept it.
struct SentSessionData {
    // The player id, "_", and the service time of packing in whole Unix seconds.
    std::string Key;
    int32_t Duration = 0;
    // JSON of an ImpressionDataContainer, or "{}".
    std::string ImpressionData;

    void Fields(engine::FieldVisitor& visitor) {
        visitor.Visit("k", Key);
        visitor.Visit("d", Duration);
        visitor.Visit("i", ImpressionData);
    }
};

struct SentSessionDataContainer {
    std::vector<SentSessionData> SentImpressionDataList;
    void Fields(engine::FieldVisitor& visitor) { visitor.Visit("impressionDataList", SentImpressionDataList); }
};

// The declared answer of "updateSessionData"; the client does not read it.
struct UpdateSessionResponseDTO {
    std::vector<std::string> Keys;
    void Fields(engine::FieldVisitor& visitor) { visitor.Visit("Keys", Keys); }
};

// Play time (a real-time stopwatch running while the application is in the foreground) and
// seen ads, reported to the service. Time is cut into reports at every pause and focus loss and
// every 30 seconds of play; at quit it goes into the stored play time for the next launch.
// Impressions not yet packed start from the stored ones. In legacy marketing mode each report
// is one fire-and-forget "updateSession"; otherwise each becomes a keyed entry kept in the
// preference store until the service accepts it ("updateSessionData"), whose key is then
// confirmed ("updateSessionDataSuccess"). Each change of the stored state is one batch. Owned
// by the event reporter.
class TalGmSessionReporting {
public:
    static constexpr float kRetryInterval = 10.f;
    static constexpr float kSendInterval = 30.f;
    static constexpr const char* kRawImpressionDataKey = "gmRawImpressionData";
    static constexpr const char* kSentImpressionDataKey = "gmSentImpressionData";
    static constexpr const char* kUpdatedSessionDataKeysKey = "gmUpdatedSessionDataKeys";
    static constexpr const char* kSessionDurationKey = "gmSessionDuration";
    static constexpr const char* kRetrySessionDataKey = "RetrySessionData";
    static constexpr const char* kRetrySessionSuccessKey = "RetrySessionSuccess";
    // Time-out of "updateSessionData" and "updateSessionDataSuccess" in whole seconds; tests
    // shorten it to keep network waits brief.
    static constexpr int kRequestTimeoutSeconds = 10;
    static inline int RequestTimeoutSeconds = kRequestTimeoutSeconds;

    TalGmSessionReporting();
    ~TalGmSessionReporting();
    TalGmSessionReporting(const TalGmSessionReporting&) = delete;
    TalGmSessionReporting& operator=(const TalGmSessionReporting&) = delete;

    void SaveAdWatched(const ImpressionData& impression);
    void SaveAdWatched(AdFormat adFormat);

    // Adds duration to the stored play time when updateDuration, then reports when the client
    // is initialized.
    void ReportSession(int duration, bool updateDuration);
    // shouldStop: stop the stopwatch and report its time; otherwise restart it from zero when stopped.
    void TimerStep(bool shouldStop);

    bool IsReportInProgress() const { return _inProgress; }
    bool IsIntervalRunning() const;
    bool IsStopwatchRunning() const { return _stopwatch.IsRunning(); }
    int RewardedWatched() const { return _rewarded; }
    int InterstitialWatched() const { return _interstitial; }
    int BannerWatched() const { return _banner; }

private:
    void StartInterval();
    void StopInterval();
    static engine::Routine IntervalRoutine(std::weak_ptr<TalGmSessionReporting*> self);
    void ReportSessionForNewMarketing(bool updateDuration);
    void OnSessionDataAnswer(const engine::HttpRequest& request, const std::vector<std::string>& sentKeys,
                             int duration);
    void LegacyReport();
    void AddImpression(const ImpressionData& impression);
    // Empties the aggregates; the stored impressions and play time are emptied by the batch.
    void ClearImpressionData(engine::PlayerPrefsBatch& batch);
    void StoreRawImpressions();
    static void NotifyServer(std::weak_ptr<TalGmSessionReporting*> self);
    static engine::Routine NotifyServerRoutine(std::weak_ptr<TalGmSessionReporting*> self);

    bool _inProgress = false;
    int _rewarded = 0;
    int _interstitial = 0;
    int _banner = 0;
    engine::Stopwatch _stopwatch;
    SerializableDictionary<std::string, ImpressionData> _impressions;
    TalLog _log{"TalGmSessionReporting", DebugLevels::Debug};
    engine::EventToken _pauseToken;
    engine::EventToken _focusToken;
    engine::EventToken _quitToken;
    std::shared_ptr<TalGmSessionReporting*> _self;
};

}  // namespace crayon
