#include "src/game/screens/panels/level_load_error_overlay.h"

#include <cctype>

#include "engine/core/fields.h"
#include "src/game/gameplay/models/level_load_error_params.h"

namespace crayon {

void LevelLoadErrorOverlay::Fields(engine::FieldVisitor& visitor) {
    OverlayView::Fields(visitor);
    visitor.Visit("_title", _title);
    visitor.Visit("_message", _message);
    visitor.Visit("_status", _status);
}

std::string LevelLoadErrorOverlay::LevelName(const std::string& path) {
    std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    for (char& c : name)
        if (c == '_') c = ' ';
    return name;
}

std::string LevelLoadErrorOverlay::PlayerReason(const std::string& reason) {
    // Load errors read 'Asset "<file>", object "<path>", component "<type>", field "<name>":
    // <message>', the parts after the file optional: skip the quoted names to the message.
    std::string text = reason;
    if (text.rfind("Asset \"", 0) == 0) {
        size_t at = 6;  // the opening quote of the file
        for (;;) {
            const size_t close = text.find('"', at + 1);
            if (close == std::string::npos) break;
            if (text.compare(close + 1, 2, ": ") == 0) {
                text = text.substr(close + 3);
                break;
            }
            const size_t open = text.compare(close + 1, 2, ", ") == 0 ? text.find('"', close + 3) : std::string::npos;
            if (open == std::string::npos) break;
            at = open;
        }
    }
    // Nested loads repeat the inner error after "could not be loaded: ".
    const std::string nested = "could not be loaded: ";
    if (size_t at = text.rfind(nested); at != std::string::npos) text = PlayerReason(text.substr(at + nested.size()));
    // The JSON reader's own tag means nothing to a player.
    if (size_t tag = text.find("[json.exception."); tag != std::string::npos)
        if (size_t end = text.find("] ", tag); end != std::string::npos) text.erase(tag, end + 2 - tag);
    constexpr size_t kMaxChars = 110;
    if (text.size() > kMaxChars) text = text.substr(0, kMaxChars - 3) + "...";
    if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

void LevelLoadErrorOverlay::Open(OverlayParamsPtr overlayParams) {
    if (auto* params = dynamic_cast<LevelLoadErrorParams*>(overlayParams.get())) {
        if (_title) _title->SetText(LevelName(params->Level) + " could not be loaded");
        if (_message) _message->SetText(PlayerReason(params->Reason));
        if (_status)
            _status->SetText(params->CannotGoOn ? "The game cannot go on." : "Going on with the next level...");
    }
    OverlayView::Open(std::move(overlayParams));
}

}  // namespace crayon
