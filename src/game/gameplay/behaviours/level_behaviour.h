#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/render/material.h"
#include "engine/render/virtual_camera.h"

namespace crayon {

// The root of a level object: announces its start, sets its sky, shows the opening drag hint
// and ends it (camera detached, completion events, confetti on success).
class LevelBehaviour : public engine::Behaviour {
public:
    std::string_view TypeName() const override { return "LevelBehaviour"; }
    void Fields(engine::FieldVisitor& visitor) override;

    // Life cycle of whatever level is live.
    static inline engine::Event<>& Started = *new engine::Event<>();
    static inline engine::Event<>& TutorialCompleted = *new engine::Event<>();
    static inline engine::Event<>& OnComplete = *new engine::Event<>();
    static inline engine::Event<bool>& Completed = *new engine::Event<bool>();

    // Right after instantiation; onInitialized runs when the level is ready.
    void Initialize(std::function<void()> onInitialized);
    // Before the level object is destroyed; nothing to release.
    void Dispose() {}
    // Ends the level: Completed(success) follows after delayTime seconds of real time, always
    // through the scheduler.
    void OnLevelComplete(bool success, float delayTime);

    engine::VirtualCamera* VCam() const { return _vCam.Get(); }
    const engine::AssetRef<engine::Material>& Skybox() const { return _skybox; }

    engine::AssetRef<engine::Material> _skybox;
    engine::ObjectRef<engine::VirtualCamera> _vCam;
};

}  // namespace crayon
