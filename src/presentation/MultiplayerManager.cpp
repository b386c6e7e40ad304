/*
 * Splits the names text into lines, ties itself to the level loads and builds the label pool from
 * the first child. That child is both the first pool entry and the template for the copies. Each
 * level load start then walks the pool and disables the labels, while the load-done handler has an
 * empty body.
 */
#include "presentation/MultiplayerManager.h"

#include "flow/LevelManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Singleton.h"
#include "platform/core/Transform.h"
#include "presentation/MultiplayerLabel.h"

namespace Brivo {

void MultiplayerManager::Awake() {
    names.clear();
    std::size_t start = 0;
    while (true) {
        const std::size_t end = namesFile.find('\n', start);
        // The text after the last newline is pushed too, so "A\nB" gives two names, "A\nB\n" gives
        // three with the last one empty, and an empty text gives one empty name.
        names.push_back(namesFile.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    if (LevelManager* levels = LevelManager::Instance()) {
        levels->OnLevelLoadStarts.Add(this, &MultiplayerManager::HandleLevelLoadStarts);
        levels->OnLevelLoadIsDone.Add(this, &MultiplayerManager::HandleLevelLoadIsDone);
    }
    labels.clear();
    engine::Transform* t = transform();
    if (t->childCount() == 0) {
        engine::Log::Error("[Zelmo] MultiplayerManager has no label to copy");
        return;
    }
    engine::GameObject* first = t->GetChild(0)->gameObject();
    labels.push_back(first->GetComponent<MultiplayerLabel>());
    // Counting from 1 leaves room for the template already in slot 0, so a length of 10 makes nine
    // copies. An entry can be null, hence the check in HandleLevelLoadStarts.
    for (int i = 1; i < labelsBufferLength; ++i) {
        engine::GameObject* copy = engine::Instantiate(first, t);
        labels.push_back(copy ? copy->GetComponent<MultiplayerLabel>() : nullptr);
    }
}

void MultiplayerManager::OnDestroy() {
    if (LevelManager* levels = engine::Singleton<LevelManager>::Get("LevelManager", false)) {
        levels->OnLevelLoadStarts.Remove(this, &MultiplayerManager::HandleLevelLoadStarts);
        levels->OnLevelLoadIsDone.Remove(this, &MultiplayerManager::HandleLevelLoadIsDone);
    }
}

void MultiplayerManager::HandleLevelLoadStarts() {
    for (MultiplayerLabel* label : labels)
        if (label)
            label->Disable();
}

void MultiplayerManager::HandleLevelLoadIsDone() {}

void MultiplayerManager::GenerateRandomLabels() {}

}  // namespace Brivo
