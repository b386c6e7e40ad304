// Null-safe reads and writes of a screen's referenced parts: a part the scene lacks, or an index past a list,
// is passed over.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/ui/Text.h"

namespace Brivo {

// The part at `index`, or null when there is none.
template <class T>
T* At(const std::vector<engine::Ref<T>>& list, int index) {
    return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(index)].get()
                                                               : nullptr;
}

// The value at `index`, or 0 when there is none.
inline int IntAt(const std::vector<int>& list, int index) {
    return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(index)] : 0;
}

inline void SetText(const engine::Ref<engine::Text>& text, const std::string& value) {
    if (engine::Text* t = text.get())
        t->text = value;
}

}  // namespace Brivo
