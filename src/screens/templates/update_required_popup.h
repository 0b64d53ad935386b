#pragma once

#include <functional>

#include "src/navigation/models/popup_view.h"

namespace crayon {

// "UpdateRequiredPopup": the service says this version is too old; OK opens the store page and
// the popup stays.
class UpdateRequiredPopup : public PopupView {
public:
    std::string_view TypeName() const override { return "UpdateRequiredPopup"; }

    // What OK does; the game-management client's store page unless replaced (tests).
    static inline std::function<void()> StorePageOpener;

    void OnOkButtonClicked();
};

}  // namespace crayon
