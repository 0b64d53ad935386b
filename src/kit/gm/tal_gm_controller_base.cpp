/*
 * Drives the game-management client from the engine's lifecycle callbacks and passes the results
 * on as events. OnAwake sets up connectivity, certificates and the TalGm objects; OnFirstUpdate
 * then builds the config and starts the handshake. Readiness comes from the remote settings
 * provider, not from the handshake itself, so the component can be ready while TalGm is still
 * uninitialised. Pause, focus and quit callbacks are forwarded to subscribers, and pause and quit
 * also record when the player was last active. Quality changes from live tuning become a new
 * screen resolution.
 */
#include "src/kit/gm/tal_gm_controller_base.h"

#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/process_state.h"
#include "engine/core/scene.h"
#include "engine/platform/device_info.h"
#include "engine/platform/http_client.h"
#include "engine/platform/player_prefs.h"
#include "engine/platform/settings.h"
#include "src/kit/gm/common_ui_controller.h"
#include "src/kit/gm/gm_screen.h"
#include "src/kit/gm/remote_settings/tal_remote_settings_provider.h"
#include "src/kit/gm/tal_gm.h"
#include "src/kit/gm/tal_gm_idfa_controller.h"
#include "src/kit/gm/tal_gm_live_tune.h"
#include "src/kit/gm/tal_gm_text.h"
#include "src/kit/utils/connectivity/internet_connection_controller.h"
#include "src/kit/utils/coroutine/coroutine_controller.h"

namespace crayon {

// The secret key is not among the visited fields; Configure supplies it.
void TalGmControllerBase::Fields(engine::FieldVisitor& visitor) {
    visitor.Visit("_gameId", _gameId);
    visitor.Visit("_gameSettings", _gameSettings);
}

namespace {
constexpr const char* kCustomBuildNumberForcedKey = "IsCustomBuildNumberUsageForced";
constexpr const char* kCustomBuildNumberKey = "CustomBuildNumber";
}  // namespace

// Must run before OnAwake, which hands the game settings to TalGm::Setup, where later calls
// replace nothing. The id and key are copied into the config at the first update, so changing them
// afterwards does not reach it.
void TalGmControllerBase::Configure(int gameId, std::string secretKey, GameSettings gameSettings) {
    _gameId = gameId;
    _secretKey = std::move(secretKey);
    _gameSettings = std::move(gameSettings);
}

void TalGmControllerBase::OnAwake() {
    if (engine::Scene::HasActive()) engine::Scene::Active().DontDestroyOnLoad(GetGameObject());
    _firstFrame = true;
    // ConcreteName is virtual, so the log is named here; a call from the base constructor would
    // not reach the derived class's override.
    Log = TalLog(ConcreteName(), DebugLevels::Debug);
    // The deferred callbacks below capture this reference instead of this, and test Get for null
    // because they may run after the component is gone.
    engine::ObjectRef<TalGmControllerBase> self(this);
    // Until this step has run, OnPause and OnFocus log their calls but raise no events.
    CoroutineController::DoAfterPhysicsStep([self] {
        if (TalGmControllerBase* controller = self.Get()) {
            controller->_firstFrame = false;
            controller->Log.Debug("First frame finished!");
        }
    });
    InternetConnectionController::Initialize();
    InstallCertificatePolicy();

    // Stays empty on platforms other than Android and iOS.
    std::string storeIdentifier;
    switch (engine::DeviceInfo::Platform()) {
        case engine::RuntimePlatform::Android: storeIdentifier = engine::DeviceInfo::PackageIdentifier(); break;
        case engine::RuntimePlatform::IPhonePlayer: storeIdentifier = _gameSettings.AppStoreId; break;
        default: break;
    }
    TalGm::Setup(TalGmGameSettings(storeIdentifier, _gameSettings.LegacyMarketingEnabled,
                                   _gameSettings.SubscriptionEnabled, _gameSettings.PersistentProgressEnabled));
    // Setup must come first, since it constructs LiveTune. The token is kept so that OnDestroyed
    // can remove the subscription.
    if (TalGm::LiveTune) {
        _qualityToken = TalGm::LiveTune->QualitySettingsApplied.Add([self](int qualitySetting) {
            if (TalGmControllerBase* controller = self.Get()) controller->OnQualitySettingsApplied(qualitySetting);
        });
    }
}

// The HTTPS client always checks the peer's chain, validity dates and host name, and refuses
// the connection when any check fails; the policy here only chooses the trusted authorities:
// the system's store, or the private authority the settings name for a local service.
void TalGmControllerBase::InstallCertificatePolicy() {
    // Starts from the client's current settings so that only the authority file changes. An empty
    // caFile in the settings leaves the present choice in place.
    engine::HttpClientSettings settings = engine::HttpClient::Shared().Settings();
    const std::string& caFile = engine::GmSettings::Current().caFile;
    if (!caFile.empty()) settings.caFile = caFile;
    engine::HttpClient::Shared().SetSettings(settings);
}

void TalGmControllerBase::OnFirstUpdate() {
    Log.Debug("Initializing");
    auto config = std::make_shared<TalGmConfig>(_gameId, _secretKey);
    // Registered before the handshake starts, so readiness is already wired up whenever the
    // provider finishes. This callback is what sets s_isInitialized and releases the actions
    // waiting in DoAfterInitialized.
    TalGm::RemoteSettings().DoAfterInitialized([] { SetIsInitialized(true); });
    TalGm::Initialize(config);
    engine::ObjectRef<TalGmControllerBase> self(this);
    DoAfterInitialized([self] {
        if (TalGmControllerBase* controller = self.Get()) controller->AfterInitialization();
    });
}

void TalGmControllerBase::AfterInitialization() {
    if (IdfaAuthenticationOnInitialize) TalGmIDFAController::TryToInitiateAuthorization(true, true, {});
    CheckUpdateRequired();
    // Ready from stored settings before the handshake: the minimum version is only known once
    // the handshake succeeds, so the check runs again then (a device that started offline still
    // learns that an update is required).
    if (!TalGm::IsInitialized()) {
        engine::ObjectRef<TalGmControllerBase> self(this);
        // This waits for the handshake, unlike the component's own DoAfterInitialized, which waits
        // for the remote settings.
        TalGm::DoAfterInitialized([self] {
            if (TalGmControllerBase* controller = self.Get()) controller->CheckUpdateRequired();
        });
    }
}

void TalGmControllerBase::CheckUpdateRequired() {
    std::optional<bool> updateRequired = IsUpdateRequired();
    if (updateRequired && *updateRequired) {
        Log.Error("Min Client Version requirement does NOT satisfied!");
        UpdateRequired.Invoke();
    }
}

// Has three outcomes: no value while the handshake has not succeeded, true when the client is
// older than the minimum, false otherwise. A minimum of 1.5 with client 1.2 gives true, and equal
// versions give false. A client version that is not a plain decimal counts as 0, so any positive
// minimum then requires an update.
std::optional<bool> TalGmControllerBase::IsUpdateRequired() {
    if (!TalGm::IsInitialized() || !TalGm::Config()) {
        Log.Error("Talvix GM is not initialized yet!");
        return std::nullopt;
    }
    const float clientVersion = TalGm::Config()->ClientVersion();
    const float minClientVersion = TalGm::GameSettings.MinClientVersion();
    Log.Debug("ClientVersion: " + TalGmText::Float(clientVersion));
    Log.Debug("MinClientVersion: " + TalGmText::Float(minClientVersion));
    return minClientVersion > clientVersion;
}

// Runs the action once: immediately when already ready, otherwise at the first event that finds
// the component ready. An empty action is ignored.
void TalGmControllerBase::DoAfterInitialized(std::function<void()> action) {
    if (!action) return;
    if (s_isInitialized) {
        action();
        return;
    }
    // The handler needs its own token to unsubscribe, but the token exists only after Add returns.
    // Sharing it lets the handler read the value assigned afterwards.
    auto token = std::make_shared<engine::EventToken>();
    *token = Initialized.Add([token, action = std::move(action)] {
        // SetIsInitialized raises the event for a change in either direction, so a change to false
        // leaves the action waiting.
        if (!s_isInitialized) return;
        Initialized.Remove(*token);
        action();
    });
}

// The flag changes before the event is raised because the waiting handlers test it. Setting the
// same value again raises nothing.
void TalGmControllerBase::SetIsInitialized(bool value) {
    if (value == s_isInitialized) return;
    s_isInitialized = value;
    Initialized.Invoke();
}

void TalGmControllerBase::OnPause(bool paused) {
    Log.Debug(TalGmText::Bool(paused));
    // The time is stored before subscribers are told, so they already read the new value. Only
    // entering a pause counts, not resuming, and the config is null until the first update.
    if (paused && !_firstFrame && TalGm::Config()) TalGm::Config()->SetLastActiveAt(engine::DateTime::UtcNow());
    if (_firstFrame) {
        Log.Debug("On first frame. Will not fire Pause event.");
        return;
    }
    PauseStateChanged.Invoke(paused);
}

void TalGmControllerBase::OnFocus(bool focused) {
    Log.Debug(TalGmText::Bool(focused));
    if (_firstFrame) {
        Log.Debug("On first frame. Will not fire Focus event.");
        return;
    }
    FocusStateChanged.Invoke(focused);
}

void TalGmControllerBase::OnQuit() {
    if (TalGm::Config()) TalGm::Config()->SetLastActiveAt(engine::DateTime::UtcNow());
    ApplicationQuit.Invoke();
}

void TalGmControllerBase::OnDestroyed() {
    if (TalGm::LiveTune) TalGm::LiveTune->QualitySettingsApplied.Remove(_qualityToken);
}

// The factor is (setting + 8) / 18, so 10 keeps the full size and 1 halves it: 1920 by 1080
// becomes 960 by 540.
void TalGmControllerBase::ScaledResolution(int qualitySetting, int initialWidth, int initialHeight, int& width,
                                           int& height) {
    const float multiplier = static_cast<float>(qualitySetting + 8) / 18.f;
    width = TalGmText::RoundToEven(multiplier * static_cast<float>(initialWidth));
    height = TalGmText::RoundToEven(multiplier * static_cast<float>(initialHeight));
}

void TalGmControllerBase::OnQualitySettingsApplied(int qualitySetting) {
    const float multiplier = static_cast<float>(qualitySetting + 8) / 18.f;
    Log.Debug("QualitySetting: " + std::to_string(qualitySetting) + "Multiplier: " + TalGmText::Float(multiplier),
              "ApplyQualitySettings");
    // Scaling starts from the initial size LiveTune holds, so repeated changes do not compound:
    // applying setting 1 twice gives half the initial size both times.
    const int initialWidth = TalGm::LiveTune ? TalGm::LiveTune->InitialWidth() : GmScreen::Width();
    const int initialHeight = TalGm::LiveTune ? TalGm::LiveTune->InitialHeight() : GmScreen::Height();
    int width = 0, height = 0;
    ScaledResolution(qualitySetting, initialWidth, initialHeight, width, height);
    GmScreen::SetResolution(width, height, true);
    Log.Debug("Resolution is set. W: " + std::to_string(width) + ", H: " + std::to_string(height));
    if (width != initialWidth || height != initialHeight) {
        Log.Debug("Resolution is changed!");
        ResolutionChanged.Invoke(width, height);
    }
}

// Stored as 1 or 0; a missing key means not forced.
bool TalGmControllerBase::IsCustomBuildNumberUsageForced() {
    return engine::PlayerPrefs::GetInt(kCustomBuildNumberForcedKey, 0) == 1;
}
void TalGmControllerBase::SetIsCustomBuildNumberUsageForced(bool value) {
    engine::PlayerPrefs::SetInt(kCustomBuildNumberForcedKey, value ? 1 : 0);
}
float TalGmControllerBase::CustomBuildNumber() { return engine::PlayerPrefs::GetFloat(kCustomBuildNumberKey, 0.f); }
void TalGmControllerBase::SetCustomBuildNumber(float value) {
    engine::PlayerPrefs::SetFloat(kCustomBuildNumberKey, value);
}

void TalGmControllerBase::ResetForTests() {
    Initialized.Clear();
    PauseStateChanged.Clear();
    FocusStateChanged.Clear();
    ApplicationQuit.Clear();
    UpdateRequired.Clear();
    ResolutionChanged.Clear();
    // Assigned directly rather than through SetIsInitialized, so a reset raises no event.
    s_isInitialized = false;
    SetInstance(nullptr);
    TalGmIDFAController::ResetForTests();
    CommonUiController::ResetForTests();
}

ENGINE_PROCESS_STATE_RESET(TalGmControllerBase, engine::ProcessState::kDefault) {
    TalGmControllerBase::ResetForTests();
}

}  // namespace crayon
