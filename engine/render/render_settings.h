#pragma once

#include <memory>

#include "engine/core/mathf.h"
#include "engine/render/material.h"

namespace engine {

// Scene-wide drawing settings: the sky material and the ambient light. A level sets its own sky
// when it starts.
class RenderSettings {
public:
    // Null: cameras that clear to the sky use their background colour instead.
    static const std::shared_ptr<Material>& Skybox() { return s.skybox; }
    static void SetSkybox(std::shared_ptr<Material> material) { s.skybox = std::move(material); }
    static const Color& AmbientLight() { return s.ambient; }
    static void SetAmbientLight(const Color& c) { s.ambient = c; }
    static void Reset() { s = State{}; }

private:
    struct State {
        std::shared_ptr<Material> skybox;
        Color ambient{0.35f, 0.35f, 0.4f, 1};
    };
    static State s;
};

}  // namespace engine
