#pragma once

#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/fields.h"
#include "engine/core/object.h"

namespace crayon {

// Replaces the system cursor by one of several cursor objects that follow the mouse (for
// recordings of play on a desktop): K and L pick the previous and next cursor, Space switches
// between it and the system cursor.
class FakeCursor : public engine::Behaviour {
public:
    std::string_view TypeName() const override { return "FakeCursor"; }
    void Fields(engine::FieldVisitor& visitor) override;

    std::vector<engine::ObjectRef<engine::GameObject>> _cursors;
    int currentCursor = 0;

    bool IsFakeCursorShown() const { return _enabled; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void ShowOnly(int index);

    bool _enabled = false;
};

}  // namespace crayon
