#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace crayon {

// A map that serializers store as two index-aligned arrays, "m_keys" and "m_values". The live
// map enumerates in insertion order. Before serialization the arrays are filled from the map;
// after deserialization the map is rebuilt from them, unless either is missing or their lengths
// differ, in which case the map is left as it was.
template <class TKey, class TValue, class TValueStorage>
class SerializableDictionaryBase {
public:
    using Entry = std::pair<TKey, TValue>;

    virtual ~SerializableDictionaryBase() = default;

    // Dictionary interface
    TValue& operator[](const TKey& key) {
        if (TValue* v = Find(key)) return *v;
        return Insert(key, TValue{});
    }
    // False (and nothing changed) when the key is present already.
    bool Add(const TKey& key, TValue value) {
        if (Find(key)) return false;
        Insert(key, std::move(value));
        return true;
    }
    bool ContainsKey(const TKey& key) const { return _index.count(key) > 0; }
    bool Remove(const TKey& key) {
        auto it = _index.find(key);
        if (it == _index.end()) return false;
        size_t at = it->second;
        _index.erase(it);
        m_dict.erase(m_dict.begin() + static_cast<std::ptrdiff_t>(at));
        for (auto& [k, i] : _index)
            if (i > at) --i;
        return true;
    }
    bool TryGetValue(const TKey& key, TValue& value) const {
        const TValue* v = Find(key);
        if (v) value = *v;
        return v != nullptr;
    }
    TValue* Find(const TKey& key) {
        auto it = _index.find(key);
        return it == _index.end() ? nullptr : &m_dict[it->second].second;
    }
    const TValue* Find(const TKey& key) const {
        auto it = _index.find(key);
        return it == _index.end() ? nullptr : &m_dict[it->second].second;
    }
    void Clear() {
        m_dict.clear();
        _index.clear();
    }
    size_t Count() const { return m_dict.size(); }
    std::vector<TKey> Keys() const {
        std::vector<TKey> keys;
        keys.reserve(m_dict.size());
        for (auto& e : m_dict) keys.push_back(e.first);
        return keys;
    }
    std::vector<TValue> Values() const {
        std::vector<TValue> values;
        values.reserve(m_dict.size());
        for (auto& e : m_dict) values.push_back(e.second);
        return values;
    }
    auto begin() { return m_dict.begin(); }
    auto end() { return m_dict.end(); }
    auto begin() const { return m_dict.begin(); }
    auto end() const { return m_dict.end(); }

    // Serialization
    void OnBeforeSerialize() {
        m_keys.emplace();
        m_values.emplace();
        FillArrays(*m_keys, *m_values);
    }
    // The arrays as OnBeforeSerialize fills them, without keeping them.
    void FillArrays(std::vector<TKey>& keys, std::vector<TValueStorage>& values) const {
        keys.clear();
        keys.reserve(m_dict.size());
        values.assign(m_dict.size(), TValueStorage{});
        for (size_t i = 0; i < m_dict.size(); ++i) {
            keys.push_back(m_dict[i].first);
            SetValue(values, i, m_dict[i].second);
        }
    }
    void OnAfterDeserialize() {
        if (!m_keys || !m_values || m_keys->size() != m_values->size()) return;
        Clear();
        for (size_t i = 0; i < m_keys->size(); ++i) {
            const TKey& key = (*m_keys)[i];
            if (TValue* existing = Find(key)) *existing = GetValue(*m_values, i);  // the later value wins
            else Insert(key, GetValue(*m_values, i));
        }
        m_keys.reset();
        m_values.reset();
    }
    // The stored arrays; absent until filled or read.
    std::optional<std::vector<TKey>>& StoredKeys() { return m_keys; }
    std::optional<std::vector<TValueStorage>>& StoredValues() { return m_values; }
    const std::optional<std::vector<TKey>>& StoredKeys() const { return m_keys; }
    const std::optional<std::vector<TValueStorage>>& StoredValues() const { return m_values; }

protected:
    virtual TValue GetValue(const std::vector<TValueStorage>& storage, size_t i) const = 0;
    virtual void SetValue(std::vector<TValueStorage>& storage, size_t i, const TValue& value) const = 0;

    std::vector<Entry> m_dict;
    std::optional<std::vector<TKey>> m_keys;
    std::optional<std::vector<TValueStorage>> m_values;

private:
    TValue& Insert(const TKey& key, TValue value) {
        _index.emplace(key, m_dict.size());
        m_dict.emplace_back(key, std::move(value));
        return m_dict.back().second;
    }
    std::map<TKey, size_t> _index;
};

// Stores the values as they are.
template <class TKey, class TValue>
class SerializableDictionary : public SerializableDictionaryBase<TKey, TValue, TValue> {
protected:
    TValue GetValue(const std::vector<TValue>& storage, size_t i) const override { return storage[i]; }
    void SetValue(std::vector<TValue>& storage, size_t i, const TValue& value) const override { storage[i] = value; }
};

// JSON form {"m_keys":[...],"m_values":[...]}. nlohmann::json uses it for SerializableDictionary
// (see the serializer below); a map with its own storage kind adds the same two lines.
template <class TKey, class TValue, class TStorage>
void WriteJson(nlohmann::json& j, const SerializableDictionaryBase<TKey, TValue, TStorage>& dict) {
    std::vector<TKey> keys;
    std::vector<TStorage> values;
    dict.FillArrays(keys, values);
    j = nlohmann::json::object();
    j["m_keys"] = std::move(keys);
    j["m_values"] = std::move(values);
}

template <class TKey, class TValue, class TStorage>
void ReadJson(const nlohmann::json& j, SerializableDictionaryBase<TKey, TValue, TStorage>& dict) {
    dict.StoredKeys().reset();
    dict.StoredValues().reset();
    // An array that is missing or holds the wrong kind of element counts as missing, which
    // leaves the map as it was.
    if (j.is_object()) {
        try {
            auto keys = j.find("m_keys");
            if (keys != j.end() && keys->is_array()) dict.StoredKeys() = keys->template get<std::vector<TKey>>();
        } catch (const nlohmann::json::exception&) {
            dict.StoredKeys().reset();
        }
        try {
            auto values = j.find("m_values");
            if (values != j.end() && values->is_array())
                dict.StoredValues() = values->template get<std::vector<TStorage>>();
        } catch (const nlohmann::json::exception&) {
            dict.StoredValues().reset();
        }
    }
    dict.OnAfterDeserialize();
}

}  // namespace crayon

// The map is also a range, which nlohmann::json would otherwise write as an array of pairs.
template <class TKey, class TValue>
struct nlohmann::adl_serializer<crayon::SerializableDictionary<TKey, TValue>> {
    static void to_json(nlohmann::json& j, const crayon::SerializableDictionary<TKey, TValue>& dict) {
        crayon::WriteJson(j, dict);
    }
    static void from_json(const nlohmann::json& j, crayon::SerializableDictionary<TKey, TValue>& dict) {
        crayon::ReadJson(j, dict);
    }
};
