#include "src/kit/gm/tal_gm_player_progress.h"

#include <cstdio>
#include <optional>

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
TalGmPlayerProgress* Lock(const std::weak_ptr<TalGmPlayerProgress*>& self) {
    std::shared_ptr<TalGmPlayerProgress*> strong = self.lock();
    return strong ? *strong : nullptr;
}

// The dictionary as the engine's serializer writes it.
struct StoredDictionary {
    std::vector<std::string> m_keys;
    std::vector<PlayerProgress> m_values;
    void Fields(engine::FieldVisitor& visitor) {
        visitor.Visit("m_keys", m_keys);
        visitor.Visit("m_values", m_values);
    }
};

constexpr const char* kLevelTooLow = "Level can NOT be lower than 1!";
}  // namespace

// ---- PlayerProgress --------------------------------------------------------------------------

PlayerProgress::PlayerProgress(std::string name) : stepName(std::move(name)) { _stopwatch.Start(); }

void PlayerProgress::Pause() {
    if (_stopwatch.IsRunning()) _stopwatch.Stop();
}

void PlayerProgress::Resume() {
    if (!_stopwatch.IsRunning()) _stopwatch.Start();
}

void PlayerProgress::SaveDuration() {
    _stopwatch.Stop();
    stepDuration += TalGmText::RoundToEven(_stopwatch.ElapsedSeconds());
    _stopwatch.Reset();
}

// ---- Stored forms ----------------------------------------------------------------------------

std::string TalGmPlayerProgress::ToJson(const PlayerProgressDictionary& dictionary) {
    StoredDictionary stored;
    dictionary.FillArrays(stored.m_keys, stored.m_values);
    return engine::JsonUtility::ToJson(stored);
}

PlayerProgressDictionary TalGmPlayerProgress::FromJson(const std::string& text) {
    StoredDictionary stored = engine::JsonUtility::FromJson<StoredDictionary>(text);
    PlayerProgressDictionary dictionary;
    dictionary.StoredKeys() = std::move(stored.m_keys);
    dictionary.StoredValues() = std::move(stored.m_values);
    dictionary.OnAfterDeserialize();
    return dictionary;
}

std::string TalGmPlayerProgress::StepName(int level) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "L%03d", level);
    return buffer;
}

// ---- Construction ----------------------------------------------------------------------------

TalGmPlayerProgress::TalGmPlayerProgress(bool isPersistent)
    : _isPersistent(isPersistent), _self(std::make_shared<TalGmPlayerProgress*>(this)) {
    std::weak_ptr<TalGmPlayerProgress*> self = _self;
    TalGm::DoAfterInitialized([self] {
        if (TalGmPlayerProgress* progress = Lock(self))
            progress->_isTrackProgressActive = TalGm::GameSettings.TrackProgress();
    });
    _pauseToken = TalGmControllerBase::PauseStateChanged.Add([self](bool paused) {
        TalGmPlayerProgress* progress = Lock(self);
        if (!progress) return;
        if (paused) progress->PauseAll();
        else progress->ResumeAll();
    });
    _focusToken = TalGmControllerBase::FocusStateChanged.Add([self](bool focused) {
        TalGmPlayerProgress* progress = Lock(self);
        if (!progress) return;
        if (focused) progress->ResumeAll();
        else progress->PauseAll();
    });

    if (engine::PlayerPrefs::GetInt(GameStartKey, 0) != 1) StartByName("GameStart");
    if (engine::PlayerPrefs::HasKey(PlayerProgressKey)) {
        _finalized = FromJson(engine::PlayerPrefs::GetString(PlayerProgressKey));
        SendAll();
    }
    if (_isPersistent && engine::PlayerPrefs::HasKey(NonFinalizedPlayerProgressKey))
        _nonFinalized = FromJson(engine::PlayerPrefs::GetString(NonFinalizedPlayerProgressKey));
}

TalGmPlayerProgress::~TalGmPlayerProgress() {
    TalGmControllerBase::PauseStateChanged.Remove(_pauseToken);
    TalGmControllerBase::FocusStateChanged.Remove(_focusToken);
}

// ---- Start, pause, resume, stop --------------------------------------------------------------

void TalGmPlayerProgress::StartProgress() { StartProgress(engine::PlayerPrefs::GetInt(ProgressLevel, 1)); }

void TalGmPlayerProgress::StartProgress(int level) {
    if (level <= 0) {
        Log.Error(kLevelTooLow);
        return;
    }
    if (engine::PlayerPrefs::GetInt(GameStartKey, 0) != 1) {
        // The flag and the finished step together: the flag alone would lose the step for good.
        engine::PlayerPrefsTransaction transaction;
        engine::PlayerPrefs::SetInt(GameStartKey, 1);
        StopByName("GameStart", 1);
    }
    StartByName(StepName(level));
}

void TalGmPlayerProgress::StartByName(const std::string& name) {
    if (PlayerProgress* existing = _nonFinalized.Find(name)) {
        if (_isPersistent) existing->Resume();
        else Log.Error("Same progress with key: " + name + "is ALREADY being tracked!");
        return;
    }
    _nonFinalized.Add(name, PlayerProgress(name));
    Log.Debug("Progress Started: " + name);
}

PlayerProgress* TalGmPlayerProgress::GetNonFinalizedProgress(const std::string& name, const char* caller) {
    if (PlayerProgress* progress = _nonFinalized.Find(name)) return progress;
    const std::string message = "Player progress with key " + name + " does NOT exist!";
    Log.Error(message, "GetNonFinalizedProgress");
    Log.Error(message, caller);
    return nullptr;
}

void TalGmPlayerProgress::PauseProgress() { PauseProgress(engine::PlayerPrefs::GetInt(ProgressLevel, 1)); }

void TalGmPlayerProgress::PauseProgress(int level) {
    if (level <= 0) {
        Log.Error(kLevelTooLow);
        return;
    }
    if (PlayerProgress* progress = GetNonFinalizedProgress(StepName(level), "PauseProgress")) progress->Pause();
}

void TalGmPlayerProgress::ResumeProgress() { ResumeProgress(engine::PlayerPrefs::GetInt(ProgressLevel, 1)); }

void TalGmPlayerProgress::ResumeProgress(int level) {
    if (level <= 0) {
        Log.Error(kLevelTooLow);
        return;
    }
    if (PlayerProgress* progress = GetNonFinalizedProgress(StepName(level), "ResumeProgress")) progress->Resume();
}

void TalGmPlayerProgress::StopProgress(int status) {
    StopProgress(engine::PlayerPrefs::GetInt(ProgressLevel, 1), status);
}

void TalGmPlayerProgress::StopProgress(int level, int status) {
    if (status < 0 || status > 2) {
        Log.Error(
            "Stop progress could not be initiated. Please send one of the following options as status parameter:\n"
            "- 0: Player failed the level.\n- 1: Player succeeded the level.\n"
            "- 2: Player failed the level, but still increase the player's level in GM.");
        return;
    }
    if (level <= 0) {
        Log.Error(kLevelTooLow);
        return;
    }
    StopByName(StepName(level), status);
}

void TalGmPlayerProgress::StopByName(const std::string& name, int status) {
    PlayerProgress* found = GetNonFinalizedProgress(name, "StopProgress");
    if (!found) return;
    Log.Debug("Progress Stopped.Name:" + name + " Status:" + std::to_string(status));
    // The finished step and the level counter it moves on: stored apart, a kill between them
    // would name every later step after the wrong level.
    engine::PlayerPrefsTransaction transaction;
    PlayerProgress record = *found;
    record.status = status == 1 ? 1 : 0;
    record.stepCount = 1;
    record.SaveDuration();
    _nonFinalized.Remove(name);
    SendOne(std::move(record));
    if ((status == 1 || status == 2) && name.find('L') != std::string::npos)
        engine::PlayerPrefs::SetInt(ProgressLevel, engine::PlayerPrefs::GetInt(ProgressLevel, 1) + 1);
}

// ---- Sending ---------------------------------------------------------------------------------

// A finished record is in the store before anything else happens to it, so a kill at any
// moment loses no finished step.
void TalGmPlayerProgress::SendOne(PlayerProgress record) {
    if (CoroutineController::IsCoroutineRunning(SendCoroutineKey)) {
        _waitingToBeSent.push_back(std::move(record));
        StoreFinished();
        return;
    }
    Merge(record);
    StoreFinished();
    SendAll();
}

void TalGmPlayerProgress::Merge(const PlayerProgress& record) { MergeInto(_finalized, record); }

void TalGmPlayerProgress::MergeInto(PlayerProgressDictionary& dictionary, const PlayerProgress& record) {
    if (PlayerProgress* entry = dictionary.Find(record.Key())) {
        entry->stepCount += record.stepCount;
        entry->stepDuration += record.stepDuration;
    } else {
        dictionary.Add(record.Key(), record);
    }
}

void TalGmPlayerProgress::StoreFinished() {
    if (_waitingToBeSent.empty()) {
        engine::PlayerPrefs::SetString(PlayerProgressKey, ToJson(_finalized));
        return;
    }
    // The waiting records are stored merged, as they will be sent.
    PlayerProgressDictionary all = _finalized;
    for (const PlayerProgress& waiting : _waitingToBeSent) MergeInto(all, waiting);
    engine::PlayerPrefs::SetString(PlayerProgressKey, ToJson(all));
}

void TalGmPlayerProgress::SendAll() {
    _collection.ProgressList = _finalized.Values();
    if (_collection.ProgressList.empty()) {
        Log.Error("PlayerProgressCollection is EMPTY", "SendProgress");
        return;
    }
    CoroutineController::StartCoroutine(SendRoutine(_self, engine::JsonUtility::ToJson(_collection)), SendCoroutineKey,
                                        false);
}

void TalGmPlayerProgress::Delete() {
    if (engine::PlayerPrefs::HasKey(PlayerProgressKey)) engine::PlayerPrefs::DeleteKey(PlayerProgressKey);
    if (_isPersistent && engine::PlayerPrefs::HasKey(NonFinalizedPlayerProgressKey))
        engine::PlayerPrefs::DeleteKey(NonFinalizedPlayerProgressKey);
}

engine::Routine TalGmPlayerProgress::SendRoutine(std::weak_ptr<TalGmPlayerProgress*> self, std::string json) {
    return [](std::weak_ptr<TalGmPlayerProgress*> self, std::string json) -> engine::Routine {
        TalGmPlayerProgress* progress = Lock(self);
        if (!progress) co_return;
        if (!TalGm::IsInitialized()) {
            progress->Log.Error("TalGm is NOT Initialized yet!");
            TalGm::DoAfterInitialized([self] {
                if (TalGmPlayerProgress* p = Lock(self)) p->SendAll();
            });
            progress->StoreFinished();
            co_return;
        }
        if (!progress->_isTrackProgressActive) {
            progress->Log.Error("Player Progress is disabled in GM. Please enable it.");
            progress->_waitingToBeSent.clear();
            progress->_nonFinalized.Clear();
            progress->_finalized.Clear();
            progress->Delete();
            co_return;
        }

        // The bare array [record,...] of the send buffer.
        const std::string label = "\"ProgressList\":";
        for (size_t at = json.find(label); at != std::string::npos; at = json.find(label, at))
            json.erase(at, label.size());
        const std::string progressText = json.size() >= 2 ? json.substr(1, json.size() - 2) : std::string();

        engine::HttpForm form = TalGm::CreateRequest();
        form.AddField("playerId", std::to_string(TalGm::PlayerId));
        form.AddField("progress", progressText);
        engine::HttpRequestPtr request = TalGm::PostRequest("updatePlayerProgress", form, RequestTimeoutSeconds);
        progress->Log.Debug("Sending UpdatePlayerProgress request");
        co_await engine::WaitForHttpRequest(request);
        progress = Lock(self);
        if (!progress) co_return;

        std::optional<JsonMap> result;
        TalGmHelper::GetServerResult(request->Body(), result);
        bool rejected = false;
        if (result) {
            auto code = result->find("ServerReturnCode");
            if (code != result->end() && TalGmText::Of(code->second) == "-1") rejected = true;
        }
        // An answer other than 200 (a proxy's or an overloaded service's) did not store
        // anything, whatever its body says: keep the measurements and try again.
        if (request->StatusCode() != 200) rejected = true;
        // A 200 says the service has processed the steps; a body that cannot be read (broken
        // or empty) does not undo that. Sending them again would count them twice, and again
        // every ten seconds for as long as the answers stay unreadable.
        if (request->StatusCode() == 200 && !result)
            progress->Log.Error(
                "UpdatePlayerProgress answer could not be read (responseCode: 200): the steps count as "
                "received and are not sent again. text: " +
                TalGmHelper::Excerpt(request->Body()));

        const std::string rejectedText =
            "UpdatePlayerProgress REJECTED! responseCode: " + std::to_string(request->StatusCode()) +
            " errorCode: " + TalGmHelper::Excerpt(request->Body());
        if (rejected) progress->Log.Error(rejectedText);
        else progress->_finalized.Clear();
        for (const PlayerProgress& waiting : progress->_waitingToBeSent) {
            progress->Log.Debug("Adding Waiting Progress: " + waiting.Key() + " to Finalized Dictionary");
            progress->Merge(waiting);
        }
        progress->_waitingToBeSent.clear();
        if (rejected) {
            progress->StoreFinished();
            CoroutineController::DoAfterGivenTime(
                RetryInterval,
                [self] {
                    if (TalGmPlayerProgress* p = Lock(self)) p->SendAll();
                },
                RetryCoroutineKey, true, true);
        } else if (progress->_finalized.Count() > 0) {
            // Records finished during the send stay stored while the accepted ones leave.
            engine::PlayerPrefsBatch batch;
            batch.SetString(PlayerProgressKey, ToJson(progress->_finalized));
            if (progress->_isPersistent && engine::PlayerPrefs::HasKey(NonFinalizedPlayerProgressKey))
                batch.DeleteKey(NonFinalizedPlayerProgressKey);
            engine::PlayerPrefs::Commit(batch);
            CoroutineController::DoAfterPhysicsStep([self] {
                if (TalGmPlayerProgress* p = Lock(self)) p->SendAll();
            });
        } else {
            progress->Delete();
        }
    }(std::move(self), std::move(json));
}

// ---- Pause and resume of everything ----------------------------------------------------------

void TalGmPlayerProgress::PauseAll() {
    if (_isPersistent) {
        for (auto& [name, record] : _nonFinalized) record.SaveDuration();
        engine::PlayerPrefs::SetString(NonFinalizedPlayerProgressKey, ToJson(_nonFinalized));
    }
    for (auto& [name, record] : _nonFinalized) record.Pause();
}

void TalGmPlayerProgress::ResumeAll() {
    for (auto& [name, record] : _nonFinalized) record.Resume();
}

}  // namespace crayon
