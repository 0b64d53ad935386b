#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "src/kit/navigation/models/content_params.h"
#include "src/kit/navigation/models/navigation_type.h"

namespace crayon {

// Parameters of a popup request. Two are equal when they name the same content type.
class PopupParams : public ContentParams {
public:
    explicit PopupParams(std::string contentType, NavigationType navigationType = NavigationType::Queue,
                         bool forceShow = false, bool showBackgroundImage = true)
        : ContentParams(std::move(contentType)), NavigationType(navigationType), ForceShow(forceShow) {
        (void)showBackgroundImage;  // accepted for callers; the dimming reads its own list
    }

    crayon::NavigationType NavigationType;
    // May be shown while the active panel blacklists it.
    bool ForceShow;
    // Set by the manager when the popup opens; for views that want it.
    int32_t SortingOrder = 0;

    bool operator==(const PopupParams& other) const { return this == &other || ContentType == other.ContentType; }
    // Equality as general objects: also the same class.
    bool Equals(const ContentParams* other) const {
        if (!other) return false;
        if (other == this) return true;
        return typeid(*other) == typeid(*this) && other->ContentType == ContentType;
    }
    size_t GetHashCode() const { return std::hash<std::string>{}(ContentType); }

    std::string ToString() const override {
        return "PopupParams(" + ContentType + ", " + (NavigationType == NavigationType::Stack ? "Stack" : "Queue") +
               (ForceShow ? ", ForceShow" : "") + ")";
    }
};

using PopupParamsPtr = std::shared_ptr<PopupParams>;

}  // namespace crayon
