#pragma once

#include <algorithm>
#include <vector>

namespace engine {

class MeshRenderer;
class Camera;
class VirtualCamera;
class Light;
class ParticleSystem;
class TrailRenderer;
class TextLabel;

// Everything that is drawn, in the order it was enabled. Components add themselves when enabled
// and remove themselves when disabled or destroyed, so the backend walks only what is visible.
struct RenderWorld {
    std::vector<MeshRenderer*> meshRenderers;
    std::vector<Camera*> cameras;
    std::vector<VirtualCamera*> virtualCameras;
    std::vector<Light*> lights;
    std::vector<ParticleSystem*> particleSystems;
    std::vector<TrailRenderer*> trails;
    std::vector<TextLabel*> labels;

    static RenderWorld& Instance();

    template <class T>
    static void Add(std::vector<T*>& list, T* item) {
        if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
    }
    template <class T>
    static void Remove(std::vector<T*>& list, T* item) {
        auto it = std::find(list.begin(), list.end(), item);
        if (it != list.end()) list.erase(it);
    }
};

}  // namespace engine
