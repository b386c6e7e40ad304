/*
 * Counts open scopes and holds one save request until the outermost destructor commits it.
 */
#include "platform/store/SaveScope.h"

#include "platform/store/Store.h"

namespace engine {
namespace {

int gDepth = 0;
bool gRequested = false;

bool CommitCurrent() {
    Store* store = Store::Current();
    return store == nullptr || store->Save();
}

}  // namespace

SaveScope::SaveScope() {
    ++gDepth;
}

SaveScope::~SaveScope() {
    if (--gDepth > 0 || !gRequested)
        return;
    gRequested = false;
    CommitCurrent();
}

bool SaveScope::Save() {
    if (gDepth > 0) {
        gRequested = true;
        // True means noted, not yet written; a commit that fails later shows in
        // Store::SaveFailing().
        return true;
    }
    return CommitCurrent();
}

}  // namespace engine
