#include "engine/render/text_label.h"

#include "engine/render/render_world.h"

namespace engine {

void TextLabel::OnEnable() { RenderWorld::Add(RenderWorld::Instance().labels, this); }
void TextLabel::OnDisable() { RenderWorld::Remove(RenderWorld::Instance().labels, this); }
void TextLabel::OnDestroy() { RenderWorld::Remove(RenderWorld::Instance().labels, this); }

}  // namespace engine
