#pragma once

#include <string>

namespace crayon {

// What the game's scene setup gives the game-management client at start.
struct GameSettings {
    std::string AppStoreId;  // the game's App Store id
    bool PersistentProgressEnabled = false;
    bool SubscriptionEnabled = false;
    bool LegacyMarketingEnabled = false;
};

}  // namespace crayon
