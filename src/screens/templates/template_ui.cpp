/*
 * Builds the screens' pieces in layers. Element makes the bare object, Shape and Label add an
 * image or a text to one, and Card, Button and CloseButton combine those. Each function returns
 * the main part of what it built, so a caller can go on adjusting it.
 */
#include "src/screens/templates/template_ui.h"

#include "engine/core/scene.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_builder.h"
#include "src/screens/templates/tal_button.h"

namespace crayon::TemplateUi {

engine::GameObject& Element(engine::Transform& parent, std::string name, engine::Vector2 position,
                            engine::Vector2 size, engine::Vector2 anchor) {
    return engine::UiBuilder::CreateElement(parent.GetGameObject().GetScene(), std::move(name), parent, position, size,
                                            anchor);
}

engine::GameObject& Stretched(engine::Transform& parent, std::string name) {
    // The zero position and size are only a start; the anchors on the parent's opposite corners
    // then tie the size to the parent.
    engine::GameObject& go = Element(parent, std::move(name), {0, 0}, {0, 0});
    engine::RectTransform& rect = engine::UiBuilder::EnsureRect(go);
    rect.SetAnchors({0, 0}, {1, 1});
    rect.Stretch();
    return go;
}

engine::Image& Shape(engine::Transform& parent, std::string name, engine::SpriteShape shape, engine::Vector2 position,
                     engine::Vector2 size, engine::Color color) {
    engine::Image& image = Element(parent, std::move(name), position, size).AddComponent<engine::Image>();
    image.SetSprite(engine::Sprite::FromShape(shape));
    image.SetColor(color);
    // Slicing keeps the rounded corners from being distorted when the size changes.
    if (shape == engine::SpriteShape::RoundedRect) image.SetType(engine::ImageType::Sliced);
    return image;
}

engine::Image& Card(engine::Transform& parent, std::string name, engine::Vector2 position, engine::Vector2 size,
                    engine::Color color) {
    // Created before the face so that it lies behind it. For a 200 by 100 card the shadow is 208
    // by 108 and 10 lower: it shows 4 at each side and 14 below, and nothing above.
    Shape(parent, name + "Shadow", engine::SpriteShape::RoundedRect, position + engine::Vector2(0, -10),
          size + engine::Vector2(8, 8), engine::Color(0, 0, 0, 0.22f))
        .SetRaycastTarget(false);
    return Shape(parent, std::move(name), engine::SpriteShape::RoundedRect, position, size, color);
}

engine::Text& Label(engine::Transform& parent, std::string name, std::string text, engine::Vector2 position,
                    engine::Vector2 size, float fontSize, engine::Color color, bool bold) {
    engine::Text& label = Element(parent, std::move(name), position, size).AddComponent<engine::Text>();
    label.SetText(text);
    label.SetFontSize(fontSize);
    label.SetBold(bold);
    label.SetColor(color);
    label.SetAlignment(engine::TextAlignment::MiddleCenter);
    label.SetRaycastTarget(false);
    return label;
}

TalButton& Button(engine::Transform& parent, std::string name, std::string caption, engine::Vector2 position,
                  engine::Vector2 size, engine::Color color, std::function<void()> onClick) {
    engine::Image& face = Shape(parent, std::move(name), engine::SpriteShape::RoundedRect, position, size, color);
    TalButton& button = face.GetGameObject().AddComponent<TalButton>();
    // A 300 by 100 button gets a 276 by 88 caption in font size 36. Labels take no raycasts, so
    // the face receives the pointer.
    Label(face.GetTransform(), "Caption", std::move(caption), {0, 0}, size - engine::Vector2(24, 12), size.y * 0.36f,
          engine::Color::White(), true);
    // An empty function adds no listener; the caller can still add one to the returned button.
    if (onClick) button.AddClickListener(std::move(onClick));
    return button;
}

TalButton& CloseButton(engine::Transform& parent, engine::Vector2 position) {
    engine::Image& disc = Shape(parent, "CloseButton", engine::SpriteShape::Circle, position, {96, 96},
                                engine::Color::FromRgba8(236, 238, 244));
    TalButton& button = disc.GetGameObject().AddComponent<TalButton>();
    // The cross ignores raycasts so that the disc gets the tap. No click listener is attached
    // here; that is left to the caller.
    Shape(disc.GetTransform(), "Cross", engine::SpriteShape::Cross, {0, 0}, {44, 44}, kMutedInk).SetRaycastTarget(false);
    return button;
}

}  // namespace crayon::TemplateUi
