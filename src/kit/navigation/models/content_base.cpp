/*
 * Takes a view from its parameters to a switched-on object and relays its lifecycle: opening
 * stores the parameters, activates the object and raises Opening, while OnOpened and OnClosed
 * raise their event first and run the stored callback second.
 */
#include "src/kit/navigation/models/content_base.h"

#include "engine/core/game_object.h"

namespace crayon {

void ContentBase::Open(ContentParamsPtr contentParams) {
    Initialize(std::move(contentParams));
    InternalActivateContent();
}

void ContentBase::Close() { GetGameObject().SetActive(false); }

void ContentBase::OnOpened() {
    Opened.Invoke();
    // A copy: the callback may open this view again, which replaces the stored one.
    if (auto callback = OpenCallback) callback();
}

void ContentBase::OnClosed() {
    Closed.Invoke(IsSuccess);
    if (auto callback = CloseCallback) callback(IsSuccess);
}

void ContentBase::Initialize(ContentParamsPtr contentParams) {
    _params = std::move(contentParams);
    // Null parameters leave the callbacks and ContentType of the previous opening in place.
    if (!_params) return;
    OpenCallback = _params->OpenCallback;
    CloseCallback = _params->CloseCallback;
    ContentType = _params->ContentType;
}

void ContentBase::InternalActivateContent() {
    GetGameObject().SetActive(true);
    OnOpening();
}

void ContentBase::OnOpening() { Opening.Invoke(); }

}  // namespace crayon
