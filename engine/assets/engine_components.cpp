#include "engine/assets/engine_components.h"

#include "engine/assets/component_registry.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/explosion.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/scene_settings.h"
#include "engine/render/text_label.h"
#include "engine/render/trail_renderer.h"
#include "engine/render/virtual_camera.h"
#include "engine/spline/spline.h"
#include "engine/spline/spline_follower.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace engine {

// The explicit list: static registration objects in static libraries would be dropped by the
// linker. Each kit's components are added here as they gain serialized fields.
void RegisterEngineComponents() {
    ENGINE_REGISTER_COMPONENT(Transform);
    ComponentRegistry::Register<Behaviour>("Behaviour");

    // Spline
    ENGINE_REGISTER_COMPONENT(Spline);
    ENGINE_REGISTER_COMPONENT(SplineFollower);
    ENGINE_REGISTER_COMPONENT(SplinePositioner);

    // Physics (Collider is abstract: only reference fields name it)
    ENGINE_REGISTER_COMPONENT(Collider);
    ENGINE_REGISTER_COMPONENT(BoxCollider);
    ENGINE_REGISTER_COMPONENT(SphereCollider);
    ENGINE_REGISTER_COMPONENT(CapsuleCollider);
    ENGINE_REGISTER_COMPONENT(ExplosionPiece);
    ENGINE_REGISTER_COMPONENT(Explosion);

    // Render
    ENGINE_REGISTER_COMPONENT(MeshRenderer);
    ENGINE_REGISTER_COMPONENT(Camera);
    ENGINE_REGISTER_COMPONENT(Light);
    ENGINE_REGISTER_COMPONENT(VirtualCamera);
    ENGINE_REGISTER_COMPONENT(ParticleSystem);
    ENGINE_REGISTER_COMPONENT(TrailRenderer);
    ENGINE_REGISTER_COMPONENT(TextLabel);
    ENGINE_REGISTER_COMPONENT(SceneSettings);
    ENGINE_REGISTER_DATA_ASSET(Material);

    // UI (Graphic is abstract: only reference fields name it)
    ENGINE_REGISTER_COMPONENT(Canvas);
    ENGINE_REGISTER_COMPONENT(CanvasGroup);
    ENGINE_REGISTER_COMPONENT(RectMask);
    ENGINE_REGISTER_COMPONENT(RectTransform);
    ENGINE_REGISTER_COMPONENT(Graphic);
    ENGINE_REGISTER_COMPONENT(Image);
    ENGINE_REGISTER_COMPONENT(Text);
    ENGINE_REGISTER_COMPONENT(Button);
}

}  // namespace engine
