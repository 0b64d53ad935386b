#pragma once

#include <memory>
#include <string>

#include "src/kit/navigation/models/content_params.h"

namespace crayon {

// Parameters of a panel. Subclasses override CreateShallowCopy to copy their own fields.
class PanelParams : public ContentParams {
public:
    PanelParams() = default;
    explicit PanelParams(std::string contentType) : ContentParams(std::move(contentType)) {}

    // A field-by-field copy of the same class; referenced objects are shared.
    virtual std::shared_ptr<PanelParams> CreateShallowCopy() const { return std::make_shared<PanelParams>(*this); }
    std::string ToString() const override { return "PanelParams(" + ContentType + ")"; }
};

using PanelParamsPtr = std::shared_ptr<PanelParams>;

}  // namespace crayon
