#pragma once

#include <memory>
#include <string>

#include "engine/core/fields.h"
#include "engine/core/mathf.h"
#include "engine/render/texture.h"

namespace engine {

enum class MaterialShader : uint8_t {
    Lit,      // colour x texture, lit by the directional light and the ambient colour
    Unlit,    // colour x texture as it is
    Rainbow,  // hue cycling over time and height, lit
    Sky,      // vertical gradient from bottomColor to topColor (RenderSettings' sky)
    Checker,  // lit squares of colour and checkerColor in the xz plane, from world coordinates
};

// How a material looks. Shared between renderers through std::shared_ptr; a renderer that is
// given its own colour works on its own copy (MeshRenderer::GetMaterial).
class Material {
public:
    explicit Material(MaterialShader shader = MaterialShader::Lit, Color color = Color::White(),
                      std::string name = "Material");
    static std::shared_ptr<Material> Create(MaterialShader shader = MaterialShader::Lit, Color color = Color::White(),
                                            std::string name = "Material");
    static std::shared_ptr<Material> Sky(Color top, Color bottom, std::string name = "Sky");
    // A copy with " (Instance)" after the name.
    std::shared_ptr<Material> Clone() const;

    std::string name;
    MaterialShader shader;

    const Color& GetColor() const { return _color; }
    void SetColor(const Color& c) { _color = c; }
    TextureId GetTexture() const { return _texture; }
    void SetTexture(TextureId t) { _texture = t; }
    // Drawn after the opaque objects with alpha blending (also when the colour has alpha < 1).
    bool transparent = false;
    bool IsTransparent() const { return transparent || _color.a < 0.999f; }

    // Rainbow: hue turns per second, and per world unit of height.
    float rainbowSpeed = 0.5f;
    float rainbowSpread = 0.35f;
    float rainbowSaturation = 0.85f;

    // Checker: squares of checkerSize world units, the one at checkerOrigin (x, z) in the
    // material's own colour, its neighbours in checkerColor.
    Color checkerColor{1, 1, 1, 1};
    float checkerSize = 1;
    Vector2 checkerOrigin{0};

    // Sky gradient.
    Color topColor{0.35f, 0.6f, 0.95f, 1};
    Color bottomColor{0.85f, 0.92f, 1, 1};

    // A material is a data asset: {"type": "Material", "fields": {"shader": 1, "color": "#FF8800"}}.
    void Fields(FieldVisitor& visitor);

private:
    Color _color;
    TextureId _texture;
};

// The rainbow colour a Rainbow material gives at a time and height (also used headless).
Color RainbowColor(const Material& material, double time, float height);

}  // namespace engine
