#include "engine/render/mesh_renderer.h"

#include "engine/render/render_world.h"

namespace engine {

RenderWorld& RenderWorld::Instance() {
    static RenderWorld world;
    return world;
}

MeshRenderer::MeshRenderer(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material)
    : _mesh(std::move(mesh)), _shared(std::move(material)) {}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    _shared = std::move(material);
    _instance.reset();
}

Material& MeshRenderer::GetMaterial() {
    if (!_instance) _instance = _shared ? _shared->Clone() : Material::Create(MaterialShader::Lit, Color::White(), "Default (Instance)");
    return *_instance;
}

void MeshRenderer::OnEnable() { RenderWorld::Add(RenderWorld::Instance().meshRenderers, this); }
void MeshRenderer::OnDisable() { RenderWorld::Remove(RenderWorld::Instance().meshRenderers, this); }
void MeshRenderer::OnDestroy() { RenderWorld::Remove(RenderWorld::Instance().meshRenderers, this); }

}  // namespace engine
