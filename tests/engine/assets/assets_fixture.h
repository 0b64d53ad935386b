#pragma once

#include <filesystem>

#include <gtest/gtest.h>

#include "engine/assets/engine_components.h"
#include "engine/assets/resources.h"
#include "tests/engine/assets/test_types.h"
#include "tests/support/test_app.h"

namespace assets_test {

// A headless application with the test types registered and the resource root at the fixtures.
class AssetsTest : public ::testing::Test {
protected:
    AssetsTest() {
        engine::RegisterEngineComponents();
        RegisterTestTypes();
        engine::Resources::SetRoot(std::filesystem::path(CRAYON_SOURCE_DIR) / "tests/engine/assets/fixtures");
    }
    ~AssetsTest() override { engine::Resources::UnloadAll(); }

    engine::Application app{testing_support::HeadlessTestConfig()};
    engine::Scene& scene = app.GetScene();
};

}  // namespace assets_test
