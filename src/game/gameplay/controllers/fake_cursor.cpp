/*
 * Each frame puts this object where the mouse is, then reads the keys that change the selected
 * index or swap the selected object with the system cursor.
 */
#include "src/game/gameplay/controllers/fake_cursor.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"

namespace crayon {

void FakeCursor::Fields(engine::FieldVisitor& visitor) {
    visitor.VisitRefs("_cursors", _cursors);
    visitor.Visit("currentCursor", currentCursor);
}

// An index that matches no entry, such as -1, switches every cursor object off.
void FakeCursor::ShowOnly(int index) {
    for (size_t i = 0; i < _cursors.size(); ++i)
        if (engine::GameObject* cursor = _cursors[i].Get()) cursor->SetActive(static_cast<int>(i) == index);
}

void FakeCursor::OnEnable() {
    engine::Input::SetCursorVisible(false);
    ShowOnly(currentCursor);
    _enabled = true;
}

void FakeCursor::OnDisable() {
    // Switched off, it leaves no cursor object on the screen.
    engine::Input::SetCursorVisible(true);
    ShowOnly(-1);
}

void FakeCursor::Update() {
    const engine::Vector2 mouse = engine::Input::MousePosition();
    // The depth is read back first so that only x and y follow the mouse.
    engine::Vector3 p = GetTransform().GetPosition();
    GetTransform().SetPosition({mouse.x, mouse.y, p.z});
    const int count = static_cast<int>(_cursors.size());
    // With an empty list the step below would set the index to -1.
    if (count > 0) {
        if (engine::Input::GetKeyDown(engine::KeyCode::K)) {
            // Both keys wrap round: with three cursors, K goes from 0 to 2 and L from 2 to 0.
            currentCursor = currentCursor <= 0 ? count - 1 : currentCursor - 1;
            ShowOnly(currentCursor);
        }
        if (engine::Input::GetKeyDown(engine::KeyCode::L)) {
            currentCursor = currentCursor >= count - 1 ? 0 : currentCursor + 1;
            ShowOnly(currentCursor);
        }
    }
    if (engine::Input::GetKeyDown(engine::KeyCode::Space)) {
        // currentCursor stays untouched, so switching back shows the selected one.
        _enabled = !_enabled;
        engine::Input::SetCursorVisible(!_enabled);
        ShowOnly(_enabled ? currentCursor : -1);
    }
}

}  // namespace crayon
