#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/date_time.h"
#include "engine/core/event.h"
#include "src/kit/utils/log/tal_log.h"

namespace crayon {

// The client's identity: game id and secret key, the device's id, model, OS and language, the
// first-launch facts, the A/B assignment and the one-time report flags kept in the preference
// store. One instance, made by the lifecycle component at its first update.
class TalGmConfig {
public:
    // Raised when a usable advertising id has been stored.
    static inline engine::Event<>& AdvertisingIdReceived = *new engine::Event<>();

    TalGmConfig(int gameId, std::string secretKey);
    ~TalGmConfig();
    TalGmConfig(const TalGmConfig&) = delete;
    TalGmConfig& operator=(const TalGmConfig&) = delete;

    int GameId() const { return _gameId; }
    // Sent in every request's envelope; never logged and never stored.
    const std::string& SecretKey() const { return _secretKey; }
    bool IsAdvertisingIdReceived = false;
    const std::string& DeviceId() const { return _deviceId; }
    const std::string& DeviceModel() const { return _deviceModel; }
    const std::string& DeviceOs() const { return _deviceOs; }
    const std::string& Language() const { return _language; }
    bool IsFirstSession() const { return _isFirstSession; }
    int32_t AbTestId = 0;
    int32_t AbTestGroup = 0;
    TalLog Log{"TalGmConfig", DebugLevels::Debug};

    // 1 on iOS, 2 on Android, otherwise TalGm::SimulatePlatform.
    int PlatformId() const;
    uint8_t Environment() const { return 3; }
    // The application version as a decimal number ("1.5" gives 1.5); 0 when it is not one.
    float ClientVersion() const;
    // False when the application version is not a plain decimal number.
    static bool TryGetClientVersion(float& version);
    // Whole days from the first launch day to now (UTC).
    int UserAge() const;

    std::string AdvertisingId() const;
    void SetAdvertisingId(const std::string& id);
    std::string PushToken() const;
    void SetPushToken(const std::string& token);
    engine::DateTime LastActiveAt() const;
    void SetLastActiveAt(engine::DateTime utc);
    bool IsAttributionUpdated() const;
    void SetIsAttributionUpdated(bool value);
    bool IsPushTokenSent() const;
    void SetIsPushTokenSent(bool value);
    std::string SavedDeviceId() const;
    void SetSavedDeviceId(const std::string& id);
    bool IsAdvertisingIdUpdated() const;
    void SetIsAdvertisingIdUpdated(bool value);

    std::string GetNonEmptyRefSource() const { return "NotIntegrated"; }

    // The stored date text: the en-GB long date ("07 March 2024"); written and read here only.
    static std::string DateText(engine::DateTime date);
    // Now (UTC) for a missing or unreadable text.
    static engine::DateTime ParseDateText(const std::string& text);

    // Preference keys.
    static constexpr const char* kIsFirstTimeKey = "gmIsFirstTime";
    static constexpr const char* kInitialLaunchTimeKey = "gmInitialLaunchTime";
    static constexpr const char* kLastActiveAtKey = "gmLastActiveAt";
    static constexpr const char* kDeviceIdKey = "gmDeviceId";
    static constexpr const char* kAdvertisingIdKey = "gmAdvertisingId";
    static constexpr const char* kAdvertisingIdUpdatedKey = "gmAdvertisingIdUpdated";
    static constexpr const char* kPushTokenKey = "gmPushToken";
    static constexpr const char* kIsPushTokenSentKey = "gmIsPushTokenSent";
    static constexpr const char* kIsAttributionUpdatedKey = "gmIsAttributionUpdated";

    // Tests: an application version to use instead of the build's (nullopt: the build's).
    static void SetApplicationVersionForTests(std::optional<std::string> version);

private:
    engine::DateTime InitialLaunchTime() const;
    void SetInitialLaunchTime(engine::DateTime time);
    void OnAdvertisingIdAnswer(const std::string& advertisingId, bool trackingEnabled);

    int _gameId;
    std::string _secretKey;
    std::string _deviceId;
    std::string _deviceModel;
    std::string _deviceOs;
    std::string _language;
    bool _isFirstSession = false;
    // The advertising-id answer arrives a frame later; it is dropped once this object is gone.
    std::shared_ptr<TalGmConfig*> _self;
};

}  // namespace crayon
