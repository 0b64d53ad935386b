#include "src/kit/gm/tal_gm_game_settings.h"

#include <cmath>
#include <limits>

#include "src/kit/gm/tal_gm_text.h"

namespace crayon {

namespace {
struct TextField {
    const char* name;
    std::optional<std::string> TalGmGameSettings::*field;
};
struct FlagField {
    const char* name;
    bool TalGmGameSettings::*field;
};

// The texts, in declaration order (appStoreId sits between minClientVersion and the flags).
constexpr TextField kAdjustTexts[] = {
    {"adjustFirstOpenEvent", &TalGmGameSettings::adjustFirstOpenEvent},
    {"adjustFirstLevelCompletedEvent", &TalGmGameSettings::adjustFirstLevelCompletedEvent},
    {"adjustInterstitialAttemptEvent", &TalGmGameSettings::adjustInterstitialAttemptEvent},
    {"adjustInterstitialShowEvent", &TalGmGameSettings::adjustInterstitialShowEvent},
    {"adjustRewardedShowEvent", &TalGmGameSettings::adjustRewardedShowEvent},
    {"adjustPaymentInitEvent", &TalGmGameSettings::adjustPaymentInitEvent},
    {"adjustGiftEvent", &TalGmGameSettings::adjustGiftEvent},
};
constexpr FlagField kFlags[] = {
    {"trackProgress", &TalGmGameSettings::trackProgress},
    {"pushEnabled", &TalGmGameSettings::pushEnabled},
    {"liveTuneEnabled", &TalGmGameSettings::liveTuneEnabled},
    {"subscriptionEnabled", &TalGmGameSettings::subscriptionEnabled},
    {"leaderboardEnabled", &TalGmGameSettings::leaderboardEnabled},
    {"legacyMarketingEnabled", &TalGmGameSettings::legacyMarketingEnabled},
};

std::optional<std::string> ReadText(const JsonMap& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end()) return std::nullopt;
    if (const std::string* text = it->second.AsString()) return *text;
    return std::nullopt;
}
}  // namespace

TalGmGameSettings::TalGmGameSettings(std::string appStoreId, bool legacyMarketingEnabled, bool subscriptionEnabled,
                                     bool persistentProgressEnabled)
    : appStoreId(std::move(appStoreId)),
      subscriptionEnabled(subscriptionEnabled),
      legacyMarketingEnabled(legacyMarketingEnabled),
      PersistentProgressEnabled(persistentProgressEnabled) {}

const std::string& TalGmGameSettings::Text(const std::optional<std::string>& text) {
    static const std::string empty;
    return text ? *text : empty;
}

TalGmGameSettings TalGmGameSettings::FromJson(const JsonMap& object) {
    TalGmGameSettings settings;
    for (const TextField& text : kAdjustTexts) settings.*text.field = ReadText(object, text.name);
    settings.appStoreId = ReadText(object, "appStoreId");
    const JsonValue& version = object.count("minClientVersion") ? object.at("minClientVersion") : JsonValue();
    if (const double* d = version.AsDouble()) settings.minClientVersion = static_cast<float>(*d);
    else if (const int64_t* i = version.AsInt()) settings.minClientVersion = static_cast<float>(*i);
    for (const FlagField& flag : kFlags) {
        auto it = object.find(flag.name);
        const bool* value = it == object.end() ? nullptr : it->second.AsBool();
        settings.*flag.field = value && *value;
    }
    return settings;
}

std::string TalGmGameSettings::ToJson() const {
    std::string out = "{";
    auto add = [&](const char* name, const std::string& valueJson) {
        if (out.size() > 1) out += ',';
        out += TalGmText::ToJson(JsonValue(std::string(name)));
        out += ':';
        out += valueJson;
    };
    for (const TextField& text : kAdjustTexts) add(text.name, TalGmText::ToJson(JsonValue(Text(this->*text.field))));
    add("minClientVersion", TalGmText::Float(minClientVersion));
    add("appStoreId", TalGmText::ToJson(JsonValue(Text(appStoreId))));
    for (const FlagField& flag : kFlags) add(flag.name, this->*flag.field ? "true" : "false");
    add("PersistentProgressEnabled", PersistentProgressEnabled ? "true" : "false");
    out += '}';
    return out;
}

void TalGmGameSettings::CopyFrom(const TalGmGameSettings& other) {
    // Texts the service did not send keep their value; an empty text that it sent is copied.
    for (const TextField& text : kAdjustTexts)
        if (other.*text.field) this->*text.field = other.*text.field;
    if (other.appStoreId) appStoreId = other.appStoreId;
    // 0 means "not set on the service" and leaves the current minimum.
    if (std::fabs(other.minClientVersion) > std::numeric_limits<float>::denorm_min())
        minClientVersion = other.minClientVersion;
    // Flags are always taken: a flag the service leaves out is off.
    for (const FlagField& flag : kFlags) this->*flag.field = other.*flag.field;
    // PersistentProgressEnabled belongs to the game's own setup and is never replaced.
}

}  // namespace crayon
