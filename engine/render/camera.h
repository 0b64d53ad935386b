#pragma once

#include <glm/mat4x4.hpp>

#include "engine/core/component.h"
#include "engine/core/mathf.h"

namespace engine {

enum class CameraClearFlags : uint8_t { Skybox, SolidColor };

struct Ray {
    Vector3 origin;
    Vector3 direction;  // unit length
};

// A perspective camera looking along its transform's forward (+z), left-handed. The main camera
// is the first enabled camera tagged "MainCamera", else the first enabled camera.
class Camera : public Behaviour {
public:
    std::string_view TypeName() const override { return "Camera"; }
    void Fields(FieldVisitor& visitor) override;
    static Camera* Main();

    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1};

    // Width over height of the screen.
    float Aspect() const;
    glm::mat4 ViewMatrix() const;
    glm::mat4 ProjectionMatrix(float aspect) const;
    glm::mat4 ProjectionMatrix() const { return ProjectionMatrix(Aspect()); }

    // Screen points are pixels from the bottom-left of the screen; z is the distance in front of
    // the camera in world units.
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    Ray ScreenPointToRay(const Vector2& screen) const;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
};

// The one directional light: shines along its transform's forward.
class Light : public Behaviour {
public:
    std::string_view TypeName() const override { return "Light"; }
    void Fields(FieldVisitor& visitor) override;
    // The first enabled light, or null (then a default light from above-front is used).
    static Light* Main();

    Color color = Color::White();
    float intensity = 1;
    Vector3 Direction() const;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
};

// Direction the scene is lit along when there is no Light.
Vector3 DefaultLightDirection();

}  // namespace engine
