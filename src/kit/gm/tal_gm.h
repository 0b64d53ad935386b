#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/date_time.h"
#include "engine/core/event.h"
#include "engine/platform/http_client.h"
#include "engine/routines/routine.h"
#include "src/kit/gm/initialization_status.h"
#include "src/kit/gm/tal_gm_config.h"
#include "src/kit/gm/tal_gm_game_settings.h"
#include "src/kit/gm/tal_gm_live_tune.h"
#include "src/kit/gm/tal_gm_player_progress.h"
#include "src/kit/gm/tal_gm_reporting.h"
#include "src/kit/utils/json/json.h"
#include "src/kit/utils/log/tal_log.h"

namespace crayon {

class TalRemoteSettingsProvider;

// The process-wide client of the game-management service: the start-of-session handshake
// ("initialize"), its status and events, the request envelope every request of the client uses,
// and the objects that hang off the client. All state is static; Setup constructs the one
// instance, which fills it.
class TalGm {
public:
    using InitializedHandler = std::function<void(const JsonMap& parameters, TalGmGameSettings& settings)>;

    // Events
    // Raised once per successful handshake with the parsed answer and the merged game settings.
    static inline engine::Event<const JsonMap&, TalGmGameSettings&>& Initialized =
        *new engine::Event<const JsonMap&, TalGmGameSettings&>();
    static inline engine::Event<InitializationStatus>& StatusChanged = *new engine::Event<InitializationStatus>();

    // Objects of the client (made by the constructor, except the remote settings provider,
    // which is made on first access).
    static inline std::unique_ptr<TalGmReporting> Reporting;
    static inline std::unique_ptr<TalGmLiveTune> LiveTune;
    static inline std::unique_ptr<TalGmPlayerProgress> PlayerProgress;
    static TalRemoteSettingsProvider& RemoteSettings();
    static std::shared_ptr<TalRemoteSettingsProvider> RemoteSettingsShared();

    // Identity
    static inline int64_t PlayerId = 0;
    static bool IsInitialized() { return PlayerId != 0; }
    static InitializationStatus Status() { return s_status; }
    static TalGmConfig* Config() { return s_config.get(); }
    static inline TalGmGameSettings GameSettings;
    // The parsed answer of the last successful handshake.
    static const JsonMap& Parameters() { return s_parameters; }

    // What the last failed handshake attempt met, so that the game can say why it started
    // offline; absent until an attempt fails. Nothing of what was sent is kept.
    struct HandshakeFailure {
        engine::HttpFailure transport = engine::HttpFailure::None;  // None: the service answered
        long statusCode = 0;                                        // of the answer, else 0
        std::optional<int64_t> serverReturnCode;                    // the answer's "ServerReturnCode"
        std::string serviceMessage;                                 // the answer's "message"
        std::string detail;  // the transport's error, or why the client did not accept the answer
    };
    static const std::optional<HandshakeFailure>& LastHandshakeFailure() { return s_lastFailure; }

    // The platform id reported on platforms other than iOS and Android.
    static inline int SimulatePlatform = 0;
    static constexpr float kClientApiVersion = 1.2f;
    static constexpr float kRetryInterval = 10.f;
    // Time-outs of the handshake request in whole seconds: the first attempt, and every attempt
    // after a failure. Tests shorten them to keep real network waits brief.
    static constexpr int kInitializeTimeoutSeconds = 5;
    static constexpr int kRetryInitializeTimeoutSeconds = 10;
    static inline int InitializeTimeoutSeconds = kInitializeTimeoutSeconds;
    static inline int RetryInitializeTimeoutSeconds = kRetryInitializeTimeoutSeconds;

    static TalLog& Log();

    // The service's tracker endpoint, without a trailing slash (from the engine's GmSettings).
    static std::string TalGmTrackerUrl();

    // Constructs the client once with the game settings (later calls replace nothing).
    static void Setup(TalGmGameSettings gameSettings);
    static bool IsSetUp() { return static_cast<bool>(s_instance); }

    // Starts the handshake; waits for connectivity first.
    static void Initialize(std::shared_ptr<TalGmConfig> config);

    // The service clock: now (UTC) minus the difference while initialised, else now.
    static engine::DateTime ServerTimeNow();
    static engine::DateTime ServerTime() { return s_serverTime; }

    // The request envelope: "clientApiVersion", "secretKey", "gameId".
    static engine::HttpForm CreateRequest();
    // Posts a service request to TalGmTrackerUrl() + "/" + path (no Expect header, never
    // chunked; timeoutSeconds 0 is no time-out of its own).
    // onComplete, when given, runs on the main thread once the request has ended.
    static engine::HttpRequestPtr PostRequest(const std::string& path, const engine::HttpForm& form,
                                              int timeoutSeconds = 0, engine::HttpClient::Completion onComplete = {});

    static void OpenStorePage();
    static std::string StorePageUrl();

    static void DoAfterInitialized(InitializedHandler action);
    static void DoAfterInitialized(std::function<void()> action);

    // Tests: drops every object and every subscriber and goes back to the state at start.
    static void ResetForTests();

    ~TalGm();

private:
    explicit TalGm(TalGmGameSettings gameSettings);

    static void SetStatus(InitializationStatus status);
    static void StartHandshake();
    static engine::Routine InitializeRoutine();
    // True when the answer completed the handshake.
    static bool HandleInitializeAnswer(const engine::HttpRequest& request, bool sentAdvertiserId);
    static void FailureStep();
    static void NoteFailure(engine::HttpFailure transport, long statusCode, std::string detail, std::string_view body);
    static void SetServerTime(engine::DateTime serverTime);

    static inline std::unique_ptr<TalGm> s_instance;
    static inline std::shared_ptr<TalRemoteSettingsProvider> s_remoteSettings;
    static inline std::shared_ptr<TalGmConfig> s_config;
    static inline InitializationStatus s_status = InitializationStatus::NotStarted;
    static inline bool s_failedOnce = false;
    static inline JsonMap s_parameters;
    static inline std::optional<HandshakeFailure> s_lastFailure;
    static inline int64_t s_timeDifferenceTicks = 0;  // client clock minus service clock
    static inline engine::DateTime s_serverTime;
};

}  // namespace crayon
