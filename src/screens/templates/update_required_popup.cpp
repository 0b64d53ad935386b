/*
 * Forwards the popup's OK press to TalGm without closing the popup.
 */
#include "src/screens/templates/update_required_popup.h"

#include "src/gm/tal_gm.h"

namespace crayon {

void UpdateRequiredPopup::OnOkButtonClicked() { TalGm::OpenStorePage(); }

}  // namespace crayon
