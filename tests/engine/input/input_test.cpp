/*
 * Checks how raw input becomes the per-frame state that Input reports. The key and mouse tests
 * play a timed script and step frames by hand; a frame lasts 0.02 s, so an event shows in the
 * first frame at or after its time. The SDL test hands events straight to SdlInput instead, and
 * the next application step makes them visible through Input.
 */
#include <SDL2/SDL.h>

#include "engine/input/sdl_input.h"
#include "tests/engine/input/input_fixture.h"

using namespace engine;

TEST_F(InputFixture, KeysAreDownForExactlyOneFrame) {
    // The press at 0.05 is first seen at 0.06. The release at 0.15 is seen at 0.16, a frame that
    // no longer counts as held. Twelve frames reach 0.24, enough to catch a second down or up.
    script->Key(0.05, KeyCode::K, 0.1);
    int downFrames = 0, heldFrames = 0, upFrames = 0;
    for (int i = 0; i < 12; ++i) {
        app->Step();
        downFrames += Input::GetKeyDown(KeyCode::K);
        heldFrames += Input::GetKey(KeyCode::K);
        upFrames += Input::GetKeyUp(KeyCode::K);
        EXPECT_FALSE(Input::GetKeyDown(KeyCode::L));
    }
    EXPECT_EQ(downFrames, 1);
    EXPECT_EQ(upFrames, 1);
    EXPECT_EQ(heldFrames, 5);  // 0.06 .. 0.14
}

TEST_F(InputFixture, MouseActsAsFingerZero) {
    script->MoveMouse(0.02, {100, 200});
    script->Press(0.05, {100, 200}, ScriptedInput::kMouse)
        .MoveTo(0.1, {130, 200}, ScriptedInput::kMouse)
        .Release(0.15, ScriptedInput::kMouse);
    app->StepFrames(1);
    EXPECT_EQ(Input::MousePosition(), Vector2(100, 200));
    EXPECT_EQ(Input::TouchCount(), 0);
    app->StepFrames(2);  // 0.06
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, Input::kMouseFingerId);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    app->StepFrames(2);  // 0.10
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(30, 0));
    app->StepFrames(3);  // 0.16
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);

    // With simulation off the button still reads as held but makes no touch; four frames reach
    // 0.08, past the press at 0.05.
    Input::SetSimulateTouchWithMouse(false);
    script->Restart();
    script->Press(0.05, {100, 200}, ScriptedInput::kMouse);
    app->StepFrames(4);
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(InputFixture, CursorVisibilityGoesToTheInstalledHandler) {
    // Static, so the lambda can write to it without a capture.
    static bool shown = true;
    Input::SetCursorHandler([](bool visible) { shown = visible; });
    Input::SetCursorVisible(false);
    EXPECT_FALSE(Input::CursorVisible());
    EXPECT_FALSE(shown);
    Input::SetCursorVisible(true);
    EXPECT_TRUE(shown);
    Input::SetCursorHandler(nullptr);
}

TEST_F(InputFixture, SdlEventsBecomeScreenPixelsFromTheBottomLeft) {
    SdlInput::Reset();
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 987654;
    e.tfinger.x = 0.5f;
    e.tfinger.y = 0.25f;
    EXPECT_TRUE(SdlInput::HandleEvent(e));
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_AC_BACK;
    e.key.repeat = 0;
    SdlInput::HandleEvent(e);
    SDL_Event synthetic{};
    synthetic.type = SDL_MOUSEBUTTONDOWN;
    synthetic.button.which = SDL_TOUCH_MOUSEID;  // made up by SDL from the touch: dropped
    synthetic.button.button = SDL_BUTTON_LEFT;
    SdlInput::HandleEvent(synthetic);
    SDL_Event window{};
    window.type = SDL_WINDOWEVENT;
    EXPECT_FALSE(SdlInput::HandleEvent(window));

    app->Step();
    ASSERT_EQ(Input::TouchCount(), 1);
    // The id 987654 from SDL is reported as a small finger number.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    // SDL gives fractions of the screen with y running down from the top: 0.5 * 1080 = 540 and (1
    // - 0.25) * 1920 = 1440.
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(540, 1440));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_FALSE(Input::GetMouseButton(0));

    e.type = SDL_KEYDOWN;  // a held key repeating is not a new press
    e.key.repeat = 1;
    SdlInput::HandleEvent(e);
    // SDL_Event is a union, so the key fields written into e overlap the finger's; the lift gets
    // its own event, with the id of the touch it ends.
    SDL_Event up{};
    up.type = SDL_FINGERUP;
    up.tfinger.fingerId = 987654;
    up.tfinger.x = 0.5f;
    up.tfinger.y = 0.25f;
    SdlInput::HandleEvent(up);
    app->Step();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
}
