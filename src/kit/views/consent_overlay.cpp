/*
 * Turns a tap on the overlay's text into an opened web page. OnPointerClick passes the tap
 * position to OpenLinkAt, which looks up the link there, has IsWebAddress check it and gives it to
 * UrlOpener or, when that is empty, to the device. UrlOpener is static, so the overlays share it
 * until the process-state reset clears it.
 */
#include "src/kit/views/consent_overlay.h"

#include <algorithm>
#include <cctype>

#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/core/process_state.h"
#include "engine/platform/device_info.h"
#include "src/kit/navigation/models/view_pop.h"

namespace crayon {

namespace {

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

}  // namespace

void ConsentOverlay::Fields(engine::FieldVisitor& visitor) {
    OverlayView::Fields(visitor);
    visitor.Visit("_text", _text);
}

bool ConsentOverlay::IsWebAddress(std::string_view address) {
    return (StartsWithIgnoringCase(address, "http://") || StartsWithIgnoringCase(address, "https://")) &&
           engine::DeviceInfo::IsOpenableUrl(address);
}

bool ConsentOverlay::OpenLinkAt(const engine::Vector2& screenPoint) {
    engine::Text* text = _text.Get();
    // A closing overlay takes no taps.
    if (!text || !ViewPop::AcceptsTaps(*this)) return false;
    const std::string address(text->FindLinkAt(screenPoint));
    if (address.empty()) return false;
    if (!IsWebAddress(address)) {
        // The warning gives the address's length instead of its text.
        engine::Debug::LogWarning("ConsentOverlay: only http and https links are opened; refused a link of " +
                                  std::to_string(address.size()) + " characters");
        return false;
    }
    return UrlOpener ? UrlOpener(address) : engine::DeviceInfo::OpenURL(address);
}

void ConsentOverlay::OnPointerClick(const engine::PointerEventData& eventData) { OpenLinkAt(eventData.position); }

ENGINE_PROCESS_STATE_RESET(ConsentOverlay, engine::ProcessState::kDefault) { ConsentOverlay::UrlOpener = nullptr; }

}  // namespace crayon
