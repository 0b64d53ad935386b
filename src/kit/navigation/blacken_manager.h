#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/ui/image.h"

namespace crayon {

// Keeps the dimming background behind whatever popup or overlay is shown: under the overlay
// layer while an overlay is shown, under the popup layer while only a popup is, off when
// nothing is. Chosen popups get a fully transparent background, and chosen scene objects are
// lifted above the dimming while chosen contents are shown.
class BlackenManager : public engine::Behaviour {
public:
    std::string_view TypeName() const override { return "BlackenManager"; }
    // Scene setup: the two layer roots, the background and its image, the non-blocked objects.
    void Fields(engine::FieldVisitor& visitor) override;

    struct NonBlockedObjectInfo {
        engine::ObjectRef<engine::Transform> Object;
        engine::ObjectRef<engine::Transform> OriginalParent;  // recorded when the manager wakes
        std::vector<std::string> ContentTypes;                // contents while which Object is lifted
        void Fields(engine::FieldVisitor& visitor);
    };
    // The content types being activated.
    struct ViewState {
        std::string Popup;
        std::string Overlay;
    };

    // Scene set-up; read when the component wakes.
    engine::ObjectRef<engine::Transform> _popupRoot;
    engine::ObjectRef<engine::Transform> _overlayRoot;
    engine::ObjectRef<engine::Transform> _backgroundObject;
    engine::ObjectRef<engine::Image> _backgroundObjectImage;
    std::vector<NonBlockedObjectInfo> _nonBlockedObjects;

    float InitialAlphaValue() const { return _initialAlphaValue; }

    void Awake() override;
    void OnDestroy() override;

private:
    void OnOverlayOpening(const std::string& contentType);
    void OnPopupOpening(const std::string& contentType);
    void OnOverlayClosed(const std::string& contentType);
    void OnPopupClosed(const std::string& contentType);
    void OnAllPopupsClosed();
    void HandleElementElevation(const ViewState& activatingViews);
    void ShowBackgroundUnder(engine::Transform* root);
    void SetBackgroundActive(bool active);
    void SetBackgroundAlpha(float alpha);

    float _initialAlphaValue = 1;
    engine::ObjectRef<engine::Behaviour> _overlays, _popups;  // the managers subscribed to
    engine::EventToken _overlayOpening, _overlayClosed, _popupOpening, _popupClosed, _allPopupsClosed, _popupsHeldBack;
};

}  // namespace crayon
