#pragma once

#include <functional>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/mathf.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"

namespace crayon {

class TalButton;

// The look shared by the kit's screens, and short ways to build their pieces in code.
namespace TemplateUi {

inline const engine::Color kInk = engine::Color::FromRgba8(44, 47, 66);
inline const engine::Color kMutedInk = engine::Color::FromRgba8(104, 110, 130);
inline const engine::Color kCard = engine::Color::FromRgba8(255, 255, 255);
inline const engine::Color kAccent = engine::Color::FromRgba8(255, 138, 36);
inline const engine::Color kAccentDark = engine::Color::FromRgba8(214, 96, 12);
inline const engine::Color kBlue = engine::Color::FromRgba8(66, 133, 244);
inline const engine::Color kDanger = engine::Color::FromRgba8(232, 76, 61);
inline const engine::Color kDimming = engine::Color(0.05f, 0.06f, 0.1f, 0.65f);

// A UI object under `parent`, centred on its anchor.
engine::GameObject& Element(engine::Transform& parent, std::string name, engine::Vector2 position,
                            engine::Vector2 size, engine::Vector2 anchor = engine::Vector2(0.5f));
// A full-size child stretched over its parent.
engine::GameObject& Stretched(engine::Transform& parent, std::string name);
// A rounded, 9-sliced card with a soft shadow below it.
engine::Image& Card(engine::Transform& parent, std::string name, engine::Vector2 position, engine::Vector2 size,
                    engine::Color color = kCard);
engine::Image& Shape(engine::Transform& parent, std::string name, engine::SpriteShape shape, engine::Vector2 position,
                     engine::Vector2 size, engine::Color color);
engine::Text& Label(engine::Transform& parent, std::string name, std::string text, engine::Vector2 position,
                    engine::Vector2 size, float fontSize, engine::Color color = kInk, bool bold = false);
// A rounded press-scaling button with a centred caption.
TalButton& Button(engine::Transform& parent, std::string name, std::string caption, engine::Vector2 position,
                  engine::Vector2 size, engine::Color color, std::function<void()> onClick);
// A round close button with a cross.
TalButton& CloseButton(engine::Transform& parent, engine::Vector2 position);

}  // namespace TemplateUi

}  // namespace crayon
