/*
 * Derives view and projection matrices from a camera's transform and fields, converts points
 * between world and screen with them, and keeps enabled cameras and lights listed in RenderWorld.
 * The enable, disable and destroy hooks maintain those lists, and both Main methods pick from
 * them. WorldToScreenPoint applies projection times view, ScreenPointToRay inverts the same
 * product, and ScreenToWorldPoint walks along that ray.
 */
#include "engine/render/camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/fields.h"
#include "engine/core/game_object.h"
#include "engine/render/render_world.h"
#include "engine/render/screen.h"

namespace engine {

void Camera::Fields(FieldVisitor& visitor) {
    visitor.Visit("fieldOfView", fieldOfView);
    visitor.Visit("nearClipPlane", nearClipPlane);
    visitor.Visit("farClipPlane", farClipPlane);
    visitor.Visit("clearFlags", clearFlags);
    visitor.Visit("backgroundColor", backgroundColor);
}

void Light::Fields(FieldVisitor& visitor) {
    visitor.Visit("color", color);
    visitor.Visit("intensity", intensity);
}

Camera* Camera::Main() {
    auto& cams = RenderWorld::Instance().cameras;
    for (Camera* c : cams)
        if (c->GetGameObject().CompareTag("MainCamera")) return c;
    return cams.empty() ? nullptr : cams.front();
}

float Camera::Aspect() const { return static_cast<float>(Screen::Width()) / static_cast<float>(Screen::Height()); }

glm::mat4 Camera::ViewMatrix() const {
    const Transform& t = GetTransform();
    Vector3 p = t.GetPosition();
    return glm::lookAtLH(p, p + t.Forward(), t.Up());
}

glm::mat4 Camera::ProjectionMatrix(float aspect) const {
    // Left-handed with clip depth from -1 to 1; ScreenPointToRay relies on that range for its near
    // and far points.
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect, nearClipPlane, farClipPlane);
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    glm::vec4 clip = ProjectionMatrix() * ViewMatrix() * glm::vec4(world, 1);
    // w is 0 for a point level with the camera, and the tiny value avoids dividing by it. Behind
    // the camera w is negative and mirrors x and y, so callers should look at the sign of the
    // returned depth.
    float w = clip.w != 0 ? clip.w : 1e-6f;
    Vector3 ndc = Vector3(clip) / w;
    // Measured along forward, not straight to the point: 3 units aside and 4 ahead gives 4, not 5.
    float depth = glm::dot(world - GetTransform().GetPosition(), GetTransform().Forward());
    return {(ndc.x * 0.5f + 0.5f) * Screen::Width(), (ndc.y * 0.5f + 0.5f) * Screen::Height(), depth};
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    Ray ray = ScreenPointToRay({screen.x, screen.y});
    float along = glm::dot(ray.direction, GetTransform().Forward());
    // screen.z is a depth along forward, so a slanted ray must run further: at 60 degrees off the
    // axis, along is 0.5 and a depth of 4 needs 8 units.
    return GetTransform().GetPosition() + ray.direction * (along > 1e-6f ? screen.z / along : screen.z);
}

Ray Camera::ScreenPointToRay(const Vector2& screen) const {
    glm::mat4 inv = glm::inverse(ProjectionMatrix() * ViewMatrix());
    // Maps pixels to -1..1: x 480 on a screen 1920 wide gives -0.5.
    float x = screen.x / Screen::Width() * 2 - 1, y = screen.y / Screen::Height() * 2 - 1;
    glm::vec4 nearP = inv * glm::vec4(x, y, -1, 1);
    glm::vec4 farP = inv * glm::vec4(x, y, 1, 1);
    Vector3 a = Vector3(nearP) / nearP.w, b = Vector3(farP) / farP.w;
    return {a, Vec::Normalized(b - a)};
}

void Camera::OnEnable() { RenderWorld::Add(RenderWorld::Instance().cameras, this); }
void Camera::OnDisable() { RenderWorld::Remove(RenderWorld::Instance().cameras, this); }
// The list holds plain pointers, so a destroyed camera must not remain in it.
void Camera::OnDestroy() { RenderWorld::Remove(RenderWorld::Instance().cameras, this); }

Light* Light::Main() {
    auto& lights = RenderWorld::Instance().lights;
    return lights.empty() ? nullptr : lights.front();
}

Vector3 Light::Direction() const { return GetTransform().Forward(); }

Vector3 DefaultLightDirection() { return Vec::Normalized(Vector3(-0.3f, -0.8f, 0.5f)); }

void Light::OnEnable() { RenderWorld::Add(RenderWorld::Instance().lights, this); }
void Light::OnDisable() { RenderWorld::Remove(RenderWorld::Instance().lights, this); }
void Light::OnDestroy() { RenderWorld::Remove(RenderWorld::Instance().lights, this); }

}  // namespace engine
