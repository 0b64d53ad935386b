#pragma once

#include <optional>
#include <string>

#include "src/kit/utils/json/json.h"

namespace crayon {

// The game settings the client works with: built from the scene's GameSettings at start and
// merged with the "gameSettings" object of the handshake answer. Each field is also the key of
// the same name in that object. A text read from the service stays absent when its key is
// missing, so CopyFrom can tell "not sent" from "sent empty".
class TalGmGameSettings {
public:
    TalGmGameSettings() = default;
    TalGmGameSettings(std::string appStoreId, bool legacyMarketingEnabled, bool subscriptionEnabled,
                      bool persistentProgressEnabled);

    // Reads the fields present in a JSON object; other fields keep their empty values.
    static TalGmGameSettings FromJson(const JsonMap& object);
    // Compact JSON of the fields, by name, in declaration order (an absent text is written empty).
    std::string ToJson() const;

    // Merges settings read from the service (see the .cpp for the rules per field).
    void CopyFrom(const TalGmGameSettings& other);

    const std::string& AdjustFirstOpenEventToken() const { return Text(adjustFirstOpenEvent); }
    const std::string& AdjustFirstLevelCompletedEvent() const { return Text(adjustFirstLevelCompletedEvent); }
    const std::string& AdjustInterstitialAttemptEvent() const { return Text(adjustInterstitialAttemptEvent); }
    const std::string& AdjustInterstitialShowEvent() const { return Text(adjustInterstitialShowEvent); }
    const std::string& AdjustRewardedShowEvent() const { return Text(adjustRewardedShowEvent); }
    const std::string& AdjustPaymentInitEventToken() const { return Text(adjustPaymentInitEvent); }
    const std::string& AdjustGiftEventToken() const { return Text(adjustGiftEvent); }
    float MinClientVersion() const { return minClientVersion; }
    const std::string& AppStoreId() const { return Text(appStoreId); }
    bool TrackProgress() const { return trackProgress; }
    bool PushEnabled() const { return pushEnabled; }
    bool LiveTuneEnabled() const { return liveTuneEnabled; }
    bool SubscriptionEnabled() const { return subscriptionEnabled; }
    bool LeaderboardEnabled() const { return leaderboardEnabled; }
    bool LegacyMarketingEnabled() const { return legacyMarketingEnabled; }

    // Fields, in declaration order.
    std::optional<std::string> adjustFirstOpenEvent;
    std::optional<std::string> adjustFirstLevelCompletedEvent;
    std::optional<std::string> adjustInterstitialAttemptEvent;
    std::optional<std::string> adjustInterstitialShowEvent;
    std::optional<std::string> adjustRewardedShowEvent;
    std::optional<std::string> adjustPaymentInitEvent;
    std::optional<std::string> adjustGiftEvent;
    float minClientVersion = 0;
    std::optional<std::string> appStoreId;
    bool trackProgress = false;
    bool pushEnabled = false;
    bool liveTuneEnabled = false;
    bool subscriptionEnabled = false;
    bool leaderboardEnabled = false;
    bool legacyMarketingEnabled = false;
    bool PersistentProgressEnabled = false;

private:
    static const std::string& Text(const std::optional<std::string>& text);
};

}  // namespace crayon
