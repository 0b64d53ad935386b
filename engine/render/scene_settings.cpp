/*
 * Exposes a scene's sky material and ambient light as content fields and hands both to the
 * scene-wide RenderSettings.
 */
#include "engine/render/scene_settings.h"

#include "engine/render/render_settings.h"

namespace engine {

void SceneSettings::Fields(FieldVisitor& visitor) {
    visitor.Visit("skybox", skybox);
    visitor.Visit("ambientLight", ambientLight);
}

void SceneSettings::Apply() const {
    RenderSettings::SetSkybox(skybox.Shared());
    RenderSettings::SetAmbientLight(ambientLight);
}

}  // namespace engine
