#include "src/kit/gm/tal_gm_live_tune.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/app/application.h"
#include "engine/platform/player_prefs.h"
#include "src/kit/gm/gm_screen.h"
#include "src/kit/gm/tal_gm.h"
#include "src/kit/gm/tal_gm_helper.h"
#include "src/kit/gm/tal_gm_text.h"
#include "src/kit/utils/connectivity/internet_connection_controller.h"
#include "src/kit/utils/coroutine/coroutine_controller.h"

namespace crayon {

namespace {
using engine::PlayerPrefs;

void CapFrameRate(int fps) {
    if (engine::Application* app = engine::Application::Current()) app->SetTargetFrameRate(fps);
}
}  // namespace

TalGmLiveTune::TalGmLiveTune() {
    TalGm::DoAfterInitialized([this] { OnClientInitialized(); });
}

int TalGmLiveTune::QualityFromFps(float averageFps, int targetFps) {
    float level = averageFps * 9.f / static_cast<float>(targetFps) + 1.f;
    return std::clamp(TalGmText::RoundToEven(level), 1, 10);
}

bool TalGmLiveTune::IsLiveTuneEnabled() {
    if (_isLiveTuneEnabled < 0)
        _isLiveTuneEnabled = PlayerPrefs::HasKey(LiveTuneEnabledKey) ? PlayerPrefs::GetInt(LiveTuneEnabledKey) : 1;
    return _isLiveTuneEnabledFromGameSettings && _isLiveTuneEnabled == 1;
}

void TalGmLiveTune::SetIsLiveTuneEnabled(bool enabled) {
    _isLiveTuneEnabled = enabled ? 1 : 0;
    PlayerPrefs::SetInt(LiveTuneEnabledKey, _isLiveTuneEnabled);
}

void TalGmLiveTune::OnClientInitialized() {
    _isLiveTuneEnabledFromGameSettings = TalGm::GameSettings.LiveTuneEnabled();
    if (!IsLiveTuneEnabled()) return;
    _initialWidth = GmScreen::Width();
    _initialHeight = GmScreen::Height();
    _source = LiveTuneSource::None;
    CoroutineController::DoAfterPhysicsStep([this] { LoadConfiguration(); });
}

void TalGmLiveTune::LoadConfiguration() {
    if (ApplyStoredConfig()) {
        _isConfigApplied = true;
        return;
    }
    if (!InternetConnectionController::HasConnection()) {
        QuickTune();
        return;
    }
    TalGm::DoAfterInitialized([this](const JsonMap& parameters, TalGmGameSettings&) {
        if (ApplyServiceConfig(parameters)) _isConfigApplied = true;
        else QuickTune();
    });
}

bool TalGmLiveTune::ApplyStoredConfig() {
    if (!PlayerPrefs::HasKey(QualitySettingKey)) return false;
    int stored = PlayerPrefs::GetInt(QualitySettingKey, -1);
    if (stored < 0) return false;
    _receivedQualitySetting = stored;
    IsTuningCompleted = true;
    Log.Debug("Local Config will be applied. QualitySetting: " + std::to_string(stored));
    ApplyConfig(stored);
    return true;
}

bool TalGmLiveTune::ApplyServiceConfig(const JsonMap& parameters) {
    auto it = parameters.find(QualitySettingKey);
    if (it == parameters.end()) {
        Log.Debug("Server did NOT return any QualitySetting");
        return false;
    }
    int32_t level = 0;
    if (!TalGmText::ParseInt32(TalGmText::Of(it->second), level)) {
        Log.Error("Server returned MALFORMED QualitySetting");
        return false;
    }
    _source = LiveTuneSource::Remote;
    _receivedQualitySetting = level;
    Log.Debug("Received QualitySetting from Server. QualitySetting: " + std::to_string(level));
    ApplyConfig(level);
    return true;
}

void TalGmLiveTune::ApplyConfig(int qualitySetting) {
    Log.Info("Config will be applied. QualitySetting: " + std::to_string(qualitySetting));
    SetQualitySetting(qualitySetting);
}

bool TalGmLiveTune::IsTuningPossible() {
    if (!IsLiveTuneEnabled()) {
        Log.Debug("LiveTune is DISABLED");
        return false;
    }
    if (IsTuningCompleted) {
        Log.Debug("Tuning is already completed");
        return false;
    }
    if (_waitingForApplyResult) {
        Log.Warning("There is unapplied results. Snapshot will NOT be taken");
        return false;
    }
    return true;
}

void TalGmLiveTune::QuickTune() {
    if (!IsTuningPossible()) return;
    Log.Debug("QuickTune is started. Taking sample");
    _fpsSampler.TakeSample(30, 15, [this](float average) {
        RecordSample(_currentQualitySetting, average);
        if (average / static_cast<float>(_targetFps) > 0.75f) {
            Log.Debug("Average FPS: " + TalGmText::Float(average) + ", No need to QuickTune!");
            return;
        }
        _initialFps = static_cast<int>(average);
        int level = QualityFromFps(average, _targetFps);
        Log.Debug("QuickTune is finished. Average FPS: " + TalGmText::Float(average) +
                  ", QualitySetting: " + std::to_string(level));
        SetQualitySetting(level);
    });
}

void TalGmLiveTune::TakeSnapshot(int duration) {
    if (!IsTuningPossible()) return;
    Log.Debug("Taking Snapshot");
    _fpsSampler.TakeSample(duration * SampleRate, SampleRate, [this](float average) {
        Log.Debug("## Average FPS: " + TalGmText::Float(average));
        RecordSample(_currentQualitySetting, average);
        if (_fpsOnlastSnapshot < std::numeric_limits<float>::denorm_min() && _initialFps == -1) {
            _initialFps = static_cast<int>(average);
            Log.Debug("Initial FPS: " + std::to_string(_initialFps));
        }
        _fpsOnPreviousSnapshot = _fpsOnlastSnapshot;
        _fpsOnlastSnapshot = average;
        _waitingForApplyResult = true;
    });
}

void TalGmLiveTune::ApplyResult() {
    if (IsTuningCompleted) {
        Log.Debug("Tuning is already completed");
        return;
    }
    if (!_waitingForApplyResult) {
        Log.Debug("No Snapshot to Apply");
        return;
    }
    if (_isConfigApplied && _fpsOnPreviousSnapshot < 0) {
        Log.Debug("Config applied but previous snapshot is NOT available. Wait for next capture.");
        _waitingForApplyResult = false;
        return;
    }
    _waitingForApplyResult = false;
    const float last = _fpsOnlastSnapshot;
    if (last <= static_cast<float>(_minInitialFpsLimit) ||
        (_currentQualitySetting <= 5 && last <= 2.f * static_cast<float>(_minInitialFpsLimit)))
        _targetFps = 30;
    const float target = static_cast<float>(_targetFps);
    const float ratio = last / target;
    const float increase = (last - _fpsOnPreviousSnapshot) / target;
    Log.Debug("FpsToTarget: " + TalGmText::Float(ratio) + ",\nIncreaseInLastTry: " + TalGmText::Float(increase) +
              ",\nFpsOnPreviousSnapshot: " + TalGmText::Float(_fpsOnPreviousSnapshot) +
              ",\nCurrentQualitySetting: " + std::to_string(_currentQualitySetting));

    const int mid = TalGmText::RoundToEven((_previousQualitySetting + _currentQualitySetting) * 0.5);
    if (ratio > 0.95f && increase > 0.3f && _fpsOnPreviousSnapshot >= 0) {
        Log.Debug("Target FPS is reached. But There was too big difference try higher value");
        SetQualitySetting(mid == _currentQualitySetting ? _currentQualitySetting + 1 : mid);
        return;
    }
    if (ratio > 0.9f) {
        Log.Debug("Target FPS is reached");
    } else if (std::fabs(increase) < 0.05f) {
        Log.Debug("Nothing changed on last try, stay! targetFrameRate:" + TalGmText::Float(last));
    } else if (increase < -0.2f) {
        Log.Debug("Gone too bad, try lower value");
        SetQualitySetting(mid == _currentQualitySetting ? _currentQualitySetting - 1 : mid);
        return;
    } else if (increase < -0.05f) {
        Log.Debug("Gone a little bad, go back and stay");
        SetQualitySetting(_previousQualitySetting);
    } else {
        Log.Debug("Got better");
        int q = QualityFromFps(last, _targetFps);
        SetQualitySetting(q < _currentQualitySetting ? q : _currentQualitySetting - 1);
        return;
    }
    // A loop found inside SetQualitySetting may already have finished the tuning.
    if (!IsTuningCompleted) SetFinalQualitySetting(_currentQualitySetting);
}

void TalGmLiveTune::SetQualitySetting(int qualitySetting) {
    int level = std::clamp(qualitySetting, 1, 10);
    if (level == _currentQualitySetting) {
        Apply(level);
        return;
    }
    bool finalise = false;
    if (_previousSamples.count(level)) {
        Log.Debug("We are in a loop, choose best sample and continue");
        auto best = _previousSamples.begin();
        for (auto it = _previousSamples.begin(); it != _previousSamples.end(); ++it)
            if (it->second > best->second) best = it;
        Log.Debug("## BEST SAMPLE: QualitySetting: " + std::to_string(best->first) +
                  ", FPS: " + TalGmText::Float(best->second));
        level = best->first;
        _fpsOnlastSnapshot = best->second;
        finalise = true;
    }
    Log.Debug("Set QualitySetting: " + std::to_string(level));
    _previousQualitySetting = _currentQualitySetting;
    _currentQualitySetting = level;
    Apply(level);
    if (finalise) SetFinalQualitySetting(level);
}

void TalGmLiveTune::SetFinalQualitySetting(int qualitySetting) {
    IsTuningCompleted = true;
    Log.Info("Best value for Quality Setting is: " + std::to_string(qualitySetting) +
             ", best FPS available: " + TalGmText::Float(_fpsOnlastSnapshot));
    PlayerPrefs::SetInt(QualitySettingKey, qualitySetting);
    const int finalFps = static_cast<int>(_fpsOnlastSnapshot);
    CapFrameRate(finalFps);
    if (_receivedQualitySetting != qualitySetting) _source = LiveTuneSource::Runtime;
    ReportPerformance(qualitySetting, _initialFps, finalFps);
    TuningCompleted.Invoke(qualitySetting, finalFps, _source);
}

void TalGmLiveTune::Apply(int qualitySetting) {
    CapFrameRate(_targetFps);
    GmScreen::SetVSyncCount(0);
    QualitySettingsApplied.Invoke(qualitySetting);
}

void TalGmLiveTune::RecordSample(int qualitySetting, float averageFps) {
    if (_previousSamples.count(qualitySetting)) {
        Log.Warning("Sample is ALREADY recorded");
        return;
    }
    _previousSamples[qualitySetting] = averageFps;
}

void TalGmLiveTune::ReportPerformance(int qualitySetting, int initialFps, int finalFps) {
    CoroutineController::StartCoroutine(PerformanceReportRoutine(qualitySetting, initialFps, finalFps));
}

engine::Routine TalGmLiveTune::PerformanceReportRoutine(int qualitySetting, int initialFps, int finalFps) {
    return
        [](int qualitySetting, int initialFps, int finalFps) -> engine::Routine {
            TalLog& log = TalGm::LiveTune ? TalGm::LiveTune->Log : TalGm::Log();
            if (!TalGm::IsInitialized() || !TalGm::Config()) {
                log.Error("TalGm is NOT Initialized yet!");
                co_return;
            }
            TalGmConfig& config = *TalGm::Config();
            log.Debug("PerformanceReport:\nplayerId:" + std::to_string(TalGm::PlayerId) + "\ngameId: " +
                      std::to_string(config.GameId()) + "\nqualitySetting: " + std::to_string(qualitySetting) +
                      "\ninitialFps: " + std::to_string(initialFps) + "\nfinalFps: " + std::to_string(finalFps));
            engine::HttpForm form = TalGm::CreateRequest();
            form.AddField("deviceModel", config.DeviceModel());
            form.AddField("deviceOs", config.DeviceOs());
            form.AddField("qualitySetting", qualitySetting);
            form.AddField("initialFps", initialFps);
            form.AddField("finalFps", finalFps);
            engine::HttpRequestPtr request = TalGm::PostRequest("performance", form);
            co_await engine::WaitForHttpRequest(request);
            if (request->StatusCode() != 200) {
                log.Error("Performance report REJECTED! responseCode: " + std::to_string(request->StatusCode()) +
                          " errorCode: " + TalGmHelper::Excerpt(request->Body()));
                co_return;
            }
            std::optional<JsonMap> result;
            if (TalGmHelper::GetServerResult(request->Body(), result)) log.Info("Performance report is sent!");
        }(qualitySetting, initialFps, finalFps)
                                                                    .Named("TalGmLiveTune", "PerformanceReportRoutine");
}

}  // namespace crayon
