#pragma once

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/mathf.h"

namespace engine {

class Font;

enum class TextAnchor : uint8_t { Left, Center, Right };

// Text in the 3D world: a camera-facing billboard by default, or lying in its transform's xy
// plane (reading along +x, facing -z). fontSize is the height of one line in world units.
class TextLabel : public Behaviour {
public:
    std::string_view TypeName() const override { return "TextLabel"; }
    // "font" is a font name under the font folder ("DejaVuSans-Bold"); empty for the default.
    void Fields(FieldVisitor& visitor) override;

    const std::string& GetText() const { return _text; }
    void SetText(std::string text) { _text = std::move(text); }
    Color color = Color::White();
    float fontSize = 1;
    TextAnchor alignment = TextAnchor::Center;
    bool billboard = true;
    std::shared_ptr<Font> font;  // null: the default font

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    std::string _text;
    std::string _fontName;  // what `font` was loaded by, if it was
};

}  // namespace engine
