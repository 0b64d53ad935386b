#include "src/kit/gm/tal_gm.h"

#include <cmath>
#include <limits>
#include <optional>

#include "engine/core/process_state.h"
#include "engine/platform/device_info.h"
#include "engine/platform/settings.h"
#include "src/kit/gm/remote_settings/tal_gm_remote_settings.h"
#include "src/kit/gm/tal_gm_helper.h"
#include "src/kit/gm/tal_gm_live_tune.h"
#include "src/kit/gm/tal_gm_player_progress.h"
#include "src/kit/gm/tal_gm_reporting.h"
#include "src/kit/gm/tal_gm_text.h"
#include "src/kit/gm/wait_until_with_timeout.h"
#include "src/kit/utils/connectivity/internet_connection_controller.h"
#include "src/kit/utils/coroutine/coroutine_controller.h"

namespace crayon {

namespace {
// A value of the answer as a 32-bit integer: a whole number in range, or a text holding one.
std::optional<int32_t> ToInt32(const JsonValue& value) {
    if (const int64_t* i = value.AsInt()) {
        if (*i < std::numeric_limits<int32_t>::min() || *i > std::numeric_limits<int32_t>::max()) return std::nullopt;
        return static_cast<int32_t>(*i);
    }
    if (const double* d = value.AsDouble()) {
        if (!std::isfinite(*d)) return std::nullopt;
        double rounded = std::nearbyint(*d);
        if (rounded < std::numeric_limits<int32_t>::min() || rounded > std::numeric_limits<int32_t>::max())
            return std::nullopt;
        return static_cast<int32_t>(rounded);
    }
    if (const std::string* text = value.AsString()) {
        int32_t parsed = 0;
        if (TalGmText::ParseInt32(*text, parsed)) return parsed;
    }
    return std::nullopt;
}

std::optional<int64_t> ToInt64(const JsonValue& value) {
    if (const int64_t* i = value.AsInt()) return *i;
    if (const double* d = value.AsDouble()) {
        if (!std::isfinite(*d) || std::fabs(*d) >= 9.2e18) return std::nullopt;
        return static_cast<int64_t>(std::nearbyint(*d));
    }
    if (const std::string* text = value.AsString()) {
        int64_t parsed = 0;
        if (TalGmText::ParseInt64(*text, parsed)) return parsed;
    }
    return std::nullopt;
}

const JsonValue* Find(const JsonMap& map, const char* key) {
    auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

void LogFailure(long statusCode, const std::string& error, const std::string& body) {
    TalGm::Log().Error("Initialization FAILED!\nresponseCode: " + std::to_string(statusCode) + "\nerror: " + error +
                       "\ntext: " + TalGmHelper::Excerpt(body));
}
}  // namespace

const char* InitializationStatusName(InitializationStatus status) {
    switch (status) {
        case InitializationStatus::Failed: return "Failed";
        case InitializationStatus::NotStarted: return "NotStarted";
        case InitializationStatus::Initializing: return "Initializing";
        case InitializationStatus::RetryingToSolveConnectionProblems: return "RetryingToSolveConnectionProblems";
        case InitializationStatus::WaitingToConnectInternet: return "WaitingToConnectInternet";
        case InitializationStatus::Initialized: return "Initialized";
    }
    return "Unknown";
}

TalLog& TalGm::Log() {
    static TalLog log("TalGm", DebugLevels::Debug);
    return log;
}

std::string TalGm::TalGmTrackerUrl() {
    std::string url = engine::GmSettings::Current().gmUrl;
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

TalGm::TalGm(TalGmGameSettings gameSettings) {
    GameSettings = std::move(gameSettings);
    Reporting = std::make_unique<TalGmReporting>();
    LiveTune = std::make_unique<TalGmLiveTune>();
    PlayerProgress = std::make_unique<TalGmPlayerProgress>(GameSettings.PersistentProgressEnabled);
}

TalGm::~TalGm() = default;

void TalGm::Setup(TalGmGameSettings gameSettings) {
    if (s_instance) {
        Log().Warning("The client is already set up; the new game settings are ignored.", "Setup");
        return;
    }
    s_instance.reset(new TalGm(std::move(gameSettings)));
}

std::shared_ptr<TalRemoteSettingsProvider> TalGm::RemoteSettingsShared() {
    if (!s_remoteSettings) s_remoteSettings = std::make_shared<TalGmRemoteSettings>();
    return s_remoteSettings;
}

TalRemoteSettingsProvider& TalGm::RemoteSettings() { return *RemoteSettingsShared(); }

void TalGm::SetStatus(InitializationStatus status) {
    if (status == s_status) return;
    s_status = status;
    StatusChanged.Invoke(status);
}

void TalGm::Initialize(std::shared_ptr<TalGmConfig> config) {
    if (IsInitialized()) {
        Log().Error("Already initialized!", "Initialize");
        return;
    }
    s_config = std::move(config);
    if (!s_config || s_config->GameId() == 0) {
        Log().Error("Please change default gameId to a valid value!");
        return;
    }
    if (!InternetConnectionController::HasConnection()) SetStatus(InitializationStatus::WaitingToConnectInternet);
    InternetConnectionController::DoAfterConnectionAvailable([] { StartHandshake(); });
}

void TalGm::StartHandshake() {
    Log().Debug("Initialization is started");
    SetStatus(InitializationStatus::Initializing);
    CoroutineController::StartCoroutine(InitializeRoutine(), false);
}

engine::Routine TalGm::InitializeRoutine() {
    return []() -> engine::Routine {
        if (IsInitialized()) {
            Log().Error("Already initialized!", "InitializeRoutine");
            co_return;
        }
        std::shared_ptr<TalGmConfig> config = s_config;
        if (engine::DeviceInfo::Platform() == engine::RuntimePlatform::IPhonePlayer) {
            co_await WaitUntilWithTimeout([config] { return config->IsAdvertisingIdReceived; }, 5.f);
        }

        const std::string advertisingId = config->AdvertisingId();
        if (Log().Enabled(DebugLevels::Debug)) {
            Log().Debug("GameId: " + std::to_string(config->GameId()));
            Log().Debug("PlatformId: " + std::to_string(config->PlatformId()));
            Log().Debug("DeviceId: " + config->DeviceId());
            Log().Debug("AdvertisingId: " + advertisingId);
            Log().Debug("UserAge: " + std::to_string(config->UserAge()));
            Log().Debug("Language: " + config->Language());
            Log().Debug("DeviceModel: " + config->DeviceModel());
            Log().Debug("DeviceOs: " + config->DeviceOs());
        }

        float clientVersion = 0;
        if (!TalGmConfig::TryGetClientVersion(clientVersion)) {
            // Nothing sensible can be sent as the client version; fail like any other attempt.
            LogFailure(0, "the application version is not a decimal number", "");
            NoteFailure(engine::HttpFailure::None, 0, "the application version is not a decimal number", "");
            FailureStep();
            co_return;
        }

        engine::HttpForm form = CreateRequest();
        form.AddField("platform", config->PlatformId());
        form.AddField("environment", static_cast<int>(config->Environment()));
        form.AddField("deviceId", config->DeviceId());
        form.AddField("userAge", config->UserAge());
        form.AddField("lang", config->Language());
        form.AddField("deviceModel", config->DeviceModel());
        form.AddField("deviceOs", config->DeviceOs());
        form.AddField("clientVersion", TalGmText::Float(clientVersion));
        bool sentAdvertiserId = false;
        if (!advertisingId.empty()) {
            form.AddField("advertiserId", advertisingId);
            sentAdvertiserId = true;
        }
        form.AddField("refSource", "NotIntegrated");
        form.AddField("adjustId", "NotIntegrated");

        Log().Debug("Sending INITIALIZATION request to server: " + TalGmTrackerUrl());
        int timeout = InitializeTimeoutSeconds;
        if (s_failedOnce) {
            SetStatus(InitializationStatus::RetryingToSolveConnectionProblems);
            timeout = RetryInitializeTimeoutSeconds;
        }
        engine::HttpRequestPtr request = PostRequest("initialize", form, timeout);
        co_await engine::WaitForHttpRequest(request);
        Log().Debug("Received initialization response.");
        if (!HandleInitializeAnswer(*request, sentAdvertiserId)) FailureStep();
    }()
                       .Named("TalGm", "InitializeRoutine");
}

bool TalGm::HandleInitializeAnswer(const engine::HttpRequest& request, bool sentAdvertiserId) {
    std::optional<JsonMap> result;
    if (request.StatusCode() != 200 || !TalGmHelper::GetServerResult(request.Body(), result)) {
        LogFailure(request.StatusCode(), request.Error(), request.Body());
        NoteFailure(request.Failure(), request.StatusCode(), request.Error(), request.Body());
        return false;
    }

    // Both are needed to complete; an answer without them is a failed attempt, not a success.
    const JsonValue* playerIdValue = Find(*result, "playerId");
    const int64_t* playerId = playerIdValue ? playerIdValue->AsInt() : nullptr;
    if (!playerId || *playerId == 0) {
        LogFailure(request.StatusCode(), "the answer has no \"playerId\"", request.Body());
        NoteFailure(request.Failure(), request.StatusCode(), "the answer has no \"playerId\"", request.Body());
        return false;
    }
    const JsonValue* gameSettingsValue = Find(*result, "gameSettings");
    JsonValue gameSettingsJson = gameSettingsValue && !gameSettingsValue->IsNull()
                                     ? Json::Deserialize(TalGmText::Of(*gameSettingsValue))
                                     : JsonValue();
    if (!gameSettingsJson.AsMap()) {
        LogFailure(request.StatusCode(), "the answer has no \"gameSettings\" object", request.Body());
        NoteFailure(request.Failure(), request.StatusCode(), "the answer has no \"gameSettings\" object",
                    request.Body());
        return false;
    }

    s_parameters = std::move(*result);
    PlayerId = *playerId;
    if (const JsonValue* abTestId = Find(s_parameters, "abTestId")) {
        const JsonValue* abTestGroup = Find(s_parameters, "abTestGroup");
        std::optional<int32_t> id = ToInt32(*abTestId);
        std::optional<int32_t> group = abTestGroup ? ToInt32(*abTestGroup) : std::nullopt;
        if (id && group) {
            s_config->AbTestId = *id;
            s_config->AbTestGroup = *group;
        } else {
            Log().Warning(
                "A/B test values are not 32-bit integers and are ignored: abTestId = " + TalGmText::Of(*abTestId) +
                ", abTestGroup = " + (abTestGroup ? TalGmText::Of(*abTestGroup) : ""));
        }
    }
    if (sentAdvertiserId) s_config->SetIsAdvertisingIdUpdated(true);
    GameSettings.CopyFrom(TalGmGameSettings::FromJson(*gameSettingsJson.AsMap()));
    if (const JsonValue* serverTime = Find(s_parameters, "serverTime")) {
        // A time outside the dates (not positive, past the year 9999, beyond 64 bits, which
        // the reader gives as 0) would pin every session key to one second or to year 1.
        const int64_t maxMs = (engine::DateTime::kMaxTicks - engine::kUnixEpochTicks) / 10000;
        std::optional<int64_t> ms = ToInt64(*serverTime);
        if (!ms) {
            Log().Warning("\"serverTime\" is not a number and is ignored: " + TalGmText::Of(*serverTime));
        } else if (*ms <= 0 || *ms > maxMs) {
            Log().Warning("\"serverTime\" is outside the range of dates and is ignored: " + TalGmText::Of(*serverTime));
        } else {
            SetServerTime(engine::DateTime(engine::kUnixEpochTicks + *ms * 10000, engine::DateTimeKind::Utc));
        }
    }

    Initialized.Invoke(s_parameters, GameSettings);
    SetStatus(InitializationStatus::Initialized);
    Log().Debug("Initialization to GM server completed! PlayerId: " + std::to_string(PlayerId), "InitializeRoutine");
    return true;
}

void TalGm::NoteFailure(engine::HttpFailure transport, long statusCode, std::string detail, std::string_view body) {
    HandshakeFailure failure;
    failure.transport = transport;
    failure.statusCode = statusCode;
    failure.detail = std::move(detail);
    const JsonValue parsed = body.empty() ? JsonValue() : Json::Deserialize(body);
    if (const JsonMap* map = parsed.AsMap()) {
        if (const JsonValue* code = Find(*map, "ServerReturnCode")) failure.serverReturnCode = ToInt64(*code);
        if (const JsonValue* message = Find(*map, "message"); message && message->AsString())
            failure.serviceMessage = *message->AsString();
    }
    s_lastFailure = std::move(failure);
}

void TalGm::FailureStep() {
    s_failedOnce = true;
    CoroutineController::DoAfterGivenTime(
        kRetryInterval, [] { Initialize(s_config); }, {}, false, true);
    SetStatus(InitializationStatus::Failed);
}

void TalGm::SetServerTime(engine::DateTime serverTime) {
    s_serverTime = serverTime;
    s_timeDifferenceTicks = engine::DateTime::UtcNow().Ticks() - serverTime.Ticks();
    Log().Info("Server Time is set to " + ServerTimeNow().ToString() + " Time Difference is " +
               TalGmText::Double(static_cast<double>(s_timeDifferenceTicks) / engine::kTicksPerSecond));
}

engine::DateTime TalGm::ServerTimeNow() {
    engine::DateTime now = engine::DateTime::UtcNow();
    if (!IsInitialized()) return now;
    return now.AddTicks(-s_timeDifferenceTicks);
}

engine::HttpForm TalGm::CreateRequest() {
    engine::HttpForm form;
    form.AddField("clientApiVersion", TalGmText::Float(kClientApiVersion));
    form.AddField("secretKey", s_config ? s_config->SecretKey() : std::string());
    form.AddField("gameId", s_config ? s_config->GameId() : 0);
    return form;
}

engine::HttpRequestPtr TalGm::PostRequest(const std::string& path, const engine::HttpForm& form, int timeoutSeconds,
                                          engine::HttpClient::Completion onComplete) {
    engine::HttpRequestOptions options;
    options.timeoutSeconds = timeoutSeconds;
    return engine::HttpClient::Shared().Post(TalGmTrackerUrl() + "/" + path, form, options, std::move(onComplete));
}

std::string TalGm::StorePageUrl() {
    const std::string id = engine::HttpForm::EncodeComponent(GameSettings.AppStoreId());
    if (engine::DeviceInfo::Platform() == engine::RuntimePlatform::Android)
        return "https://play.google.com/store/apps/details?id=" + id;
    return "https://apps.apple.com/app/id" + id;
}

void TalGm::OpenStorePage() { engine::DeviceInfo::OpenURL(StorePageUrl()); }

void TalGm::DoAfterInitialized(InitializedHandler action) {
    if (!action) return;
    if (IsInitialized()) {
        action(s_parameters, GameSettings);
        return;
    }
    Initialized.AddOnce(
        [action = std::move(action)](const JsonMap&, TalGmGameSettings&) { action(s_parameters, GameSettings); });
}

void TalGm::DoAfterInitialized(std::function<void()> action) {
    if (!action) return;
    DoAfterInitialized([action = std::move(action)](const JsonMap&, TalGmGameSettings&) { action(); });
}

void TalGm::ResetForTests() {
    Initialized.Clear();
    StatusChanged.Clear();
    TalGmConfig::AdvertisingIdReceived.Clear();
    TalGmRemoteSettings::ResetForTests();
    s_remoteSettings.reset();
    PlayerProgress.reset();
    LiveTune.reset();
    Reporting.reset();
    s_instance.reset();
    s_config.reset();
    PlayerId = 0;
    GameSettings = TalGmGameSettings();
    s_parameters.clear();
    s_lastFailure.reset();
    s_status = InitializationStatus::NotStarted;
    s_failedOnce = false;
    s_timeDifferenceTicks = 0;
    s_serverTime = engine::DateTime();
    SimulatePlatform = 0;
    InitializeTimeoutSeconds = kInitializeTimeoutSeconds;
    RetryInitializeTimeoutSeconds = kRetryInitializeTimeoutSeconds;
    TalGmReporting::RequestTimeoutSeconds = TalGmReporting::kRequestTimeoutSeconds;
    TalGmSessionReporting::RequestTimeoutSeconds = TalGmSessionReporting::kRequestTimeoutSeconds;
    TalGmPlayerProgress::RequestTimeoutSeconds = TalGmPlayerProgress::kRequestTimeoutSeconds;
    TalGmConfig::SetApplicationVersionForTests(std::nullopt);
}

ENGINE_PROCESS_STATE_RESET(TalGm, engine::ProcessState::kDefault) { TalGm::ResetForTests(); }

}  // namespace crayon
