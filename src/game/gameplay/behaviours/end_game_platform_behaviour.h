#pragma once

#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/text_label.h"
#include "src/kit/utils/helpers/singleton_behaviour.h"

namespace crayon {

class LevelBehaviour;

// The platform of multiplier steps at the end of a level. Crossing its start plane wins the
// level, each further plane raises the multiplier, the final plane ends the level.
class EndGamePlatformBehaviour : public SingletonBehaviour<EndGamePlatformBehaviour> {
public:
    std::string_view TypeName() const override { return "EndGamePlatformBehaviour"; }
    void Fields(engine::FieldVisitor& visitor) override;
    void CheckContent(engine::ContentCheck& check) const override;

    static constexpr const char* MaterialsFolder = "EndGame";

    // Authoring: the step labels read "x1", "x2", ... and the steps wear the "EndGame"
    // materials in the order the resources list them.
    void Set();
    // The level this platform ends: the one set, else the level it stands in.
    crayon::LevelBehaviour* Level();
    // Ends the level at most once.
    void ForceEnd();

    std::vector<engine::ObjectRef<engine::TextLabel>> _tmp;
    std::vector<engine::ObjectRef<engine::MeshRenderer>> _renderer;
    int Multiplier = 1;
    bool Success = false;
    engine::ObjectRef<crayon::LevelBehaviour> LevelBehaviour;

private:
    bool _ended = false;
};

// One trigger plane of the platform: the start plane, a multiplier plane or the final plane.
// Only the crayon (tag "Player") counts, and each plane acts once.
class EndGamePlaneBehaviour : public engine::Behaviour {
public:
    std::string_view TypeName() const override { return "EndGamePlaneBehaviour"; }
    void Fields(engine::FieldVisitor& visitor) override;

    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;

    engine::ObjectRef<engine::Collider> _collider;
    bool _endGameStarter = false;
    bool _forceEndGame = false;
};

}  // namespace crayon
