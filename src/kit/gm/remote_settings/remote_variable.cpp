#include "src/kit/gm/remote_settings/remote_variable.h"

#include "src/kit/gm/remote_settings/tal_remote_settings_provider.h"
#include "src/kit/gm/tal_gm.h"

namespace crayon {

RemoteVariable::~RemoteVariable() {
    if (auto provider = _provider.lock()) provider->RemoteSettingsReceived.Remove(_token);
}

void RemoteVariable::Bind() {
    if (_remoteKey.empty()) return;
    std::shared_ptr<TalRemoteSettingsProvider> provider = TalGm::RemoteSettingsShared();
    _provider = provider;
    Refresh();
    _token = provider->RemoteSettingsReceived.Add([this](bool) { Refresh(); });
}

void RemoteVariable::Refresh() {
    std::shared_ptr<TalRemoteSettingsProvider> provider = _provider.lock();
    if (!provider || !provider->IsRemoteSettingsReceived) return;
    if (!provider->HasKey(_remoteKey)) {
        _log.Error("Key: '" + _remoteKey + "' does not exist in VelRemoteSettings.");
        return;
    }
    UpdateValue(*provider);
    IsUpdated = true;
    ValueUpdated.Invoke();
}

void RemoteInt::UpdateValue(TalRemoteSettingsProvider& provider) { _value = provider.GetInt(RemoteKey(), 0); }
void RemoteBool::UpdateValue(TalRemoteSettingsProvider& provider) { _value = provider.GetBool(RemoteKey(), false); }
void RemoteFloat::UpdateValue(TalRemoteSettingsProvider& provider) { _value = provider.GetFloat(RemoteKey(), 0.f); }
void RemoteString::UpdateValue(TalRemoteSettingsProvider& provider) {
    _value = provider.GetString(RemoteKey(), std::string());
}

}  // namespace crayon
