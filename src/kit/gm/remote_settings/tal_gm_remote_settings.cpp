#include "src/kit/gm/remote_settings/tal_gm_remote_settings.h"

#include "engine/platform/player_prefs.h"
#include "src/kit/gm/tal_gm.h"
#include "src/kit/gm/tal_gm_helper.h"
#include "src/kit/gm/tal_gm_text.h"

namespace crayon {

TalGmRemoteSettings::TalGmRemoteSettings() {
    _initializedToken = TalGm::Initialized.Add(
        [this](const JsonMap& parameters, TalGmGameSettings& settings) { VelGmOnInitialized(parameters, settings); });
    _statusToken = TalGm::StatusChanged.Add([this](InitializationStatus status) { VelGmOnStatusChanged(status); });
}

TalGmRemoteSettings::~TalGmRemoteSettings() {
    TalGm::Initialized.Remove(_initializedToken);
    TalGm::StatusChanged.Remove(_statusToken);
}

void TalGmRemoteSettings::ResetForTests() { s_settings.clear(); }

void TalGmRemoteSettings::LoadSettings(const std::string& text) {
    JsonValue parsed = Json::Deserialize(text);
    if (const JsonMap* map = parsed.AsMap()) s_settings = *map;
    else s_settings.clear();
}

void TalGmRemoteSettings::VelGmOnInitialized(const JsonMap& parameters, TalGmGameSettings&) {
    TalGm::Initialized.Remove(_initializedToken);
    TalGm::StatusChanged.Remove(_statusToken);
    auto it = parameters.find(kSettingsKey);
    if (it == parameters.end()) {
        Log.Debug("Server did NOT return any RemoteSettings");
        // The client still has to become ready: go on as an offline start would.
        UseStoredSettings();
        return;
    }
    const std::string text = TalGmText::Of(it->second);
    JsonValue parsed = it->second.IsNull() ? JsonValue() : Json::Deserialize(text);
    if (!parsed.AsMap()) {
        // Not settings at all (null, a number, broken text): the copy of the last good ones is
        // worth more than an empty set.
        Log.Warning("Server returned RemoteSettings that are NOT a JSON object; the stored ones are used: " +
                    TalGmHelper::Excerpt(text));
        UseStoredSettings();
        return;
    }
    s_settings = *parsed.AsMap();
    engine::PlayerPrefs::SetString(kSettingsKey, text);
    SetRemoteSettingsReceived(true);
}

void TalGmRemoteSettings::VelGmOnStatusChanged(InitializationStatus status) {
    if (status != InitializationStatus::WaitingToConnectInternet && status != InitializationStatus::Failed) return;
    TalGm::StatusChanged.Remove(_statusToken);
    UseStoredSettings();
}

void TalGmRemoteSettings::UseStoredSettings() {
    if (engine::PlayerPrefs::HasKey(kSettingsKey)) {
        LoadSettings(engine::PlayerPrefs::GetString(kSettingsKey));
        SetRemoteSettingsReceived(true);
    } else {
        SetRemoteSettingsReceived(false);
    }
}

const JsonValue* TalGmRemoteSettings::Find(const std::string& key) {
    if (!IsRemoteSettingsReceived) {
        Log.Error("VelRemoteSettings did NOT received!");
        return nullptr;
    }
    auto it = s_settings.find(key);
    return it == s_settings.end() ? nullptr : &it->second;
}

bool TalGmRemoteSettings::HasKey(const std::string& key) { return Find(key) != nullptr; }

int TalGmRemoteSettings::GetInt(const std::string& key, int defaultValue) {
    const JsonValue* value = Find(key);
    if (!value) return defaultValue;
    int32_t parsed = 0;
    TalGmText::ParseInt32(TalGmText::Of(*value), parsed);
    return parsed;
}

float TalGmRemoteSettings::GetFloat(const std::string& key, float defaultValue) {
    const JsonValue* value = Find(key);
    if (!value) return defaultValue;
    float parsed = 0;
    TalGmText::ParseFloat(TalGmText::Of(*value), parsed);
    return parsed;
}

bool TalGmRemoteSettings::GetBool(const std::string& key, bool defaultValue) {
    const JsonValue* value = Find(key);
    if (!value) return defaultValue;
    bool parsed = false;
    TalGmText::ParseBool(TalGmText::Of(*value), parsed);
    return parsed;
}

std::string TalGmRemoteSettings::GetString(const std::string& key, const std::string& defaultValue) {
    const JsonValue* value = Find(key);
    return value ? TalGmText::Of(*value) : defaultValue;
}

JsonMap TalGmRemoteSettings::GetObject(const std::string& key, const JsonMap& defaultValue) {
    const JsonValue* value = Find(key);
    if (value)
        if (const JsonMap* map = value->AsMap()) return *map;
    return defaultValue;
}

const JsonList* TalGmRemoteSettings::GetList(const std::string& key) {
    const JsonValue* value = Find(key);
    if (!value) return nullptr;
    const JsonList* list = value->AsList();
    if (!list) Log.Error("Incoming object is NOT list!!!!");
    return list;
}

}  // namespace crayon
