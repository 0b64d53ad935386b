#pragma once

#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "src/kit/navigation/models/content_params.h"

namespace crayon {

// Base of every content view (panels, popups, overlays). A view sits in the scene from the
// start, switched off; it is switched on when it opens and off when it closes. Closing only
// hides: the closed notification is OnClosed, called by the view after its closing animation
// or by the panel manager.
class ContentBase : public engine::Behaviour {
public:
    std::string_view TypeName() const override { return "ContentBase"; }

    std::string ContentType;
    std::function<void(bool)> CloseCallback;
    std::function<void()> OpenCallback;

    engine::Event<> Opened;
    engine::Event<bool> Closed;
    engine::Event<> Opening;

    // The result reported when the view closes.
    bool IsSuccess = false;

    // Parameters of the current or last opening.
    const ContentParamsPtr& Params() const { return _params; }

    // Initialize, then switch on.
    virtual void Open(ContentParamsPtr contentParams);
    // Switches the view's object off; nothing else.
    virtual void Close();
    // Raises Opened, then the open callback.
    virtual void OnOpened();
    // Raises Closed(IsSuccess), then the close callback.
    virtual void OnClosed();

protected:
    // Stores the parameters and copies the callbacks and the content type from them.
    void Initialize(ContentParamsPtr contentParams);
    // Switches the view's object on, then raises Opening.
    void InternalActivateContent();
    void OnOpening();

private:
    ContentParamsPtr _params;
};

}  // namespace crayon
