/*
 * Lays out a row of dots along a curve and keeps score of which have been touched. Start places
 * the dots and adds them to the level's total; later each touch comes in through OnADotCollected,
 * which returns the share it earned and marks the uncollected dots after it as missed.
 */
#include "src/game/gameplay/controllers/connect_dots_controller.h"

#include "engine/core/game_object.h"
#include "src/game/gameplay/behaviours/dot_behaviour.h"
#include "src/game/gameplay/models/level_stats.h"

namespace crayon {

void ConnectDotsController::Fields(engine::FieldVisitor& visitor) {
    visitor.Visit("_connectDots", _connectDots);
    visitor.Visit("_emptyMat", _emptyMat);
    visitor.Visit("_fillMat", _fillMat);
    visitor.Visit("_missedMat", _missedMat);
    visitor.Visit("_dotPlacementCurve", _dotPlacementCurve);
}

// At start, once the level has placed the section on its track, so that each dot notes where
// it stands in the world.
void ConnectDotsController::Start() {
    SetDots();
    // Added, not assigned, because a level may hold several sections.
    LevelStats::Current().dotsTotal += static_cast<int>(_connectDots.size());
}

void ConnectDotsController::SetDots() {
    const size_t n = _connectDots.size();
    for (size_t i = 0; i < n; ++i) {
        DotBehaviour* dot = _connectDots[i].Get();
        if (!dot) continue;
        engine::Transform& t = dot->GetTransform();
        // Samples the curve at the middle of each dot's share of it: four dots use 0.125, 0.375,
        // 0.625 and 0.875.
        const float x = _dotPlacementCurve.Evaluate((static_cast<float>(i) + 0.5f) / static_cast<float>(n));
        // Counting from i + 1 keeps the first dot one spacing away from the section's origin:
        // -0.35, -0.7 and so on. The height is left alone.
        t.SetLocalPosition({x, t.GetLocalPosition().y, -kDotSpacing * static_cast<float>(i + 1)});
        dot->DotInit(static_cast<int>(i), _emptyMat.Shared(), this);
    }
}

std::pair<float, bool> ConnectDotsController::OnADotCollected(DotBehaviour& dot) {
    const size_t n = _connectDots.size();
    // The value n stands for "not in this row".
    size_t index = n;
    for (size_t i = 0; i < n; ++i)
        if (_connectDots[i].Get() == &dot) index = i;
    const bool last = n > 0 && index == n - 1;
    // A dot counts once; one marked missed still counts when the crayon touches it later.
    if (index == n || dot.IsCollected) return {0.f, last};
    dot.OnCollected(_fillMat.Shared());
    for (size_t i = index; i < n; ++i)
        if (DotBehaviour* behind = _connectDots[i].Get(); behind && !behind->IsCollected)
            behind->OnMissed(_missedMat.Shared());
    // In a row of 20 each dot earns 0.05.
    return {1.f / static_cast<float>(n), last};
}

int ConnectDotsController::CollectedCount() const {
    int collected = 0;
    for (const auto& ref : _connectDots)
        if (DotBehaviour* dot = ref.Get(); dot && dot->IsCollected) ++collected;
    return collected;
}

float ConnectDotsController::CheckProgress() const {
    // An empty row would otherwise divide by zero.
    if (_connectDots.empty()) return 0;
    int collected = 0;
    for (const auto& ref : _connectDots)
        if (DotBehaviour* dot = ref.Get(); dot && dot->IsCollected) ++collected;
    return static_cast<float>(collected) / static_cast<float>(_connectDots.size());
}

}  // namespace crayon
