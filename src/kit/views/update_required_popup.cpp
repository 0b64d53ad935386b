/*
 * Hands the OK tap to TalGm and closes nothing itself.
 */
#include "src/kit/views/update_required_popup.h"

#include "src/kit/gm/tal_gm.h"

namespace crayon {

void UpdateRequiredPopup::OnOkButtonClicked() { TalGm::OpenStorePage(); }

}  // namespace crayon
