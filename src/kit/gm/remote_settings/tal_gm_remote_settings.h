#pragma once

#include <string>

#include "engine/core/event.h"
#include "src/kit/gm/initialization_status.h"
#include "src/kit/gm/remote_settings/tal_remote_settings_provider.h"
#include "src/kit/gm/tal_gm_game_settings.h"

namespace crayon {

// Remote settings fed by the game-management handshake. The last object received is kept in
// the preference store under "settings", so an offline start or a failed handshake works with
// the settings of the last successful one.
class TalGmRemoteSettings : public TalRemoteSettingsProvider {
public:
    static constexpr const char* kSettingsKey = "settings";

    TalGmRemoteSettings();
    ~TalGmRemoteSettings() override;

    bool HasKey(const std::string& key) override;
    int GetInt(const std::string& key, int defaultValue) override;
    float GetFloat(const std::string& key, float defaultValue) override;
    bool GetBool(const std::string& key, bool defaultValue) override;
    std::string GetString(const std::string& key, const std::string& defaultValue) override;
    JsonMap GetObject(const std::string& key, const JsonMap& defaultValue) override;

    // Tests: the settings map back to empty.
    static void ResetForTests();

protected:
    const JsonList* GetList(const std::string& key) override;

private:
    void VelGmOnInitialized(const JsonMap& parameters, TalGmGameSettings& gameSettings);
    void VelGmOnStatusChanged(InitializationStatus status);
    void UseStoredSettings();
    // Replaces the map by the object in text; a text that is no object leaves the map empty.
    static void LoadSettings(const std::string& text);
    // The value under key, or null; logs when no settings are loaded.
    const JsonValue* Find(const std::string& key);

    static inline JsonMap s_settings;
    engine::EventToken _initializedToken;
    engine::EventToken _statusToken;
};

}  // namespace crayon
