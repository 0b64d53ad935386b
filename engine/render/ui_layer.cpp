/*
 * Holds one shared list of draw lists, sorted again after each registration or change of order so
 * that Lists can return it as it stands.
 */
#include "engine/render/ui_layer.h"

#include <algorithm>

namespace engine {

namespace {
std::vector<UiLayer::Entry>& Entries() {
    static std::vector<UiLayer::Entry> entries;
    return entries;
}
void Sort() {
    // A stable sort keeps equal orders in their existing sequence: A at 0, B at 1 and C at 0
    // become A, C, B.
    std::stable_sort(Entries().begin(), Entries().end(),
                     [](const UiLayer::Entry& a, const UiLayer::Entry& b) { return a.sortingOrder < b.sortingOrder; });
}
}  // namespace

void UiLayer::Register(const DrawList2D* list, int sortingOrder) {
    if (!list) return;
    // Registering a list again replaces its entry and puts it behind others of the same order.
    Unregister(list);
    Entries().push_back({list, sortingOrder});
    Sort();
}

void UiLayer::Unregister(const DrawList2D* list) {
    auto& e = Entries();
    e.erase(std::remove_if(e.begin(), e.end(), [&](const Entry& x) { return x.list == list; }), e.end());
}

void UiLayer::SetSortingOrder(const DrawList2D* list, int sortingOrder) {
    for (auto& x : Entries())
        if (x.list == list) x.sortingOrder = sortingOrder;
    Sort();
}

Event<>& UiLayer::BuildingFrame() {
    static Event<> event;
    return event;
}

const std::vector<UiLayer::Entry>& UiLayer::Lists() { return Entries(); }

}  // namespace engine
