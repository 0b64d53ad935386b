/*
 * Fills the client's identity when it is constructed and keeps the parts that must outlive the
 * process in PlayerPrefs. The constructor reuses or creates the device id, decides whether this is
 * the first session, and requests the advertising id, whose answer comes back through
 * OnAdvertisingIdAnswer. The accessors for stored values read and write the preference store
 * directly, so no second copy can go stale. Dates pass through DateText and ParseDateText as
 * day-precision text, which UserAge then turns into whole days.
 */
#include "src/kit/gm/tal_gm_config.h"

#include <cstdio>
#include <cstring>

#include "engine/platform/device_info.h"
#include "engine/platform/player_prefs.h"
#include "src/kit/gm/tal_gm.h"
#include "src/kit/gm/tal_gm_text.h"
#include "src/kit/utils/connectivity/device_utility.h"

namespace crayon {

namespace {
using engine::PlayerPrefs;

// Indexed by month number minus one and matched exactly when reading back. Changing a spelling
// would make dates already stored unreadable, and ParseDateText would then answer with the current
// time.
constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
constexpr const char* kZeroAdvertisingId = "00000000-0000-0000-0000-000000000000";

// A function-local static is built on first use, so the override does not depend on the
// initialisation order of other statics.
std::optional<std::string>& VersionOverride() {
    static std::optional<std::string> version;
    return version;
}

// A missing key reads as false, as does any stored number other than 1.
bool StoredBool(const char* key) { return PlayerPrefs::GetInt(key, 0) == 1; }
void StoreBool(const char* key, bool value) { PlayerPrefs::SetInt(key, value ? 1 : 0); }
}  // namespace

TalGmConfig::TalGmConfig(int gameId, std::string secretKey)
    : _gameId(gameId), _secretKey(std::move(secretKey)), _self(std::make_shared<TalGmConfig*>(this)) {
    // The stored id wins over the one DeviceUtility reports, so the device keeps one identity
    // across sessions even if the reported id changes. An empty stored id counts as missing.
    _deviceId = SavedDeviceId();
    if (_deviceId.empty()) {
        _deviceId = DeviceUtility::GetDeviceUniqueId();
        SetSavedDeviceId(_deviceId);
    }
    _language = engine::DeviceInfo::SystemLanguage();
    _deviceModel = DeviceUtility::GetDeviceModel();
    _deviceOs = DeviceUtility::GetDeviceOs();
    // The presence of the key marks a returning player, not its value, which is 0. The launch date
    // is therefore written in the first session only and stays fixed as the base of UserAge.
    if (PlayerPrefs::HasKey(kIsFirstTimeKey)) {
        _isFirstSession = false;
    } else {
        _isFirstSession = true;
        PlayerPrefs::SetInt(kIsFirstTimeKey, 0);
        SetInitialLaunchTime(engine::DateTime::UtcNow());
    }
    // The callback holds a weak pointer instead of this, so a pending request neither prolongs the
    // config's life nor touches it after destruction.
    std::weak_ptr<TalGmConfig*> self = _self;
    engine::DeviceInfo::RequestAdvertisingIdentifierAsync(
        [self](const std::string& advertisingId, bool trackingEnabled, const std::string& /*error*/) {
            if (auto alive = self.lock()) (*alive)->OnAdvertisingIdAnswer(advertisingId, trackingEnabled);
        });
}

TalGmConfig::~TalGmConfig() = default;

// An all-zero id is stored as empty text and raises no event, yet still counts as received. In the
// other case the flag and the stored id are set before the event, so handlers can read both.
void TalGmConfig::OnAdvertisingIdAnswer(const std::string& advertisingId, bool trackingEnabled) {
    Log.Debug("Advertising Id Received. Id: " + advertisingId +
              ", TrackingEnabled: " + TalGmText::Bool(trackingEnabled));
    IsAdvertisingIdReceived = true;
    if (advertisingId == kZeroAdvertisingId) {
        SetAdvertisingId("");
        return;
    }
    SetAdvertisingId(advertisingId);
    AdvertisingIdReceived.Invoke();
}

int TalGmConfig::PlatformId() const {
    switch (engine::DeviceInfo::Platform()) {
        case engine::RuntimePlatform::IPhonePlayer: return 1;
        case engine::RuntimePlatform::Android: return 2;
        default: return TalGm::SimulatePlatform;
    }
}

bool TalGmConfig::TryGetClientVersion(float& version) {
    // An override set by a test wins over the build's version. ClientVersion goes through here
    // too, so both see the same text.
    const std::string text = VersionOverride() ? *VersionOverride() : engine::DeviceInfo::ApplicationVersion();
    return TalGmText::ParsePlainDecimal(text, version);
}

float TalGmConfig::ClientVersion() const {
    float version = 0;
    TryGetClientVersion(version);
    return version;
}

void TalGmConfig::SetApplicationVersionForTests(std::optional<std::string> version) {
    VersionOverride() = std::move(version);
}

// Counts from midnight UTC of the launch day, because the stored date has no time. A first launch
// on 07 March at 23:00 gives 1 on 08 March at 01:00, since 25 hours divided by 24 truncates to 1.
// Without a readable date the difference is about zero and the result is 0.
int TalGmConfig::UserAge() const {
    int64_t ticks = engine::DateTime::UtcNow().Ticks() - InitialLaunchTime().Ticks();
    return static_cast<int>(ticks / (engine::kTicksPerSecond * 86400));
}

std::string TalGmConfig::AdvertisingId() const { return PlayerPrefs::GetString(kAdvertisingIdKey); }
void TalGmConfig::SetAdvertisingId(const std::string& id) { PlayerPrefs::SetString(kAdvertisingIdKey, id); }
std::string TalGmConfig::PushToken() const { return PlayerPrefs::GetString(kPushTokenKey); }
void TalGmConfig::SetPushToken(const std::string& token) { PlayerPrefs::SetString(kPushTokenKey, token); }
bool TalGmConfig::IsAttributionUpdated() const { return StoredBool(kIsAttributionUpdatedKey); }
void TalGmConfig::SetIsAttributionUpdated(bool value) { StoreBool(kIsAttributionUpdatedKey, value); }
bool TalGmConfig::IsPushTokenSent() const { return StoredBool(kIsPushTokenSentKey); }
void TalGmConfig::SetIsPushTokenSent(bool value) { StoreBool(kIsPushTokenSentKey, value); }
std::string TalGmConfig::SavedDeviceId() const { return PlayerPrefs::GetString(kDeviceIdKey, ""); }
void TalGmConfig::SetSavedDeviceId(const std::string& id) { PlayerPrefs::SetString(kDeviceIdKey, id); }
bool TalGmConfig::IsAdvertisingIdUpdated() const { return StoredBool(kAdvertisingIdUpdatedKey); }
void TalGmConfig::SetIsAdvertisingIdUpdated(bool value) { StoreBool(kAdvertisingIdUpdatedKey, value); }

engine::DateTime TalGmConfig::InitialLaunchTime() const {
    return ParseDateText(PlayerPrefs::GetString(kInitialLaunchTimeKey));
}
// Times of this engine are UTC already.
void TalGmConfig::SetInitialLaunchTime(engine::DateTime time) {
    PlayerPrefs::SetString(kInitialLaunchTimeKey, DateText(time));
}
engine::DateTime TalGmConfig::LastActiveAt() const { return ParseDateText(PlayerPrefs::GetString(kLastActiveAtKey)); }
void TalGmConfig::SetLastActiveAt(engine::DateTime utc) { PlayerPrefs::SetString(kLastActiveAtKey, DateText(utc)); }

// The time of day is dropped, so reading the text back gives midnight UTC of the same day.
std::string TalGmConfig::DateText(engine::DateTime date) {
    char buffer[48];
    std::snprintf(buffer, sizeof(buffer), "%02d %s %04d", date.Day(), kMonths[date.Month() - 1], date.Year());
    return buffer;
}

engine::DateTime TalGmConfig::ParseDateText(const std::string& text) {
    int day = 0, year = 0;
    char month[16] = {};
    int consumed = 0;
    // The count from %n must equal the text's length, which rejects trailing characters: "07 March
    // 2024x" converts three fields but consumes 13 of 14 characters.
    if (std::sscanf(text.c_str(), "%2d %15s %4d%n", &day, month, &year, &consumed) == 3 &&
        consumed == static_cast<int>(text.size())) {
        for (int m = 0; m < 12; ++m) {
            if (std::strcmp(month, kMonths[m]) != 0) continue;
            // February is listed with 29 days and cut to 28 outside leap years: 2000 is a leap
            // year, 1900 is not. The day is checked before the DateTime is built, so "31 April
            // 2024" falls through to the current time.
            static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
            bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
            int maxDay = m == 1 && !leap ? 28 : kDays[m];
            if (year >= 1 && day >= 1 && day <= maxDay)
                return engine::DateTime(year, m + 1, day, 0, 0, 0, engine::DateTimeKind::Utc);
        }
    }
    return engine::DateTime::UtcNow();
}

}  // namespace crayon
