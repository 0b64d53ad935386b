#pragma once

#include <memory>
#include <string>

#include "engine/core/event.h"
#include "src/kit/gm/tal_gm_text.h"
#include "src/kit/utils/log/tal_log.h"

namespace crayon {

class TalRemoteSettingsProvider;

// A value with a remote key and a default that takes the service's value whenever remote
// settings arrive (or at once, when they are already there) and announces each update.
// Bound to the process-wide provider TalGm::RemoteSettings(); not copyable, since the provider
// holds a subscription to this very object.
class RemoteVariable {
public:
    virtual ~RemoteVariable();
    RemoteVariable(const RemoteVariable&) = delete;
    RemoteVariable& operator=(const RemoteVariable&) = delete;

    engine::Event<> ValueUpdated;
    bool IsUpdated = false;
    const std::string& RemoteKey() const { return _remoteKey; }

    virtual std::string ConvertToString() const = 0;
    std::string ToString() const { return ConvertToString(); }
    operator std::string() const { return ConvertToString(); }

protected:
    explicit RemoteVariable(std::string remoteKey) : _remoteKey(std::move(remoteKey)) {}
    // Reads the provider into the value, with the type's zero as the default.
    virtual void UpdateValue(TalRemoteSettingsProvider& provider) = 0;
    // Called by the concrete constructor, once the value can be updated: refreshes once and
    // follows the provider's arrivals (nothing for an empty key).
    void Bind();

    TalLog _log{"RemoteVariable", DebugLevels::Info};

private:
    void Refresh();

    std::string _remoteKey;
    std::weak_ptr<TalRemoteSettingsProvider> _provider;
    engine::EventToken _token;
};

// The typed part shared by the four remote value kinds.
template <class T>
class RemoteValue : public RemoteVariable {
public:
    const T& Value() const { return _value; }
    const T& Default() const { return _defaultValue; }
    const T& DefaultValue() const { return _defaultValue; }
    operator T() const { return _value; }

protected:
    RemoteValue(std::string remoteKey, T defaultValue)
        : RemoteVariable(std::move(remoteKey)), _defaultValue(defaultValue), _value(std::move(defaultValue)) {}

    T _defaultValue;
    T _value;
};

class RemoteInt final : public RemoteValue<int> {
public:
    RemoteInt(std::string remoteKey, int defaultValue) : RemoteValue(std::move(remoteKey), defaultValue) { Bind(); }
    std::string ConvertToString() const override { return std::to_string(_value); }

protected:
    void UpdateValue(TalRemoteSettingsProvider& provider) override;
};

class RemoteBool final : public RemoteValue<bool> {
public:
    RemoteBool(std::string remoteKey, bool defaultValue) : RemoteValue(std::move(remoteKey), defaultValue) { Bind(); }
    std::string ConvertToString() const override { return TalGmText::Bool(_value); }

protected:
    void UpdateValue(TalRemoteSettingsProvider& provider) override;
};

class RemoteFloat final : public RemoteValue<float> {
public:
    RemoteFloat(std::string remoteKey, float defaultValue) : RemoteValue(std::move(remoteKey), defaultValue) { Bind(); }
    std::string ConvertToString() const override { return TalGmText::Float(_value); }

protected:
    void UpdateValue(TalRemoteSettingsProvider& provider) override;
};

class RemoteString final : public RemoteValue<std::string> {
public:
    RemoteString(std::string remoteKey, std::string defaultValue)
        : RemoteValue(std::move(remoteKey), std::move(defaultValue)) {
        Bind();
    }
    std::string ConvertToString() const override { return _value; }

protected:
    void UpdateValue(TalRemoteSettingsProvider& provider) override;
};

}  // namespace crayon
