#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/game_object.h"
#include "src/kit/navigation/models/common_content_types.h"
#include "src/kit/navigation/models/popup_params.h"

namespace crayon {

// Parameters of a popup that prepares its content before it shows.
class AsyncPopupParams : public PopupParams {
public:
    using CustomOpeningAnimation = std::function<void(engine::GameObject&, std::function<void()>)>;

    explicit AsyncPopupParams(std::string contentType, int32_t waitTimeInSeconds = -1, bool showLoadingOverlay = true,
                              std::string loadingOverlayContentType = {},
                              crayon::NavigationType navigationType = NavigationType::Queue,
                              CustomOpeningAnimation customOpeningAnimation = {}, bool forceShow = false)
        : PopupParams(std::move(contentType), navigationType, forceShow),
          WaitTimeInSeconds(waitTimeInSeconds),
          ShowLoadingOverlay(showLoadingOverlay),
          LoadingOverlayContentType(loadingOverlayContentType.empty() ? std::string(CommonContentTypes::LoadingOverlay)
                                                                      : std::move(loadingOverlayContentType)) {
        (void)customOpeningAnimation;  // accepted for callers; not used by the kit
    }
    // From plain popup parameters: their type, ForceShow and NavigationType; not their callbacks.
    explicit AsyncPopupParams(const PopupParams& popupParams, int32_t waitTimeInSeconds = -1)
        : PopupParams(popupParams.ContentType, popupParams.NavigationType, popupParams.ForceShow),
          WaitTimeInSeconds(waitTimeInSeconds),
          ShowLoadingOverlay(true),
          LoadingOverlayContentType(CommonContentTypes::LoadingOverlay) {}

    // How long the content may take; -1 is without limit.
    int32_t WaitTimeInSeconds;
    bool ShowLoadingOverlay;
    std::string LoadingOverlayContentType;

    std::string ToString() const override { return "AsyncPopupParams(" + ContentType + ")"; }
};

using AsyncPopupParamsPtr = std::shared_ptr<AsyncPopupParams>;

}  // namespace crayon
