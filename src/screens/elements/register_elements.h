#pragma once

namespace crayon {

// Registers the praise-word element with the engine's component registry, so that scene
// assets can name it. Safe to call more than once.
void RegisterSuccessWordsComponents();

}  // namespace crayon
