#pragma once

#include "src/kit/navigation/models/popup_view.h"

namespace crayon {

// "UpdateRequiredPopup": the service says this version is too old; OK opens the store page and
// the popup stays.
class UpdateRequiredPopup : public PopupView {
public:
    std::string_view TypeName() const override { return "UpdateRequiredPopup"; }

    // Opens the game's store page (the game-management client's address for it).
    void OnOkButtonClicked();
};

}  // namespace crayon
