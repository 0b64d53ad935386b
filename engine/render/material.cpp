/*
 * Creates and copies materials, passes their settings through a field visitor and computes the
 * rainbow colour on the CPU. Sky builds on Create and then sets the two gradient ends. Fields
 * hands its members to the visitor by name, with the shader travelling as text and being turned
 * back into the enum afterwards.
 */
#include "engine/render/material.h"

#include <algorithm>
#include <cmath>

namespace engine {

Material::Material(MaterialShader shader_, Color color, std::string name_)
    : name(std::move(name_)), shader(shader_), _color(color) {}

std::shared_ptr<Material> Material::Create(MaterialShader shader, Color color, std::string name) {
    return std::make_shared<Material>(shader, color, std::move(name));
}

std::shared_ptr<Material> Material::Sky(Color top, Color bottom, std::string name) {
    auto m = Create(MaterialShader::Sky, Color::White(), std::move(name));
    m->topColor = top;
    m->bottomColor = bottom;
    return m;
}

std::shared_ptr<Material> Material::Clone() const {
    auto m = std::make_shared<Material>(*this);
    m->name = name + " (Instance)";
    return m;
}

namespace {
// Indexed by the MaterialShader value, so the order must follow the enum's.
constexpr const char* kShaderNames[] = {"Lit", "Unlit", "Rainbow", "Sky", "Checker"};
constexpr int kShaderCount = sizeof kShaderNames / sizeof kShaderNames[0];
}  // namespace

void Material::Fields(FieldVisitor& visitor) {
    visitor.Visit("name", name);
    std::string shaderName = kShaderNames[std::min<int>(static_cast<int>(shader), kShaderCount - 1)];
    visitor.Visit("shader", shaderName);
    // The visitor may have changed the name; one that matches no entry leaves the shader as it
    // was.
    for (int i = 0; i < kShaderCount; ++i)
        if (shaderName == kShaderNames[i]) shader = static_cast<MaterialShader>(i);
    visitor.Visit("color", _color);
    visitor.Visit("transparent", transparent);
    visitor.Visit("rainbowSpeed", rainbowSpeed);
    visitor.Visit("rainbowSpread", rainbowSpread);
    visitor.Visit("rainbowSaturation", rainbowSaturation);
    visitor.Visit("checkerColor", checkerColor);
    visitor.Visit("checkerSize", checkerSize);
    visitor.Visit("checkerOrigin", checkerOrigin);
    visitor.Visit("topColor", topColor);
    visitor.Visit("bottomColor", bottomColor);
}

// Half a turn of hue gives h = 3; with saturation 0.85 the channels are 0.15, 1 and 1, a cyan that
// the material's colour then tints.
Color RainbowColor(const Material& m, double time, float height) {
    double hue = std::fmod(time * m.rainbowSpeed + height * m.rainbowSpread, 1.0);
    // fmod keeps the sign of its first argument, so -0.25 has to become 0.75.
    if (hue < 0) hue += 1;
    float h = static_cast<float>(hue) * 6.f;
    float s = m.rainbowSaturation;
    auto channel = [&](float offset) {
        float k = std::fmod(offset + h, 6.f);
        float t = std::max(0.f, std::min({k, 4.f - k, 1.f}));
        return 1.f - s * t;
    };
    // HSV with value 1: r, g, b from the standard offsets 5, 3, 1.
    const Color& c = m.GetColor();
    return {channel(5) * c.r, channel(3) * c.g, channel(1) * c.b, c.a};
}

}  // namespace engine
