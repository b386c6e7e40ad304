/*
 * Forwards entry calls to the plain side of the store, while saving goes through SaveScope. No
 * state is kept here.
 */
#include "platform/store/Prefs.h"

#include "platform/store/SaveScope.h"
#include "platform/store/Store.h"

namespace engine {

bool Prefs::HasKey(std::string_view key) {
    // The store is looked up on every call instead of being cached, so a newly current store is
    // used from the next call on.
    return Store::CurrentOrFallback().HasKey(key);
}
int Prefs::GetInt(std::string_view key, int def) {
    return Store::CurrentOrFallback().GetInt(key, def);
}
void Prefs::SetInt(std::string_view key, int value) {
    Store::CurrentOrFallback().SetInt(key, value);
}

std::string Prefs::GetString(std::string_view key, std::string_view def) {
    return Store::CurrentOrFallback().GetString(key, def);
}

void Prefs::SetString(std::string_view key, std::string_view value) {
    Store::CurrentOrFallback().SetString(key, value);
}

void Prefs::DeleteKey(std::string_view key) {
    Store::CurrentOrFallback().DeleteKey(key);
}
void Prefs::DeleteAll() {
    Store::CurrentOrFallback().DeleteAll();
}

bool Prefs::Save() {
    return SaveScope::Save();
}

}  // namespace engine
