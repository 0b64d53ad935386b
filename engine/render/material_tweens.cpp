/*
 * Builds tweens from a getter and setter pair that work on a material's colour or its alpha alone.
 * The renderer versions ask for the material at each call, while the shared versions hold it in
 * both callbacks.
 */
#include "engine/render/material_tweens.h"

#include <cassert>

#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"

namespace engine::MaterialTweens {

Tween Color(MeshRenderer& renderer, const engine::Color& end, float duration) {
    MeshRenderer* r = &renderer;
    return Tween::To<engine::Color>(
        r, [r] { return r->GetMaterial().GetColor(); }, [r](engine::Color c) { r->GetMaterial().SetColor(c); }, end,
        duration);
}

// The colour is read again at each step and just its alpha replaced, so red, green and blue may
// change during the fade.
Tween Fade(MeshRenderer& renderer, float endAlpha, float duration) {
    MeshRenderer* r = &renderer;
    return Tween::To<float>(
        r, [r] { return r->GetMaterial().GetColor().a; },
        [r](float a) { r->GetMaterial().SetColor(r->GetMaterial().GetColor().WithAlpha(a)); }, endAlpha, duration);
}

Tween Color(std::shared_ptr<Material> material, const engine::Color& end, float duration, Object* owner) {
    // Checked here because the getter would otherwise meet the null later, when the tween first
    // runs.
    assert(material && "A material colour tween needs a material");
    return Tween::To<engine::Color>(
        owner, [m = material] { return m->GetColor(); }, [m = material](engine::Color c) { m->SetColor(c); }, end,
        duration);
}

Tween Fade(std::shared_ptr<Material> material, float endAlpha, float duration, Object* owner) {
    assert(material && "A material fade needs a material");
    return Tween::To<float>(
        owner, [m = material] { return m->GetColor().a; },
        [m = material](float a) { m->SetColor(m->GetColor().WithAlpha(a)); }, endAlpha, duration);
}

}  // namespace engine::MaterialTweens
