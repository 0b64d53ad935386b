#pragma once

#include <map>
#include <string>

#include "engine/core/event.h"
#include "engine/routines/routine.h"
#include "src/kit/gm/tal_gm_fps_sampler.h"
#include "src/kit/utils/json/json.h"
#include "src/kit/utils/log/tal_log.h"

namespace crayon {

enum class LiveTuneSource { None = 0, Remote = 1, Runtime = 2 };

// Chooses a rendering quality level from 1 (cheapest) to 10 (full) by the frame rate the device
// reaches. At start it takes, in this order, the level stored by an earlier tuning, the level
// the service sends, or what a two-second measurement suggests; games may go on tuning during
// play with TakeSnapshot and ApplyResult. Made by TalGm's constructor, reached as TalGm::LiveTune.
class TalGmLiveTune {
public:
    engine::Event<int> QualitySettingsApplied;
    bool IsTuningCompleted = false;
    engine::Event<int, int, LiveTuneSource> TuningCompleted;  // (qualitySetting, fps, source)

    static constexpr int SampleRate = 10;
    static constexpr const char* QualitySettingKey = "qualitySetting";
    static constexpr const char* LiveTuneEnabledKey = "LiveTuneEnabled";

    TalGmLiveTune();
    virtual ~TalGmLiveTune() = default;
    TalGmLiveTune(const TalGmLiveTune&) = delete;
    TalGmLiveTune& operator=(const TalGmLiveTune&) = delete;

    // True only when the game settings enable live tuning and the local switch is on.
    bool IsLiveTuneEnabled();
    void SetIsLiveTuneEnabled(bool enabled);

    void QuickTune();
    void TakeSnapshot(int duration);
    void ApplyResult();
    void ReportPerformance(int qualitySetting, int initialFps, int finalFps);

    int InitialWidth() const { return _initialWidth; }
    int InitialHeight() const { return _initialHeight; }
    int CurrentQualitySetting() const { return _currentQualitySetting; }
    int TargetFps() const { return _targetFps; }
    LiveTuneSource Source() const { return _source; }

    // clamp(round(averageFps * 9 / targetFps + 1), 1, 10), a half going to the even neighbour.
    static int QualityFromFps(float averageFps, int targetFps);

    TalLog Log{"TalGmLiveTune", DebugLevels::Debug};

protected:
    virtual void SetQualitySetting(int qualitySetting);

private:
    void OnClientInitialized();
    void LoadConfiguration();
    bool ApplyStoredConfig();
    bool ApplyServiceConfig(const JsonMap& parameters);
    void ApplyConfig(int qualitySetting);
    bool IsTuningPossible();
    void RecordSample(int qualitySetting, float averageFps);
    void SetFinalQualitySetting(int qualitySetting);
    void Apply(int qualitySetting);
    static engine::Routine PerformanceReportRoutine(int qualitySetting, int initialFps, int finalFps);

    int _isLiveTuneEnabled = -1;
    bool _isLiveTuneEnabledFromGameSettings = false;
    LiveTuneSource _source = LiveTuneSource::None;
    int _receivedQualitySetting = 0;
    int _targetFps = 60;
    std::map<int, float> _previousSamples;
    TalGmFpsSampler _fpsSampler;
    int _initialWidth = 0;
    int _initialHeight = 0;
    int _initialFps = -1;
    float _fpsOnPreviousSnapshot = -1;
    float _fpsOnlastSnapshot = -1;
    bool _waitingForApplyResult = false;
    bool _isConfigApplied = false;
    int _previousQualitySetting = 10;
    int _currentQualitySetting = 10;
    int _minInitialFpsLimit = 20;
};

}  // namespace crayon
