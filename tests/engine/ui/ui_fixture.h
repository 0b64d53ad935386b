/*
 * Gives each UI test a fresh application and screen, then lets it build canvases, elements and
 * images in that application's scene. The helpers reach the scene through app, so they work only
 * between SetUp and TearDown. They return references, and a test owns nothing it makes with them.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/app/application.h"
#include "engine/core/process_state.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_builder.h"
#include "engine/ui/ui_system.h"
#include "tests/support/test_app.h"

// A headless application with a portrait 1080 x 1920 screen and helpers to make UI objects.
class UiFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResetProcessState();
        app = std::make_unique<engine::Application>(testing_support::HeadlessTestConfig());
        engine::UiSystem::Instance().SetScreen(1080, 1920);
    }
    void TearDown() override {
        // The application goes before the reset, so its destructor still finds the process state
        // it ran with.
        app.reset();
        engine::ResetProcessState();
    }

    engine::Scene& GetScene() { return app->GetScene(); }
    engine::Canvas& MakeCanvas(const char* name, int order = 0) {
        return engine::UiBuilder::CreateCanvas(GetScene(), name, order);
    }
    engine::GameObject& MakeElement(const char* name, engine::Transform& parent,
                                    engine::Vector2 pos = engine::Vector2(0),
                                    engine::Vector2 size = engine::Vector2(100),
                                    engine::Vector2 anchor = engine::Vector2(0.5f)) {
        return engine::UiBuilder::CreateElement(GetScene(), name, parent, pos, size, anchor);
    }
    // Takes no anchor, so the image gets MakeElement's default of 0.5 on both axes.
    engine::Image& MakeImage(const char* name, engine::Transform& parent, engine::Color color,
                             engine::Vector2 pos = engine::Vector2(0), engine::Vector2 size = engine::Vector2(100)) {
        engine::Image& image = MakeElement(name, parent, pos, size).AddComponent<engine::Image>();
        image.SetColor(color);
        return image;
    }

    std::unique_ptr<engine::Application> app;
};

// EXPECT rather than ASSERT lets one call report every differing field. Failures point at these
// lines, so callers in a loop need SCOPED_TRACE to tell cases apart.
inline void ExpectRectNear(const engine::Vector4& actual, const engine::Vector4& expected, float tolerance = 0.01f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
    EXPECT_NEAR(actual.w, expected.w, tolerance);
}
