#pragma once

#include <string_view>

#include "engine/core/event.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "src/game/gameplay/models/in_game_hud.h"
#include "src/kit/navigation/models/panel_view.h"

namespace crayon {

// The panel of a level in play: "LEVEL n", the boost bar, the floating texts, the upgrade
// buttons until the level's opening hint is done, and the settings button (top left) that opens
// the settings popup.
class InGamePanel : public PanelView, public InGameHud {
public:
    std::string_view TypeName() const override { return "InGamePanel"; }
    void Fields(engine::FieldVisitor& visitor) override;

    void Open(PanelParamsPtr panelParams) override;
    void Close() override;
    void OpenUpgradePanel();
    // Opens the settings popup through the popup manager; a second press while it is shown or
    // waiting does nothing.
    void OpenSettings();
    void CloseUpgradePanel();
    void UnregisterEvents() {}
    void DisposeElements() {}

    engine::Component* BoostProgressComponent() const override { return _boostProgress.Get(); }
    engine::Component* TextUIComponent() const override { return TextUIController.Get(); }
    bool IsUpgradeUIShown() const;
    const engine::Text* LevelText() const { return _levelText.Get(); }

    engine::ObjectRef<engine::Text> _levelText;
    engine::ObjectRef<engine::GameObject> _upgradeUI;
    engine::ObjectRef<engine::Button> _settingsButton;
    // A ProgressBarBehaviour and a TextUIController, checked by their registered names.
    engine::ObjectRef<engine::Component> _boostProgress;
    engine::ObjectRef<engine::Component> TextUIController;

    void Awake() override;

protected:
    void OnDestroy() override;

private:
    // The level handlers are attached once, not at every opening, so the lists do not grow
    // with every level played.
    bool _subscribed = false;
    engine::EventToken _startedToken, _tutorialToken, _settingsToken;
};

}  // namespace crayon
