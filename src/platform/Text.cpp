/*
 * Gives a text's object a RectTransform on attach, unless it already has one.
 */
#include "platform/Text.h"

#include "platform/GameObject.h"
#include "platform/RectTransform.h"

namespace engine {

void Text::OnAttached() {
    if (!gameObject()->GetComponent<RectTransform>())
        gameObject()->AddComponent<RectTransform>();
}

}  // namespace engine
