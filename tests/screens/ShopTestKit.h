// The real main scene on a simulated clock (flowtest::Game), with what the shop and daily bonus tests need:
// clicks on named buttons through the pointer, drags of the shop's slider, the sounds played, and a fixed
// calendar date.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/FlowTestKit.h"
#include "platform/EngineTestKit.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Calendar.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/store/ObscuredPrefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiEventSystem.h"
#include "scoring/CurrencyManager.h"
#include "screens/DailyBonusManager.h"
#include "screens/ShopManager.h"

namespace screenstest {

using Board = Brivo::BoardManager::Board;

struct Sound {
    std::string clip;
    float volume;
    float pitch;
};

class Screens : public flowtest::Game {
  public:
    Screens() {
        shop = Brivo::ShopManager::Instance();
        bonus = Brivo::DailyBonusManager::Instance();
        currency = Brivo::CurrencyManager::Instance();
        listener = engine::AudioSystem::AddPlayListener(
            [this](const engine::AudioClip& clip, float volume, float pitch) {
                sounds.push_back({clip.name(), volume, pitch});
            });
    }
    ~Screens() { engine::AudioSystem::RemovePlayListener(listener); }

    // Presses and releases at the centre of the active button of that name, one frame each, once the button
    // takes clicks (a button sliding in takes them when it arrives); false when there is no such button.
    bool Click(const std::string& name) {
        engine::Button* button = engine::UiEventSystem::FindActiveButton(name);
        for (int frame = 0; button && !button->IsInteractable() && frame < 180; ++frame)
            Step();
        engine::Vector2 at;
        if (!engine::UiEventSystem::ScreenPointOfButton(button, at))
            return false;
        e.input().PointerDown(at);
        Step();
        e.input().PointerUp(at);
        Step();
        return true;
    }
    // A sideways drag across the screen centre by `dx` pixels over a few frames, then the release.
    void Drag(float dx) {
        const float y = static_cast<float>(e.input().screenHeight()) * 0.5f;
        const float x0 = static_cast<float>(e.input().screenWidth()) * 0.5f - dx * 0.5f;
        e.input().PointerDown({x0, y});
        Step();
        for (int i = 1; i <= 10; ++i) {
            e.input().PointerMove({x0 + dx * static_cast<float>(i) / 10.0f, y});
            Step();
        }
        e.input().PointerUp({x0 + dx, y});
        Step();
    }
    // Drags page by page to `page` and lets the slider settle.
    void GoToPage(int page) {
        for (int stroke = 0; stroke < 8 && static_cast<int>(shop->currentShopPage) != page; ++stroke) {
            Drag(static_cast<int>(shop->currentShopPage) < page ? -800.0f : 800.0f);
            StepSeconds(1.0);
        }
        ASSERT_EQ(static_cast<int>(shop->currentShopPage), page);
    }
    void OpenShop() {
        ASSERT_TRUE(Click("ButtonShowShop"));
        StepSeconds(1.0);
        ASSERT_TRUE(boards->CurrentBoardIs(Board::shop));
    }
    void SetCoins(int coins) {
        currency->coinsValue = coins;
        shop->UpdatePageMarker();
    }
    int Count(const std::string& clip) const {
        int n = 0;
        for (const Sound& s : sounds)
            n += s.clip == clip ? 1 : 0;
        return n;
    }

    Brivo::ShopManager* shop = nullptr;
    Brivo::DailyBonusManager* bonus = nullptr;
    Brivo::CurrencyManager* currency = nullptr;
    std::vector<Sound> sounds;
    int listener = 0;
};

class ScreensTest : public flowtest::FlowTest {
  protected:
    ScreensTest() { engine::Calendar::SetToday(engine::LocalDate{2026, 3, 14}); }
    ~ScreensTest() override { engine::Calendar::SetToday(std::nullopt); }
    engine::test::ErrorCapture errors;
};

}  // namespace screenstest
