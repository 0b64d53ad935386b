#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/fields.h"
#include "engine/core/time.h"
#include "engine/routines/routine.h"
#include "src/kit/utils/helpers/serializable_dictionary.h"
#include "src/kit/utils/log/tal_log.h"

namespace crayon {

// One measurement of a step: "GameStart" or "L" + the level with at least three digits.
class PlayerProgress {
public:
    // Made by the JSON reader: the stopwatch does not run.
    PlayerProgress() = default;
    // The stopwatch starts at once.
    explicit PlayerProgress(std::string name);

    // Serialized fields, in this order.
    std::string stepName;
    int32_t stepCount = 0;     // 0 while running, 1 when finished, the sum once merged
    int32_t stepDuration = 0;  // whole seconds
    int32_t status = 0;        // 1 succeeded, 0 otherwise

    // stepName followed by status ("L0031", "GameStart1").
    std::string Key() const { return stepName + std::to_string(status); }
    bool IsRunning() const { return _stopwatch.IsRunning(); }

    void Pause();
    void Resume();
    // Adds the stopwatch's time (rounded, halves to even) to stepDuration and resets it, stopped.
    void SaveDuration();

    void Fields(engine::FieldVisitor& visitor) {
        visitor.Visit("stepName", stepName);
        visitor.Visit("stepCount", stepCount);
        visitor.Visit("stepDuration", stepDuration);
        visitor.Visit("status", status);
    }

private:
    engine::Stopwatch _stopwatch;
};

// The send buffer: {"ProgressList":[record,...]}.
struct PlayerProgressCollection {
    std::vector<PlayerProgress> ProgressList;
    void Fields(engine::FieldVisitor& visitor) { visitor.Visit("ProgressList", ProgressList); }
};

using PlayerProgressDictionary = SerializableDictionary<std::string, PlayerProgress>;

// Time spent on each level and from the first launch to the first level, measured while the
// application is in the foreground, summed per level and outcome and sent in one
// "updatePlayerProgress" request. Finished records are in the preference store from the moment
// they finish until the service accepts them; what cannot be sent is sent again in ten seconds
// and at the next launch. Made by TalGm's constructor, reached as
// TalGm::PlayerProgress.
class TalGmPlayerProgress {
public:
    static constexpr const char* PlayerProgressKey = "gmPlayerProgress";
    static constexpr const char* NonFinalizedPlayerProgressKey = "gmNonFinalizedPlayerProgress";
    static constexpr const char* GameStartKey = "gmProgressGameStart";
    static constexpr const char* ProgressLevel = "gmProgressLevel";
    static constexpr const char* SendCoroutineKey = "gmSendProgress";
    static constexpr const char* RetryCoroutineKey = "gmRetrySendProgress";
    static constexpr float RetryInterval = 10.f;
    // Time-out of the send in whole seconds; tests shorten it to keep network waits brief.
    static constexpr int kRequestTimeoutSeconds = 30;
    static inline int RequestTimeoutSeconds = kRequestTimeoutSeconds;

    explicit TalGmPlayerProgress(bool isPersistent);
    ~TalGmPlayerProgress();
    TalGmPlayerProgress(const TalGmPlayerProgress&) = delete;
    TalGmPlayerProgress& operator=(const TalGmPlayerProgress&) = delete;

    void StartProgress();
    void StartProgress(int level);
    void PauseProgress();
    void PauseProgress(int level);
    void ResumeProgress();
    void ResumeProgress(int level);
    // status: 0 failed, 1 succeeded, 2 failed but the level counter still advances.
    void StopProgress(int status);
    void StopProgress(int level, int status);

    bool IsPersistent() const { return _isPersistent; }
    bool IsTrackProgressActive() const { return _isTrackProgressActive; }
    const PlayerProgressDictionary& NonFinalized() const { return _nonFinalized; }
    const PlayerProgressDictionary& Finalized() const { return _finalized; }
    const std::vector<PlayerProgress>& WaitingToBeSent() const { return _waitingToBeSent; }

    // The stored form {"m_keys":[...],"m_values":[...]}.
    static std::string ToJson(const PlayerProgressDictionary& dictionary);
    static PlayerProgressDictionary FromJson(const std::string& text);
    static std::string StepName(int level);

    TalLog Log{"TalGm", DebugLevels::Debug};

private:
    void StartByName(const std::string& name);
    void StopByName(const std::string& name, int status);
    PlayerProgress* GetNonFinalizedProgress(const std::string& name, const char* caller);
    void SendOne(PlayerProgress record);
    void Merge(const PlayerProgress& record);
    static void MergeInto(PlayerProgressDictionary& dictionary, const PlayerProgress& record);
    // Writes every finished record the service has not accepted yet (the finalized collection
    // with the waiting records merged in) to "gmPlayerProgress".
    void StoreFinished();
    void SendAll();
    void Delete();
    void PauseAll();
    void ResumeAll();
    static engine::Routine SendRoutine(std::weak_ptr<TalGmPlayerProgress*> self, std::string json);

    PlayerProgressDictionary _nonFinalized;
    PlayerProgressDictionary _finalized;
    std::vector<PlayerProgress> _waitingToBeSent;
    bool _isTrackProgressActive = false;
    bool _isPersistent;
    PlayerProgressCollection _collection;
    engine::EventToken _pauseToken;
    engine::EventToken _focusToken;
    std::shared_ptr<TalGmPlayerProgress*> _self;
};

}  // namespace crayon
