#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/event.h"
#include "src/kit/gm/game_settings.h"
#include "src/kit/gm/remote_settings/remote_variable.h"
#include "src/kit/utils/helpers/singleton_behaviour.h"
#include "src/kit/utils/log/tal_log.h"

namespace crayon {

// The scene component that carries the game-management client through the application's life:
// at wake it watches connectivity, installs the certificate policy and sets up the client; at
// its first update it builds the configuration and starts the handshake. It forwards pause,
// focus and quit notices (held back during the first frame), declares the client ready once
// remote settings are available, checks the minimum client version and rescales the
// resolution when the live tuner applies a quality level. Survives scene loads.
class TalGmControllerBase : public SingletonBehaviour<TalGmControllerBase> {
public:
    // Static events
    static inline engine::Event<>& Initialized = *new engine::Event<>();
    static inline engine::Event<bool>& PauseStateChanged = *new engine::Event<bool>();
    static inline engine::Event<bool>& FocusStateChanged = *new engine::Event<bool>();
    static inline engine::Event<>& ApplicationQuit = *new engine::Event<>();
    static inline engine::Event<>& UpdateRequired = *new engine::Event<>();
    static inline engine::Event<int, int>& ResolutionChanged = *new engine::Event<int, int>();

    std::string_view TypeName() const override { return "TalGmControllerBase"; }

    // Scene setup fields: "_gameId" and "_gameSettings". The secret key is never a serialized
    // field (scene files and copies must not carry it); it comes from Configure only.
    void Fields(engine::FieldVisitor& visitor) override;
    // Scene setup: set before the component wakes. The secret key is kept only in memory.
    void Configure(int gameId, std::string secretKey, GameSettings gameSettings);
    int GameId() const { return _gameId; }
    const GameSettings& GetGameSettings() const { return _gameSettings; }

    // Runs the action now when the client is ready, else once when it becomes ready.
    static void DoAfterInitialized(std::function<void()> action);
    static bool IsInitialized() { return s_isInitialized; }
    static void SetIsInitialized(bool value);
    // MinClientVersion > ClientVersion; no value before the handshake has succeeded. Checked
    // when the client becomes ready and, after an offline start, when the handshake succeeds.
    std::optional<bool> IsUpdateRequired();

    // Debug values kept in the preference store.
    static bool IsCustomBuildNumberUsageForced();
    static void SetIsCustomBuildNumberUsageForced(bool value);
    static float CustomBuildNumber();
    static void SetCustomBuildNumber(float value);

    bool IsFirstFrame() const { return _firstFrame; }

    // (qualitySetting + 8) / 18 of the initial size, each side rounded half to even.
    static void ScaledResolution(int qualitySetting, int initialWidth, int initialHeight, int& width, int& height);

    // Tests: static state and subscribers back to the state at start.
    static void ResetForTests();

    // Engine calls
    void Awake() override { SingletonBehaviour<TalGmControllerBase>::Awake(); }
    void Start() override { OnFirstUpdate(); }
    void OnDestroy() override { OnDestroyed(); }
    void OnApplicationPause(bool paused) override { OnPause(paused); }
    void OnApplicationFocus(bool focused) override { OnFocus(focused); }
    void OnApplicationQuit() override { OnQuit(); }

    RemoteBool IdfaAuthenticationOnInitialize{"idfaAuthenticationOnInitialize", true};
    TalLog Log{"TalGmControllerBase", DebugLevels::Debug};

protected:
    // Overridable operations, in slot order.
    void OnAwake() override;
    virtual void OnDestroyed();
    virtual void OnFirstUpdate();
    virtual void OnPause(bool paused);
    virtual void OnFocus(bool focused);
    virtual void OnQuit();
    virtual void OnQualitySettingsApplied(int qualitySetting);

    // The name of the concrete class, for the logger made at wake.
    virtual std::string ConcreteName() const { return "TalGmControllerBase"; }

private:
    void AfterInitialization();
    void CheckUpdateRequired();
    static void InstallCertificatePolicy();

    int _gameId = 0;
    std::string _secretKey;
    GameSettings _gameSettings;
    bool _firstFrame = false;
    engine::EventToken _qualityToken;

    static inline bool s_isInitialized = false;
};

}  // namespace crayon
