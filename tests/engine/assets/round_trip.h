#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/assets/component_registry.h"
#include "engine/assets/json_fields.h"
#include "engine/core/log.h"

namespace assets_test {

// A value of the same kind as `value` but different from it, so that a field that ignores what
// is read shows up: numbers grow, flags flip, texts get longer; lists and references stay.
inline engine::Json Changed(const engine::Json& value) {
    using engine::Json;
    if (value.is_boolean()) return !value.get<bool>();
    if (value.is_number_integer()) return value.get<int64_t>() + 1;
    if (value.is_number_float()) return value.get<double>() * 0.5 + 0.25;
    if (value.is_string()) return value.get<std::string>() + "x";
    if (value.is_object()) {
        if (value.contains("instanceID")) return value;
        Json out = Json::object();
        for (const auto& [key, v] : value.items()) out[key] = Changed(v);
        return out;
    }
    return value;
}

// Every registered component and data-asset type: its fields, changed and read into one
// instance, written, read into a fresh instance and written again give the same text.
inline void ExpectEveryRegisteredTypeRoundTrips() {
    using namespace engine;
    LogCapture log;  // changed texts may name no shape, font or mesh kind: logged, not fatal
    int checked = 0;
    auto roundTrip = [&](const std::string& name, auto create, auto fields) {
        auto first = create();
        JsonFieldWriter defaults;
        fields(first, defaults);
        Json changed = Changed(defaults.Result());
        JsonFieldReader changer(changed, JsonFieldReader::Missing::Keep);
        fields(first, changer);
        EXPECT_TRUE(changer.Errors().empty()) << name;
        JsonFieldWriter one;
        fields(first, one);
        const std::string text = DumpCompact(one.Result());
        if (changed != defaults.Result()) {  // reference-only records have nothing to change
            EXPECT_NE(text, DumpCompact(defaults.Result())) << name << " ignores what is read";
        }

        auto fresh = create();
        JsonFieldReader reader(one.Result(), JsonFieldReader::Missing::Zero);
        fields(fresh, reader);
        EXPECT_TRUE(reader.Errors().empty()) << name;
        EXPECT_TRUE(reader.UnusedKeys().empty()) << name;
        JsonFieldWriter two;
        fields(fresh, two);
        EXPECT_EQ(DumpCompact(two.Result()), text) << name;
        ++checked;
    };
    for (const ComponentRegistration* r : ComponentRegistry::Components()) {
        if (!r->create) continue;  // abstract
        roundTrip(
            r->name, [r] { return r->create(); }, [](auto& c, FieldVisitor& v) { c->Fields(v); });
    }
    for (const DataAssetRegistration* r : ComponentRegistry::DataAssets()) {
        roundTrip(
            r->name, [r] { return r->create(); }, [r](auto& asset, FieldVisitor& v) { r->fields(asset.get(), v); });
    }
    EXPECT_GT(checked, 0);
}

}  // namespace assets_test
