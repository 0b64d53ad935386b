#pragma once

namespace crayon {

// Content types of the ad layer's views.
struct AdContentTypes {
    static constexpr const char* AdsNotReadyOverlay = "AdsNotReadyOverlay";
};

}  // namespace crayon
