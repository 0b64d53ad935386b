#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/event.h"
#include "src/kit/gm/tal_gm_text.h"
#include "src/kit/utils/json/json.h"
#include "src/kit/utils/log/tal_log.h"

namespace crayon {

// A source of remote settings: a flat set of keyed values tuned on a service. It becomes
// initialized once, when settings (or the decision that there are none) are available.
class TalRemoteSettingsProvider {
public:
    virtual ~TalRemoteSettingsProvider() = default;

    engine::Event<bool> Initialized;             // (isSuccess)
    engine::Event<bool> RemoteSettingsReceived;  // (isSuccess)
    TalLog Log{"TalRemoteSettingsProvider", DebugLevels::Info};
    bool IsInitialized = false;
    bool IsRemoteSettingsReceived = false;

    // Runs the action now when initialized, else once at the next Initialized (whatever isSuccess).
    void DoAfterInitialized(std::function<void()> action);

    virtual bool HasKey(const std::string& key) = 0;
    virtual int GetInt(const std::string& key, int defaultValue) = 0;
    virtual float GetFloat(const std::string& key, float defaultValue) = 0;
    virtual bool GetBool(const std::string& key, bool defaultValue) = 0;
    virtual std::string GetString(const std::string& key, const std::string& defaultValue) = 0;
    virtual JsonMap GetObject(const std::string& key, const JsonMap& defaultValue) = 0;
    // The elements of a list that convert to T (numbers between kinds, texts to numbers);
    // the default when none converts, the key is missing or the value is not a list.
    template <class T>
    std::vector<T> GetArray(const std::string& key, const std::vector<T>& defaultValue);

protected:
    // Sets IsRemoteSettingsReceived, raises RemoteSettingsReceived, and one physics step later
    // marks the provider initialized and raises Initialized.
    void SetRemoteSettingsReceived(bool isSuccess);
    // The list under key, or null (having logged what the provider logs) when there is none.
    virtual const JsonList* GetList(const std::string& key) = 0;

    template <class T>
    static bool Convert(const JsonValue& value, T& out);
};

template <class T>
bool TalRemoteSettingsProvider::Convert(const JsonValue& value, T& out) {
    if constexpr (std::is_same_v<T, std::string>) {
        if (value.IsNull() || value.AsMap() || value.AsList()) return false;
        out = TalGmText::Of(value);
        return true;
    } else if constexpr (std::is_same_v<T, bool>) {
        if (const bool* b = value.AsBool()) return out = *b, true;
        if (const int64_t* i = value.AsInt()) return out = *i != 0, true;
        if (const double* d = value.AsDouble()) return out = *d != 0, true;
        if (const std::string* s = value.AsString()) return TalGmText::ParseBool(*s, out);
        return false;
    } else if constexpr (std::is_integral_v<T>) {
        double number = 0;
        if (const int64_t* i = value.AsInt()) {
            if (*i < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
                static_cast<uint64_t>(*i) > static_cast<uint64_t>(std::numeric_limits<T>::max()))
                return false;
            return out = static_cast<T>(*i), true;
        } else if (const double* d = value.AsDouble()) {
            number = std::nearbyint(*d);
        } else if (const std::string* s = value.AsString()) {
            int64_t parsed = 0;
            if (!TalGmText::ParseInt64(*s, parsed)) return false;
            if (parsed < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
                static_cast<uint64_t>(parsed) > static_cast<uint64_t>(std::numeric_limits<T>::max()))
                return false;
            return out = static_cast<T>(parsed), true;
        } else if (const bool* b = value.AsBool()) {
            return out = static_cast<T>(*b ? 1 : 0), true;
        } else {
            return false;
        }
        if (!std::isfinite(number) || number < static_cast<double>(std::numeric_limits<T>::min()) ||
            number > static_cast<double>(std::numeric_limits<T>::max()))
            return false;
        return out = static_cast<T>(number), true;
    } else if constexpr (std::is_floating_point_v<T>) {
        if (const int64_t* i = value.AsInt()) return out = static_cast<T>(*i), true;
        if (const double* d = value.AsDouble()) return out = static_cast<T>(*d), true;
        if (const bool* b = value.AsBool()) return out = static_cast<T>(*b ? 1 : 0), true;
        if (const std::string* s = value.AsString()) {
            float parsed = 0;
            if (!TalGmText::ParseFloat(*s, parsed)) return false;
            return out = static_cast<T>(parsed), true;
        }
        return false;
    } else {
        static_assert(sizeof(T) == 0, "GetArray supports texts, bools and numbers");
    }
}

template <class T>
std::vector<T> TalRemoteSettingsProvider::GetArray(const std::string& key, const std::vector<T>& defaultValue) {
    std::vector<T> copy = defaultValue;
    const JsonList* list = GetList(key);
    if (!list) return copy;
    std::vector<T> converted;
    converted.reserve(list->size());
    for (const JsonValue& element : *list) {
        T value{};
        if (Convert(element, value)) converted.push_back(std::move(value));
    }
    return converted.empty() ? copy : converted;
}

}  // namespace crayon
