/*
 * Moves a single dimming image between the popup and overlay layers as their managers announce
 * openings and closings, and switches it off when neither layer needs it. Awake records the
 * starting state and subscribes; the handlers then ask the managers what is shown at that moment,
 * and OnDestroy unsubscribes. An overlay takes precedence over a popup, both for the image's place
 * and for deciding which scene object is lifted above it.
 */
#include "src/kit/navigation/blacken_manager.h"

#include "engine/core/fields.h"

#include <algorithm>
#include <cctype>

#include "engine/core/game_object.h"
#include "src/kit/navigation/nav.h"
#include "src/kit/navigation/overlay_manager.h"
#include "src/kit/navigation/popup_manager.h"

namespace crayon {

void BlackenManager::NonBlockedObjectInfo::Fields(engine::FieldVisitor& visitor) {
    visitor.Visit("Object", Object);
    visitor.Visit("ContentTypes", ContentTypes);
}

void BlackenManager::Fields(engine::FieldVisitor& visitor) {
    visitor.Visit("_popupRoot", _popupRoot);
    visitor.Visit("_overlayRoot", _overlayRoot);
    visitor.Visit("_backgroundObject", _backgroundObject);
    visitor.Visit("_backgroundObjectImage", _backgroundObjectImage);
    visitor.Visit("_nonBlockedObjects", _nonBlockedObjects);
}

namespace {

// Empty text counts as blank, which lets an empty ViewState field mean that nothing is being
// activated in that layer.
bool IsBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
}

bool Holds(const std::vector<std::string>& list, const std::string& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Empty when there is no manager or it has no active view, so callers can treat both cases as
// nothing shown.
std::string ShownType(ContentManagerBase* manager) {
    ContentBase* view = manager ? manager->ActiveView() : nullptr;
    return view ? view->ContentType : std::string();
}

}  // namespace

void BlackenManager::Awake() {
    // Parents are recorded before the subscriptions below, since a handler may move an object
    // under the background and that would then be taken for its home.
    for (NonBlockedObjectInfo& info : _nonBlockedObjects)
        if (engine::Transform* object = info.Object.Get()) info.OriginalParent.Reset(object->GetParent());
    // Read before any popup can set the alpha to 0; OnPopupClosed puts this value back.
    if (engine::Image* image = _backgroundObjectImage.Get()) _initialAlphaValue = image->GetColor().a;
    if (OverlayManager* overlays = Nav::Overlay()) {
        // The manager subscribed to is remembered, so that OnDestroy removes the tokens from that
        // one and not from whatever Nav returns by then.
        _overlays.Reset(overlays);
        _overlayOpening = overlays->Opening.Add([this](const std::string& type) { OnOverlayOpening(type); });
        _overlayClosed = overlays->Closed.Add([this](const std::string& type) { OnOverlayClosed(type); });
    }
    if (PopupManager* popups = Nav::Popup()) {
        _popups.Reset(popups);
        _popupOpening = popups->Opening.Add([this](const std::string& type) { OnPopupOpening(type); });
        _popupClosed = popups->Closed.Add([this](const std::string& type) { OnPopupClosed(type); });
        _allPopupsClosed = popups->AllPopupsClosed.Add([this] { OnAllPopupsClosed(); });
        // Popups that wait but cannot show leave the screen as idle as an empty list does.
        _popupsHeldBack = popups->WaitingPopupsHeldBack.Add([this] { OnAllPopupsClosed(); });
    }
}

void BlackenManager::OnDestroy() {
    // The cast holds because Awake stores nothing but an OverlayManager in this reference. If
    // Awake found no manager, there is nothing to remove.
    if (auto* overlays = static_cast<OverlayManager*>(_overlays.Get())) {
        overlays->Opening.Remove(_overlayOpening);
        overlays->Closed.Remove(_overlayClosed);
    }
    if (auto* popups = static_cast<PopupManager*>(_popups.Get())) {
        popups->Opening.Remove(_popupOpening);
        popups->Closed.Remove(_popupClosed);
        popups->AllPopupsClosed.Remove(_allPopupsClosed);
        popups->WaitingPopupsHeldBack.Remove(_popupsHeldBack);
    }
    _overlayOpening = _overlayClosed = _popupOpening = _popupClosed = _allPopupsClosed = _popupsHeldBack = {};
}

void BlackenManager::OnOverlayOpening(const std::string& contentType) {
    SetBackgroundActive(true);
    // The opening type is passed in rather than read from the manager; the blank popup field is
    // filled from the popup now shown.
    HandleElementElevation({"", contentType});
    ShowBackgroundUnder(_overlayRoot.Get());
}

void BlackenManager::OnPopupOpening(const std::string& contentType) {
    PopupManager* popups = Nav::Popup();
    if (popups && Holds(popups->PopupsWithTransparentBackground(), contentType)) SetBackgroundAlpha(0);
    HandleElementElevation({contentType, ""});
    OverlayManager* overlays = Nav::Overlay();
    if (overlays && overlays->ActiveView()) return;  // the background stays in the overlay layer
    SetBackgroundActive(true);
    ShowBackgroundUnder(_popupRoot.Get());
}

void BlackenManager::OnOverlayClosed(const std::string& /*contentType*/) {
    // With both fields blank, the lifted object is chosen again from what the managers still show.
    HandleElementElevation({});
    PopupManager* popups = Nav::Popup();
    if (!popups || !popups->ActiveView()) {
        SetBackgroundActive(false);
        return;
    }
    // A popup is still shown, so the image returns from the overlay layer to sit behind it.
    ShowBackgroundUnder(_popupRoot.Get());
}

void BlackenManager::OnPopupClosed(const std::string& /*contentType*/) {
    // Undoes the zero alpha of a transparent popup. The next popup of that kind sets it again when
    // it opens.
    SetBackgroundAlpha(_initialAlphaValue);
    HandleElementElevation({});
    // The background stays on: the next popup may follow at once.
}

void BlackenManager::OnAllPopupsClosed() {
    OverlayManager* overlays = Nav::Overlay();
    // An overlay may still need the image after the last popup has gone; OnOverlayClosed then
    // switches it off.
    if (!overlays || !overlays->ActiveView()) SetBackgroundActive(false);
}

// Blank fields are first filled from the active views. Popup types count only while no overlay is
// shown: with overlay "A" over popup "B", an object listing just "B" is not lifted, while one
// listing "A" is. When several objects match, their order in _nonBlockedObjects decides.
void BlackenManager::HandleElementElevation(const ViewState& activatingViews) {
    const std::string overlayType =
        IsBlank(activatingViews.Overlay) ? ShownType(Nav::Overlay()) : activatingViews.Overlay;
    const std::string popupType = IsBlank(activatingViews.Popup) ? ShownType(Nav::Popup()) : activatingViews.Popup;
    engine::Transform* background = _backgroundObject.Get();
    for (NonBlockedObjectInfo& info : _nonBlockedObjects) {
        engine::Transform* object = info.Object.Get();
        if (!object) continue;
        bool lifted =
            (IsBlank(overlayType) && Holds(info.ContentTypes, popupType)) || Holds(info.ContentTypes, overlayType);
        if (lifted) {
            // Drawn after the dimming image, so above it. Only the first match is lifted.
            if (background) object->SetParent(background, true);
            return;
        }
        if (engine::Transform* parent = info.OriginalParent.Get()) {
            object->SetParent(parent, true);
            // The former sibling position is not recorded, so the object comes back as its
            // parent's first child, whatever its place was before.
            object->SetAsFirstSibling();
        }
    }
}

// Without a background or a root nothing moves, and the image stays in the layer it was in.
void BlackenManager::ShowBackgroundUnder(engine::Transform* root) {
    engine::Transform* background = _backgroundObject.Get();
    if (!background || !root) return;
    background->SetParent(root, true);
    background->SetAsFirstSibling();  // drawn below the views of that layer
}

void BlackenManager::SetBackgroundActive(bool active) {
    engine::Transform* background = _backgroundObject.Get();
    if (!background) return;
    engine::GameObject& go = background->GetGameObject();
    // Handlers often ask for the state already set, for instance when a popup follows another, so
    // SetActive is called only for a real change.
    if (go.ActiveSelf() != active) go.SetActive(active);
}

void BlackenManager::SetBackgroundAlpha(float alpha) {
    // Only the alpha changes; the colour set in the scene is kept.
    if (engine::Image* image = _backgroundObjectImage.Get()) image->SetColor(image->GetColor().WithAlpha(alpha));
}

}  // namespace crayon
