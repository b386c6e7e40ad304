// Cached accessor for the one instance of a manager in the loaded scenes:
//   static GameManager* Instance() { return Singleton<GameManager>::Get("GameManager"); }
// The cache is a weak reference, so a manager that died with its scene is looked up again.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace engine {

template <class T>
class Singleton {
  public:
    // Logs "[Zelmo] <className> not found!" when there is none and logMissing is set.
    static T* Get(std::string_view className, bool logMissing = true) {
        if (T* cached = cache_.get())
            return cached;
        T* found = FindObjectOfType<T>();
        cache_.Reset(found);
        if (!found && logMissing)
            Log::Error("[Zelmo] " + std::string(className) + " not found!");
        return found;
    }
    static void Reset() { cache_.Reset(); }

  private:
    static inline Ref<T> cache_;
};

}  // namespace engine
