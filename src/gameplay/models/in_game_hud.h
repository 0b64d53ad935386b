#pragma once

namespace crayon {

class ProgressBarBehaviour;
class TextUIController;

// What the crayon's gameplay writes to on the in-game panel (the boost bar and the floating
// texts). The panel implements it; gameplay reaches it through the active panel.
class InGameHud {
public:
    virtual ~InGameHud() = default;
    virtual ProgressBarBehaviour* BoostProgress() const = 0;
    virtual TextUIController* GetTextUIController() const = 0;

    // The active panel when it is the in-game panel, else null.
    static InGameHud* Active();
};

}  // namespace crayon
