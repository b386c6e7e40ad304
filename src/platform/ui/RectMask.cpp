/*
 * Makes sure a masked object has a RectTransform, whose rectangle is what the mask clips to.
 */
#include "platform/ui/RectMask.h"

#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace engine {

void RectMask::OnAttached() {
    if (!gameObject()->GetComponent<RectTransform>())
        gameObject()->AddComponent<RectTransform>();
}

}  // namespace engine
