#pragma once

#include <memory>
#include <string>

#include "src/kit/navigation/models/common_content_types.h"
#include "src/kit/navigation/models/content_params.h"

namespace crayon {

// Parameters of an overlay. Only AnimationEnabled is read by the kit; the other two flags are
// carried for views that want them.
class OverlayParams : public ContentParams {
public:
    explicit OverlayParams(std::string contentType, bool ignoreCloseButton = false, bool showBackgroundImage = true,
                           bool animationEnabled = true)
        : ContentParams(std::move(contentType)),
          IgnoreCloseButton(ignoreCloseButton),
          ShowBackgroundImage(showBackgroundImage),
          AnimationEnabled(animationEnabled) {}

    bool IgnoreCloseButton;
    bool ShowBackgroundImage;
    bool AnimationEnabled;

    std::string ToString() const override { return "OverlayParams(" + ContentType + ")"; }
};

// The loading overlay's parameters.
class LoadingOverlayParams : public OverlayParams {
public:
    explicit LoadingOverlayParams(bool animationEnabled = true)
        : OverlayParams(CommonContentTypes::LoadingOverlay, false, true, animationEnabled) {}
};

using OverlayParamsPtr = std::shared_ptr<OverlayParams>;

}  // namespace crayon
