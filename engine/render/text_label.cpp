/*
 * Reads a label's text, look and font name from content, and lists the label in the RenderWorld
 * while it is enabled. A changed font name is turned into a Font through a cache that the labels
 * share.
 */
#include "engine/render/text_label.h"

#include <filesystem>
#include <map>

#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/render/font.h"
#include "engine/render/render_world.h"

namespace engine {

namespace {
// Fonts named by content, loaded once.
std::shared_ptr<Font> FontByName(const std::string& name) {
    static std::map<std::string, std::shared_ptr<Font>> cache;
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    std::filesystem::path file = std::filesystem::path(Font::DefaultFontPath()).parent_path() / (name + ".ttf");
    std::shared_ptr<Font> font = Font::Load(file.string());
    if (!font) Debug::LogError("TextLabel: no font \"" + name + "\" (" + file.string() + ")");
    // A failed load is cached as null too, so a missing font is logged once and not tried again.
    cache.emplace(name, font);
    return font;
}
}  // namespace

void TextLabel::Fields(FieldVisitor& visitor) {
    visitor.Visit("text", _text);
    visitor.Visit("color", color);
    visitor.Visit("fontSize", fontSize);
    visitor.Visit("alignment", alignment);
    visitor.Visit("billboard", billboard);
    std::string name = font ? _fontName : std::string();  // a font cleared in code
    visitor.Visit("font", name);
    // An unchanged name leaves the font alone, including one set in code while _fontName is empty.
    if (name != _fontName) {
        _fontName = name;
        font = name.empty() ? nullptr : FontByName(name);
    }
}

void TextLabel::OnEnable() { RenderWorld::Add(RenderWorld::Instance().labels, this); }
void TextLabel::OnDisable() { RenderWorld::Remove(RenderWorld::Instance().labels, this); }
void TextLabel::OnDestroy() { RenderWorld::Remove(RenderWorld::Instance().labels, this); }

}  // namespace engine
