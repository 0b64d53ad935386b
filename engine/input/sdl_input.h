#pragma once

union SDL_Event;

namespace engine {

// The SDL side of input: the window's event pump hands every event here. Touches are mapped
// to small finger ids in the order they go down; mouse events that SDL makes up from touches
// are dropped so that a finger counts once. Positions become pixels from the bottom-left of
// the screen (the UI's screen size).
namespace SdlInput {

// Sets the SDL hints for separate mouse and touch events and installs the cursor handler.
void Install();
// True when the event was an input event.
bool HandleEvent(const SDL_Event& event);
// Forgets the finger mapping.
void Reset();

}  // namespace SdlInput

}  // namespace engine
