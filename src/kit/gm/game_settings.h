#pragma once

#include <string>

#include "engine/core/fields.h"

namespace crayon {

// What the game's scene setup gives the game-management client at start.
struct GameSettings {
    std::string AppStoreId;  // the game's App Store id
    bool PersistentProgressEnabled = false;
    bool SubscriptionEnabled = false;
    bool LegacyMarketingEnabled = false;

    void Fields(engine::FieldVisitor& visitor) {
        visitor.Visit("AppStoreId", AppStoreId);
        visitor.Visit("PersistentProgressEnabled", PersistentProgressEnabled);
        visitor.Visit("SubscriptionEnabled", SubscriptionEnabled);
        visitor.Visit("LegacyMarketingEnabled", LegacyMarketingEnabled);
    }
};

}  // namespace crayon
