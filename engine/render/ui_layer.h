#pragma once

#include <vector>

#include "engine/core/event.h"
#include "engine/render/draw_list_2d.h"

namespace engine {

// Where screen-space geometry joins the frame. The UI kit registers its draw lists (one per
// canvas, say) with a sorting order; every drawn frame the backend first raises BuildingFrame
// (so lists can be refilled), then draws the registered lists after the scene, lowest order
// first, before the debug console. Nothing is raised or drawn headless. A list must stay alive
// while registered.
class UiLayer {
public:
    static void Register(const DrawList2D* list, int sortingOrder = 0);
    static void Unregister(const DrawList2D* list);
    static void SetSortingOrder(const DrawList2D* list, int sortingOrder);
    static Event<>& BuildingFrame();

    struct Entry {
        const DrawList2D* list;
        int sortingOrder;
    };
    // Sorted by order, then by registration.
    static const std::vector<Entry>& Lists();
};

}  // namespace engine
