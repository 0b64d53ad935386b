#pragma once

#include <memory>

#include "engine/core/mathf.h"
#include "engine/tween/tween.h"

namespace engine {

class Material;
class MeshRenderer;
class Object;

// Tweens of material colours. Start values are read at the first update; SetRelative() makes
// the end an offset from them.
namespace MaterialTweens {

// The renderer's own material (MeshRenderer::GetMaterial: a shared material is copied for it
// first, so other renderers keep their look). The target is the renderer.
Tween Color(MeshRenderer& renderer, const engine::Color& end, float duration);
Tween Fade(MeshRenderer& renderer, float endAlpha, float duration);

// A material shared by many renderers, kept alive by the tween. Materials are not scene
// objects, so the tween's target is `owner` (whatever object the fade belongs to; may be null):
// Tweens::Kill(owner) stops it and it ends once the owner is destroyed.
Tween Color(std::shared_ptr<Material> material, const engine::Color& end, float duration, Object* owner = nullptr);
Tween Fade(std::shared_ptr<Material> material, float endAlpha, float duration, Object* owner = nullptr);

}  // namespace MaterialTweens

}  // namespace engine
