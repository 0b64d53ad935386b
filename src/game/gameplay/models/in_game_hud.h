#pragma once

namespace engine {
class Component;
}

namespace crayon {

class ProgressBarBehaviour;
class TextUIController;

// What the crayon's gameplay writes to on the in-game panel (the boost bar and the floating
// texts). The panel implements it; gameplay reaches it through the active panel.
class InGameHud {
public:
    virtual ~InGameHud() = default;
    virtual engine::Component* BoostProgressComponent() const = 0;
    virtual engine::Component* TextUIComponent() const = 0;

    // Typed views of the two (null when absent or of another type).
    ProgressBarBehaviour* BoostProgress() const;
    TextUIController* GetTextUIController() const;

    // The active panel when it is the in-game panel, else null.
    static InGameHud* Active();
};

}  // namespace crayon
