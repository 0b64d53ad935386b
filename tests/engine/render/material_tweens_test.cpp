/*
 * Checks tweens that change material colours over simulated time, either on a renderer's own copy
 * or on a material shared by several. The fixture gives two renderers the same red material, so a
 * change that leaks out of a copy shows on the shared one. A tween has a target object, and
 * killing by that target or destroying it ends the tween. Tests start a tween, step frames of 0.02
 * s and read the colour back.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/app/application.h"
#include "engine/core/game_object.h"
#include "engine/render/material.h"
#include "engine/render/material_tweens.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/tween/tween.h"
#include "tests/support/test_app.h"

using namespace engine;

namespace {

class MaterialTweensTest : public ::testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<Application>(testing_support::HeadlessTestConfig());
        shared = Material::Create(MaterialShader::Lit, Color(1, 0, 0, 1));
        auto& a = app->GetScene().CreateGameObject("A");
        auto& b = app->GetScene().CreateGameObject("B");
        first = &a.AddComponent<MeshRenderer>(Mesh::Box(), shared);
        second = &b.AddComponent<MeshRenderer>(Mesh::Box(), shared);
        app->Step();  // the first frame has no delta time
    }
    std::unique_ptr<Application> app;
    std::shared_ptr<Material> shared;
    // Plain pointers to components that belong to objects in the application's scene; they must
    // not be used once such an object is destroyed.
    MeshRenderer* first = nullptr;
    MeshRenderer* second = nullptr;
};

TEST_F(MaterialTweensTest, RendererColourAndFadeWorkOnItsOwnCopy) {
    Tween colour = MaterialTweens::Color(*first, Color(0, 0, 1, 1), 0.2f).SetEase(Ease::Linear);
    EXPECT_EQ(colour.Target(), first);
    app->StepFrames(5);
    // Five frames are 0.1 s, half of the duration, and with linear easing red has gone from 1 to
    // 0.5.
    EXPECT_NEAR(first->GetMaterial().GetColor().r, 0.5f, 1e-4f);
    app->StepFrames(6);  // ten steps of 0.02 s add up to a hair under 0.2 s
    EXPECT_EQ(first->GetMaterial().GetColor(), Color(0, 0, 1, 1));
    EXPECT_EQ(shared->GetColor(), Color(1, 0, 0, 1));  // the other renderer keeps the shared look
    EXPECT_EQ(second->DrawnMaterial(), shared.get());

    MaterialTweens::Fade(*first, 0.25f, 0.2f);
    app->StepFrames(11);
    EXPECT_NEAR(first->GetMaterial().GetColor().a, 0.25f, 1e-5f);
    // A fade changes alpha only, so the blue reached by the first tween stays.
    EXPECT_EQ(first->GetMaterial().GetColor().b, 1);
}

TEST_F(MaterialTweensTest, SharedMaterialTweensBelongToTheirOwner) {
    GameObject& owner = app->GetScene().CreateGameObject("Owner");
    // A shared material is not tied to one object, so the owner passed here becomes the target by
    // which the tween can be found.
    Tween fade = MaterialTweens::Fade(shared, 0, 0.2f, &owner).SetEase(Ease::Linear);
    EXPECT_EQ(fade.Target(), &owner);
    app->StepFrames(5);
    EXPECT_NEAR(shared->GetColor().a, 0.5f, 1e-4f);
    // Kill returns how many tweens it ended. The renderer uses this material but is not the
    // target, so nothing is found for it.
    EXPECT_EQ(Tweens::Kill(first), 0);
    EXPECT_EQ(Tweens::Kill(&owner), 1);
    app->StepFrames(5);
    EXPECT_NEAR(shared->GetColor().a, 0.5f, 1e-4f);  // killed without completing: stays

    MaterialTweens::Color(shared, Color(0, 1, 0, 1), 0.2f).SetEase(Ease::Linear);
    app->StepFrames(11);
    EXPECT_EQ(shared->GetColor(), Color(0, 1, 0, 1));
}

TEST_F(MaterialTweensTest, ADestroyedRendererEndsItsTween) {
    // The tween lasts 1 s and only 0.08 s pass here, so it cannot have finished by itself; it is
    // inactive because its renderer went away.
    Tween colour = MaterialTweens::Color(*first, Color(0, 0, 1, 1), 1);
    app->StepFrames(2);
    app->GetScene().Destroy(first->GetGameObject());
    app->StepFrames(2);
    EXPECT_FALSE(colour.IsActive());
    // The colour was changing on the renderer's copy, so the shared material is still red.
    EXPECT_EQ(shared->GetColor(), Color(1, 0, 0, 1));
}

}  // namespace
