/*
 * Shows the level number and keeps the upgrade buttons in step with the level's events. The first
 * Open attaches handlers to the shared LevelBehaviour events: a started level shows the upgrades,
 * a completed tutorial hides them. Awake wires the settings button, which asks the popup manager
 * for the settings popup. OnDestroy detaches what both added.
 */
#include "src/game/screens/panels/in_game_panel.h"

#include <string>

#include "engine/core/game_object.h"

#include "src/game/gameplay/behaviours/level_behaviour.h"
#include "src/game/gameplay/models/game_content_types.h"
#include "src/game/gameplay/models/player_data.h"
#include "src/game/gameplay/tutorials/tutorial_controller.h"
#include "src/kit/navigation/nav.h"
#include "src/kit/navigation/popup_manager.h"

namespace crayon {

void InGamePanel::Fields(engine::FieldVisitor& visitor) {
    visitor.Visit("_levelText", _levelText);
    visitor.Visit("_upgradeUI", _upgradeUI);
    visitor.Visit("_settingsButton", _settingsButton);
    visitor.VisitRef("_boostProgress", _boostProgress, "ProgressBarBehaviour");
    visitor.VisitRef("TextUIController", TextUIController, "TextUIController");
}

void InGamePanel::Open(PanelParamsPtr panelParams) {
    if (engine::Text* text = _levelText.Get())
        text->SetText("LEVEL " + std::to_string(PlayerData::Instance().PlayerLevel()));
    if (!_subscribed) {
        _subscribed = true;
        // The handlers capture this directly, so OnDestroy must remove them, or a later level
        // event would call into a destroyed panel.
        _startedToken = LevelBehaviour::Started.Add([this] { OpenUpgradePanel(); });
        _tutorialToken = LevelBehaviour::TutorialCompleted.Add([this] { CloseUpgradePanel(); });
    }
    PanelView::Open(std::move(panelParams));
    // The level starts before its panel opens (the panel opens a step later), so a level whose
    // opening hint still runs shows its upgrades now.
    if (TutorialController::HasInstance() && TutorialController::Instance()->ActiveTutorial()) OpenUpgradePanel();
}

void InGamePanel::Awake() {
    PanelView::Awake();
    if (engine::Button* button = _settingsButton.Get())
        _settingsToken = button->AddClickListener([this] { OpenSettings(); });
}

void InGamePanel::OpenSettings() {
    PopupManager* popups = Nav::Popup();
    if (!popups) return;
    const PopupView* shown = popups->ActivePopupView();
    // A registered popup can still be waiting behind another one, so the queue is checked as well
    // as the popup on screen.
    if ((shown && shown->ContentType == GameContentTypes::SettingsPopup) ||
        popups->ExistsInQueue(GameContentTypes::SettingsPopup))
        return;
    popups->Register(GameContentTypes::SettingsPopup);
}

void InGamePanel::Close() {
    ContentBase::Close();
    OnClosed();
}

void InGamePanel::OpenUpgradePanel() {
    if (engine::GameObject* ui = _upgradeUI.Get()) ui->SetActive(true);
}

void InGamePanel::CloseUpgradePanel() {
    if (engine::GameObject* ui = _upgradeUI.Get()) ui->SetActive(false);
}

bool InGamePanel::IsUpgradeUIShown() const {
    engine::GameObject* ui = _upgradeUI.Get();
    // Reads the object's own switch, the one OpenUpgradePanel and CloseUpgradePanel set, and not
    // whether the panel around it is active.
    return ui && ui->ActiveSelf();
}

void InGamePanel::OnDestroy() {
    if (engine::Button* button = _settingsButton.Get()) button->RemoveClickListener(_settingsToken);
    if (_subscribed) {
        LevelBehaviour::Started.Remove(_startedToken);
        LevelBehaviour::TutorialCompleted.Remove(_tutorialToken);
        _subscribed = false;
    }
    PanelView::OnDestroy();
}

}  // namespace crayon
