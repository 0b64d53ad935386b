#pragma once

#include <string>
#include <string_view>

#include "engine/core/object.h"
#include "engine/ui/text.h"
#include "src/kit/navigation/models/overlay_view.h"

namespace crayon {

// "LevelLoadErrorOverlay": a small card over the cover of the crossfade when a level does not
// load. It names the level and says why in a player's words, then that the game goes on with
// the next level, or that it cannot go on (the game then closes). The level loop closes it again.
class LevelLoadErrorOverlay : public OverlayView {
public:
    std::string_view TypeName() const override { return "LevelLoadErrorOverlay"; }
    // Scene setup: the overlay's fields, then "_title", "_message" and "_status".
    void Fields(engine::FieldVisitor& visitor) override;

    using OverlayView::Open;
    void Open(OverlayParamsPtr overlayParams) override;

    // The reason as the card shows it: the message of a load error without the file, object
    // and field it names (the log keeps those), capitalised and kept short.
    static std::string PlayerReason(const std::string& reason);
    // "Levels/Level_7" -> "Level 7".
    static std::string LevelName(const std::string& path);

    engine::ObjectRef<engine::Text> _title;
    engine::ObjectRef<engine::Text> _message;
    engine::ObjectRef<engine::Text> _status;
};

}  // namespace crayon
