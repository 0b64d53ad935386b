/*
 * Makes the praise-word element known to the component registry through one registration call.
 */
#include "src/screens/elements/register_elements.h"

#include "engine/assets/component_registry.h"
#include "src/screens/elements/success_words_element.h"

namespace crayon {

void RegisterSuccessWordsComponents() { ENGINE_REGISTER_COMPONENT(crayon::SuccessWordsElement); }

}  // namespace crayon
