/*
 * Copies the coin balance into a text component, once at start and then on every change event.
 */
#include "scoring/CoinsDisplay.h"

#include <string>

#include "platform/core/GameObject.h"
#include "platform/ui/Text.h"
#include "scoring/CurrencyManager.h"

namespace Brivo {

void CoinsDisplay::Start() {
    text = GetComponent<engine::Text>();
    CurrencyManager* currency = CurrencyManager::Instance();
    if (!currency)
        return;
    currency->OnCoinsChange.Add(this, &CoinsDisplay::HandleCoinsChange);
    // The event is raised only on changes, so the first value is fetched here; the manager must
    // have loaded its balance by then.
    HandleCoinsChange(currency->coinsValue);
}

void CoinsDisplay::OnDestroy() {
    if (CurrencyManager* currency = CurrencyManager::Instance())
        currency->OnCoinsChange.Remove(this, &CoinsDisplay::HandleCoinsChange);
}

void CoinsDisplay::HandleCoinsChange(int coinsValue) {
    if (engine::Text* t = text.get())
        t->text = std::to_string(coinsValue);
}

}  // namespace Brivo
