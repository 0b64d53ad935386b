#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>

namespace engine {

// The device's key-value preference store: one typed value per key; reading a missing key (or
// one stored with another type) gives the default. Flags are integers, 1 meaning true.
// This build keeps the values in memory for the life of the process.
class PlayerPrefs {
public:
    static int GetInt(const std::string& key, int def = 0) { return Read<int>(key, def); }
    static void SetInt(const std::string& key, int v) { Values()[key] = v; }
    static float GetFloat(const std::string& key, float def = 0.f) { return Read<float>(key, def); }
    static void SetFloat(const std::string& key, float v) { Values()[key] = v; }
    static std::string GetString(const std::string& key, const std::string& def = "") {
        return Read<std::string>(key, def);
    }
    static void SetString(const std::string& key, const std::string& v) { Values()[key] = v; }
    static bool GetBool(const std::string& key, bool def = false) { return GetInt(key, def ? 1 : 0) == 1; }
    static void SetBool(const std::string& key, bool v) { SetInt(key, v ? 1 : 0); }
    static int64_t GetLong(const std::string& key, int64_t def = 0) { return Read<int64_t>(key, def); }
    static void SetLong(const std::string& key, int64_t v) { Values()[key] = v; }
    static bool HasKey(const std::string& key) { return Values().count(key) > 0; }
    static void DeleteKey(const std::string& key) { Values().erase(key); }
    static void DeleteAll() { Values().clear(); }
    static bool Save() { return true; }

private:
    using Value = std::variant<int, float, std::string, int64_t>;
    static std::map<std::string, Value>& Values() {
        static std::map<std::string, Value> values;
        return values;
    }
    template <class T>
    static T Read(const std::string& key, const T& def) {
        auto it = Values().find(key);
        if (it == Values().end()) return def;
        const T* v = std::get_if<T>(&it->second);
        return v ? *v : def;
    }
};

}  // namespace engine
