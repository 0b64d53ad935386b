#pragma once

namespace crayon {

// The game's panels and overlays as registered with the navigation.
struct GameContentTypes {
    static constexpr const char* GameOverPanel = "GameOverPanel";
    static constexpr const char* InGamePanel = "InGamePanel";
    static constexpr const char* LoadingPanel = "LoadingPanel";
    // The notice shown when a level does not load.
    static constexpr const char* LevelLoadErrorOverlay = "LevelLoadErrorOverlay";
    // The Sound and Vibration switches, opened from the in-game panel.
    static constexpr const char* SettingsPopup = "SettingsPopup";
};

struct GameConfig {
    // The highest level an upgrade can reach.
    static constexpr int MaxUpgradeLevel = 10;
};

}  // namespace crayon
