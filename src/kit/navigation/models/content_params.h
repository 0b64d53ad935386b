#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace crayon {

// What a caller hands to a manager to open a content. Shared: the caller, the manager and the
// view keep the same object while the content is open (a manager may write into it, as the
// popup wait list does with the navigation type).
class ContentParams {
public:
    ContentParams() = default;
    explicit ContentParams(std::string contentType) : ContentType(std::move(contentType)) {}
    virtual ~ContentParams() = default;

    std::string ContentType;
    // Called with the content's result once it has closed.
    std::function<void(bool isSuccess)> CloseCallback;
    // Called once the content has finished opening.
    std::function<void()> OpenCallback;

    // Default text form, used in the popup manager's log lines.
    virtual std::string ToString() const { return "ContentParams(" + ContentType + ")"; }
};

using ContentParamsPtr = std::shared_ptr<ContentParams>;

}  // namespace crayon
