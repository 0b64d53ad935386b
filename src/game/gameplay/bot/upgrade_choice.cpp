/*
 * Picks the cheapest affordable upgrade button in a scene and works out the screen point to tap.
 * It filters and compares the buttons first, and lays out the interface only when one was chosen.
 */
#include "src/game/gameplay/bot/upgrade_choice.h"

#include <cmath>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "src/game/gameplay/behaviours/upgrade_button_behaviour.h"
#include "src/game/gameplay/models/player_data.h"

namespace crayon {

bool FindUpgradeToBuy(const engine::Scene& scene, engine::Vector2& position) {
    const int coins = PlayerData::Instance().CurrencyAmount();
    const UpgradeButtonBehaviour* best = nullptr;
    for (const UpgradeButtonBehaviour* upgrade : scene.FindObjectsOfType<UpgradeButtonBehaviour>()) {
        const engine::Button* button = upgrade->_button.Get();
        if (!upgrade->IsActiveAndEnabled() || upgrade->IsMaxed() || upgrade->Cost() > coins) continue;
        if (!button || !button->IsActiveAndEnabled() || !button->IsInteractable()) continue;
        const engine::Transform& t = upgrade->GetTransform();
        // A button counts as settled when its own scale is within 0.001 of 1 and no parent has
        // shrunk it to nothing.
        if (t.GetLossyScale().x <= 0 || std::abs(t.GetLocalScale().x - 1.f) > 1e-3f) continue;
        // Equal costs go to the lower type value, so the choice does not hang on the order of the
        // search.
        if (!best || upgrade->Cost() < best->Cost() ||
            (upgrade->Cost() == best->Cost() && upgrade->_type < best->_type))
            best = upgrade;
    }
    if (!best) return false;
    // Headless frames draw nothing, so the rectangles are laid out here.
    engine::UiSystem::Instance().UpdateLayout();
    const auto* rect = best->_button.Get()->GetGameObject().GetComponent<engine::RectTransform>();
    if (!rect) return false;
    const engine::Vector4 r = rect->GetScreenRect();
    // A rectangle without area has no point to tap.
    if (r.z <= 0 || r.w <= 0) return false;
    // The rectangle holds x, y, width and height: x 100 with width 80 gives 140.
    position = engine::Vector2(r.x + r.z * 0.5f, r.y + r.w * 0.5f);
    return true;
}

}  // namespace crayon
