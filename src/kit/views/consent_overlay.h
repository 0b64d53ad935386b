#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/mathf.h"
#include "engine/core/object.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/text.h"
#include "src/kit/navigation/models/overlay_view.h"

namespace crayon {

// "ConsentOverlay": a text with links (privacy policy, terms). A tap on a link opens its
// address in the system's browser; only http and https addresses are opened, since the link
// ids come from content. The overlay closes through its close button.
class ConsentOverlay : public OverlayView, public engine::IPointerClickHandler {
public:
    static constexpr const char* kContentType = "ConsentOverlay";

    std::string_view TypeName() const override { return "ConsentOverlay"; }
    // Scene setup: the overlay's fields, then "_text".
    void Fields(engine::FieldVisitor& visitor) override;

    engine::ObjectRef<engine::Text> _text;

    // What opens an address; the system's browser unless replaced (tests).
    static inline std::function<bool(const std::string&)> UrlOpener;

    static bool IsWebAddress(std::string_view address);

    // Opens the link under the screen point; true when an address was handed to the browser.
    bool OpenLinkAt(const engine::Vector2& screenPoint);
    void OnOkButtonClicked() {}

    void OnPointerClick(const engine::PointerEventData& eventData) override;
};

}  // namespace crayon
