/*
 * Forwards entry calls to the obscured side of the store, looking the store up anew each time so
 * that no reference outlives a change of current store.
 */
#include "platform/store/ObscuredPrefs.h"

#include "platform/store/SaveScope.h"
#include "platform/store/Store.h"

namespace engine {

bool ObscuredPrefs::HasKey(std::string_view key) {
    return Store::CurrentOrFallback().HasObscuredKey(key);
}

int ObscuredPrefs::GetInt(std::string_view key, int def) {
    return Store::CurrentOrFallback().GetObscuredInt(key, def);
}

void ObscuredPrefs::SetInt(std::string_view key, int value) {
    Store::CurrentOrFallback().SetObscuredInt(key, value);
}

void ObscuredPrefs::DeleteKey(std::string_view key) {
    Store::CurrentOrFallback().DeleteObscuredKey(key);
}

bool ObscuredPrefs::Save() {
    // Goes through SaveScope rather than straight to the store.
    return SaveScope::Save();
}

}  // namespace engine
