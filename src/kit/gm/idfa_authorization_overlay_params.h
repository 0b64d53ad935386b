#pragma once

#include <memory>
#include <string>

#include "src/kit/navigation/models/common_content_types.h"
#include "src/kit/navigation/models/overlay_params.h"

namespace crayon {

// Parameters of the tracking pre-permission overlay: where the request came from.
class IDFAAuthorizationOverlayParams : public OverlayParams {
public:
    explicit IDFAAuthorizationOverlayParams(bool openedAtStart = false, bool isInitial = false,
                                            std::string contentType = CommonContentTypes::IDFAAuthorizationOverlay,
                                            bool ignoreCloseButton = false, bool showBackgroundImage = true,
                                            bool animationEnabled = true)
        : OverlayParams(std::move(contentType), ignoreCloseButton, showBackgroundImage, animationEnabled),
          OpenedAtStart(openedAtStart),
          IsInitial(isInitial) {}

    bool OpenedAtStart;
    bool IsInitial;

    std::string ToString() const override { return "IDFAAuthorizationOverlayParams(" + ContentType + ")"; }
};

using IDFAAuthorizationOverlayParamsPtr = std::shared_ptr<IDFAAuthorizationOverlayParams>;

}  // namespace crayon
