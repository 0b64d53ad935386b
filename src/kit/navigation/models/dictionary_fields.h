#pragma once

#include <string_view>
#include <vector>

#include "engine/core/fields.h"
#include "src/kit/utils/helpers/serializable_dictionary.h"

namespace crayon {

// A SerializableDictionary as serialized fields: the two index-aligned arrays "m_keys" and
// "m_values". Reading rebuilds the map from the arrays (the later of two equal keys wins);
// arrays of different lengths leave the map as it was. A dictionary value is itself written as
// such a pair of arrays.
template <class K, class V>
void DictionaryFields(engine::FieldVisitor& visitor, SerializableDictionary<K, V>& dict);

namespace detail {

template <class D>
struct DictionaryValue {
    D dict;
    void Fields(engine::FieldVisitor& visitor) { DictionaryFields(visitor, dict); }
};

template <class T>
struct StoredAs {
    using Type = T;
    static Type Wrap(const T& value) { return value; }
    static T Unwrap(Type&& value) { return std::move(value); }
};
template <class K, class V>
struct StoredAs<SerializableDictionary<K, V>> {
    using Type = DictionaryValue<SerializableDictionary<K, V>>;
    static Type Wrap(const SerializableDictionary<K, V>& value) { return Type{value}; }
    static SerializableDictionary<K, V> Unwrap(Type&& value) { return std::move(value.dict); }
};

template <class D>
struct DictionaryRef {
    D* dict;
    void Fields(engine::FieldVisitor& visitor) { DictionaryFields(visitor, *dict); }
};

}  // namespace detail

template <class K, class V>
void DictionaryFields(engine::FieldVisitor& visitor, SerializableDictionary<K, V>& dict) {
    using Stored = detail::StoredAs<V>;
    std::vector<K> keys;
    std::vector<typename Stored::Type> values;
    for (const auto& [key, value] : dict) {
        keys.push_back(key);
        values.push_back(Stored::Wrap(value));
    }
    visitor.Visit("m_keys", keys);
    visitor.Visit("m_values", values);
    if (keys.size() != values.size()) return;
    dict.Clear();
    for (size_t i = 0; i < keys.size(); ++i) {
        if (V* existing = dict.Find(keys[i])) *existing = Stored::Unwrap(std::move(values[i]));
        else dict.Add(keys[i], Stored::Unwrap(std::move(values[i])));
    }
}

// The dictionary as the field `name`: {"m_keys": [...], "m_values": [...]}.
template <class K, class V>
void VisitDictionary(engine::FieldVisitor& visitor, std::string_view name, SerializableDictionary<K, V>& dict) {
    detail::DictionaryRef<SerializableDictionary<K, V>> ref{&dict};
    visitor.Visit(name, ref);
}

}  // namespace crayon
