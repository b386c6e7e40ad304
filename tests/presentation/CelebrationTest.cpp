/*
 * Drives the fireworks, the win burst, the bonus pieces and the multiplayer labels through a test
 * engine, checking what a player would see and hear. Each test builds its objects in code, fires a
 * show or a level event, steps frames of a chosen length and then reads object state or the
 * recorded sounds. Objects whose fields must be filled before they wake are built inside a
 * construction scope. The store, the audio system, the current chunk and the font provider are
 * reached through static calls, so the fixtures set them up on entry and undo their own hooks on
 * exit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "content/SoundBank.h"
#include "flow/LevelManager.h"
#include "platform/EngineTestKit.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/render/FontMetrics.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"
#include "platform/store/Store.h"
#include "presentation/BonusEffectController.h"
#include "presentation/FallingBallSfxManager.h"
#include "presentation/LevelWinParticles.h"
#include "presentation/MultiplayerLabel.h"
#include "presentation/MultiplayerManager.h"
#include "presentation/PlatformParticles.h"

namespace {

using Brivo::FallingBallSfxManager;
using engine::GameObject;
using engine::Vector3;

// Starts each test from an empty store, a reset audio system and chunk 0, and records every
// reported play in `plays`. The chunk is a static that would otherwise carry over from the
// previous test, so it is zeroed on both entry and exit.
class CelebrationFixture : public engine::test::EngineFixture {
  protected:
    CelebrationFixture() {
        engine::Store::CurrentOrFallback().DeleteAll();
        engine::AudioSystem::Reset();
        Brivo::LevelManager::currentLevelChunkID = 0;
        // The listener captures `this`, so the destructor has to remove it by this id; left
        // registered, it would write into a destroyed fixture.
        listener_ = engine::AudioSystem::AddPlayListener(
            [this](const engine::AudioClip& clip, float volume, float pitch) {
                plays.push_back({clip.name(), volume, pitch});
            });
    }
    ~CelebrationFixture() override {
        engine::AudioSystem::RemovePlayListener(listener_);
        Brivo::LevelManager::currentLevelChunkID = 0;
    }

    void AddSfx() {
        // The scope holds back waking until the end of the function, so the manager already has
        // its clips when it wakes.
        engine::ConstructionScope scope;
        GameObject::Create("Sfx")->AddComponent<FallingBallSfxManager>()->clips = content::BuildSoundBank();
    }

    // An effect with `count` fireworks, built as a prefab is (children before the effect wakes).
    Brivo::PlatformParticles* Fireworks(int count) {
        engine::ConstructionScope scope;
        GameObject* root = GameObject::Create("Fireworks");
        auto* effect = root->AddComponent<Brivo::PlatformParticles>();
        // Nothing here fills `particlesObjs`; the effect gathers its children itself, which is why
        // they must exist before the scope closes.
        for (int i = 0; i < count; ++i)
            GameObject::Create("Firework" + std::to_string(i), root->transform());
        return effect;
    }

    // Counts by each firework's own active flag, which is what the effect switches on to light
    // one.
    int Lit(const Brivo::PlatformParticles& effect) const {
        return static_cast<int>(std::count_if(effect.particlesObjs.begin(), effect.particlesObjs.end(),
                                              [](const GameObject* go) { return go->activeSelf(); }));
    }

    struct Play {
        std::string clip;
        float volume, pitch;
    };
    // Plays in the order they were reported. The clip name is copied into a string, so an entry
    // does not depend on the clip staying alive.
    std::vector<Play> plays;

  private:
    int listener_ = 0;
};

TEST_F(CelebrationFixture, FireworksSoundByChunk) {
    AddSfx();
    // One frame lets the sound manager get going before the first show asks it for a clip.
    Step();
    struct Case {
        int chunk;
        const char* clip;
        float volume;
    };
    // Chunks 0 to 3 alternate between the two clips, but chunk 4 repeats chunk 3's clip, so the
    // choice cannot be reduced to odd and even. The quieter 0.8 volume goes with fireworks1.
    const Case cases[] = {{0, "fireworks1", 0.8f},
                          {1, "fireworks2", 1},
                          {2, "fireworks1", 0.8f},
                          {3, "fireworks2", 1},
                          {4, "fireworks2", 1}};
    for (const Case& c : cases) {
        Brivo::LevelManager::currentLevelChunkID = c.chunk;
        // Clearing leaves just this case's play to count. No frame runs inside the loop, so
        // effects left over from earlier cases do not move on and add sounds of their own.
        plays.clear();
        Fireworks(1)->ShowParticles();
        ASSERT_EQ(plays.size(), 1u) << "chunk " << c.chunk;
        EXPECT_EQ(plays[0].clip, c.clip) << "chunk " << c.chunk;
        EXPECT_FLOAT_EQ(plays[0].volume, c.volume);
        EXPECT_FLOAT_EQ(plays[0].pitch, 1);
    }
}

TEST_F(CelebrationFixture, FireworksLightOneByOneInRandomOrderAFifthOfASecondApart) {
    // A fixed seed makes the random draw repeatable, which the order check at the end relies on.
    engine::Random::InitState(3);
    Brivo::PlatformParticles* effect = Fireworks(5);
    Step();
    EXPECT_EQ(Lit(*effect), 0) << "every firework starts unlit";
    effect->ShowParticles();
    EXPECT_EQ(Lit(*effect), 1) << "the first lights at once";
    std::vector<GameObject*> order;
    // Appends fireworks newly seen lit, keeping those already noted in place. Several that light
    // between two calls go in by built order, not by the order they were drawn.
    const auto record = [&] {
        for (GameObject* go : effect->particlesObjs)
            if (go->activeSelf() && std::find(order.begin(), order.end(), go) == order.end())
                order.push_back(go);
    };
    record();
    // The fifth lights 0.8 s in (each wait ends in the first frame past its time: frames of 0.01 s).
    Step(75, 0.01);
    record();
    // Each 0.2 s wait may run one 0.01 s frame over, so the second to fourth light by about 0.21,
    // 0.42 and 0.63 s, and the fifth by about 0.84 s. At 0.75 s four are lit; ten more frames
    // reach 0.85 s and catch the last.
    EXPECT_EQ(Lit(*effect), 4);
    Step(10, 0.01);
    record();
    EXPECT_EQ(Lit(*effect), 5);
    std::vector<GameObject*> built = effect->particlesObjs;
    EXPECT_EQ(order.size(), 5u);
    // The three middle fireworks were noted in a single call and so stand in built order. The
    // lists therefore differ only if the first or the last firework drawn is out of its built
    // place, so another seed could make this check fail.
    EXPECT_NE(order, built) << "seed 3 draws them out of their built order";
}

TEST_F(CelebrationFixture, AFireworkAlreadyLitEndsTheShowInsteadOfDrawingForever) {
    Brivo::PlatformParticles* effect = Fireworks(3);
    Step();
    // With one of the three lit beforehand, only two are left to light, one fewer than a show from
    // dark would have.
    effect->particlesObjs[1]->SetActive(true);
    effect->ShowParticles();
    // Thirty frames of 0.05 s make 1.5 s, well beyond the two or so 0.2 s waits that three
    // fireworks need.
    Step(30, 0.05);
    EXPECT_EQ(Lit(*effect), 3);
}

TEST_F(CelebrationFixture, TheWinBurstPlaysOncePerLoadedLevel) {
    GameObject* levelObject = nullptr;
    Brivo::LevelManager* levels = nullptr;
    // An empty scene is registered under the levels scene's name, so loading it brings in no level
    // content that could disturb the test.
    e.RegisterScene(Brivo::LevelManager::kLevelsScene, [](engine::Scene&) {});
    {
        engine::ConstructionScope scope;
        levelObject = GameObject::Create("LevelManager");
        levels = levelObject->AddComponent<Brivo::LevelManager>();
    }
    GameObject* root = GameObject::Create("Win");
    auto* win = root->AddComponent<Brivo::LevelWinParticles>();
    std::vector<engine::ParticleSystem*> systems;
    for (int i = 0; i < 2; ++i) {
        auto* system =
            GameObject::Create("Burst", root->transform())->AddComponent<engine::ParticleSystem>(8);
        // Without this a burst could start by itself, and `playing` would no longer show what
        // `Show` did.
        system->playOnAwake = false;
        systems.push_back(system);
    }
    Step();
    // The component finds the bursts below it without help from the test. The size is asserted
    // first because the later counts mean nothing if it found none.
    ASSERT_EQ(win->particles.size(), 2u);
    ASSERT_EQ(Brivo::LevelWinParticles::Instance(), win);
    const auto playing = [&] {
        return std::count_if(systems.begin(), systems.end(), [](auto* s) { return s->isPlaying(); });
    };
    win->Show();
    EXPECT_EQ(playing(), 2);
    // The bursts are stopped by hand so that a second `Show` which wrongly played them would be
    // visible; otherwise the count would still be 2 from the first show.
    for (auto* s : systems)
        s->Stop();
    win->Show();
    EXPECT_EQ(playing(), 0) << "a second show in the same level does nothing";
    // The finished load is what arms the burst again; the event is fired directly, with no real
    // level loaded.
    levels->OnLevelLoadIsDone.Invoke();
    win->Show();
    EXPECT_EQ(playing(), 2) << "the next level may show it again";
}

TEST_F(CelebrationFixture, BonusPiecesCrossFromLeftToRightAlongTheirCurvesAndStayThere) {
    GameObject* root = GameObject::Create("Bonus");
    auto* bonus = root->AddComponent<Brivo::BonusEffectController>();
    GameObject* straight = GameObject::Create("Straight", root->transform());
    straight->transform()->SetLocalPosition({5, 10, 1});
    GameObject* waiting = GameObject::Create("Waiting", root->transform());
    // Waits until half time, then crosses.
    bonus->anims = {nullptr, [](float t) { return t < 0.5f ? 0.0f : (t - 0.5f) * 2; }};
    // Entries in `anims` pair with the children by order: Straight gets the null entry and moves
    // evenly, Waiting gets the curve. The first frame puts the pieces at the left end, changing x
    // and keeping y and z.
    Step();
    EXPECT_EQ(straight->transform()->localPosition(), (Vector3{-2000, 10, 1}));
    EXPECT_FALSE(bonus->enabled()) << "idle until shown";
    bonus->Show();
    // Half a second is half the crossing: -2000 + 4000 * 0.5 = 0. The tolerance absorbs rounding
    // in the summed frame times.
    Step(5, 0.1);
    EXPECT_NEAR(straight->transform()->localPosition().x, 0, 1e-2f);
    EXPECT_FLOAT_EQ(waiting->transform()->localPosition().x, -2000);
    // This brings the time to 1.1 s, where the bare curve would give 1.2 and x = 2800. Ending at
    // exactly 2000 shows that the pieces do not overshoot.
    Step(6, 0.1);
    EXPECT_FALSE(bonus->enabled()) << "the update ends once past one second";
    EXPECT_FLOAT_EQ(straight->transform()->localPosition().x, 2000);
    EXPECT_FLOAT_EQ(waiting->transform()->localPosition().x, 2000);
    Step(10, 0.1);
    EXPECT_FLOAT_EQ(straight->transform()->localPosition().x, 2000) << "the pieces wait at the end";
    bonus->Show();
    // One frame of 0.1 s into the new show gives -2000 + 400 = -1600; a piece still resting at the
    // right end would read 2000.
    Step(1, 0.1);
    EXPECT_LT(straight->transform()->localPosition().x, -1000) << "the next show starts from the left";
}

// Advances of 10, 12 and 8 pixels for 'a', 'b', 'c'; nothing else has a glyph.
class LabelFixture : public CelebrationFixture {
  protected:
    // The provider is shared by the whole process, so the destructor clears it again. It ignores
    // the size and style arguments, which leaves the widths dependent on the characters alone.
    LabelFixture() {
        engine::FontMetrics::SetProvider([](char32_t c, int, bool, float& advance) {
            if (c < U'a' || c > U'c')
                return false;
            advance = c == U'a' ? 10.0f : c == U'b' ? 12.0f : 8.0f;
            return true;
        });
    }
    ~LabelFixture() override { engine::FontMetrics::SetProvider(nullptr); }

    // Wires the label's parts by hand. It is static so that the captureless prefab builder in the
    // pool test can call it. The plate's three coordinates differ, which shows later that only x
    // is rewritten.
    static GameObject* BuildLabel(engine::Transform* parent) {
        GameObject* root = GameObject::Create("Label", parent);
        auto* label = root->AddComponent<Brivo::MultiplayerLabel>();
        label->text = GameObject::Create("Text", root->transform())->AddComponent<engine::TextMesh>();
        label->flagRenderer =
            GameObject::Create("Flag", root->transform())->AddComponent<engine::SpriteRenderer>();
        GameObject* plate = GameObject::Create("Plate", root->transform());
        plate->transform()->SetLocalPosition({1, 2, 3});
        label->bgSprite = plate->AddComponent<engine::SpriteRenderer>();
        return root;
    }
};

TEST_F(LabelFixture, TheWidthSumsTheGlyphAdvancesAtTheCharacterSize) {
    engine::TextMesh text;
    struct Case {
        const char* text;
        float characterSize;
        float width;
    };
    // Ten pixels make one unit at character size 1: "abc" is 10 + 12 + 8 = 30 pixels, or 3.0, and
    // 7.5 at size 2.5. The '?' has no glyph and adds nothing, leaving 18 pixels, or 1.8.
    const Case cases[] = {{"abc", 1, 3.0f}, {"abc", 2.5f, 7.5f}, {"a?c", 1, 1.8f}, {"", 1, 0}};
    for (const Case& c : cases) {
        text.text = c.text;
        text.characterSize = c.characterSize;
        EXPECT_FLOAT_EQ(Brivo::MultiplayerLabel::GetWidth(text), c.width) << c.text;
    }
}

TEST_F(LabelFixture, ALabelHidesWhenMadeAndShowsWhatItIsGiven) {
    GameObject* go = nullptr;
    {
        engine::ConstructionScope scope;
        go = BuildLabel(nullptr);
    }
    auto* label = go->GetComponent<Brivo::MultiplayerLabel>();
    // No frame has run yet, so the label must already be hidden by the time its construction scope
    // closes.
    EXPECT_FALSE(go->activeSelf());
    const auto flag = engine::Sprite::Rectangle("Flag");
    label->InitLabel("abc", flag, {4, 5, 6});
    EXPECT_TRUE(go->activeSelf());
    EXPECT_EQ(label->text->text, "abc");
    EXPECT_EQ(label->flagRenderer->sprite, flag);
    // The label is placed 0.2 further along z than the position it was given.
    EXPECT_EQ(go->transform()->position(), (Vector3{4, 5, 6.2f}));
    // The plate's x becomes the text width less 7.7, here 3.0 - 7.7 = -4.7, replacing the 1 it was
    // built with.
    EXPECT_EQ(label->bgSprite->transform()->localPosition(), (Vector3{3.0f - 7.7f, 2, 3}));
}

TEST_F(LabelFixture, ThePoolCopiesItsFirstLabelAndKeepsEveryLabelHidden) {
    e.RegisterScene(Brivo::LevelManager::kLevelsScene, [](engine::Scene&) {});
    engine::Resources::Register("Prefabs/TestLabel",
                                [](engine::Transform* parent) { return BuildLabel(parent); });
    Brivo::LevelManager* levels = nullptr;
    Brivo::MultiplayerManager* manager = nullptr;
    {
        engine::ConstructionScope scope;
        levels = GameObject::Create("LevelManager")->AddComponent<Brivo::LevelManager>();
        GameObject* root = GameObject::Create("Multiplayer");
        // The first label has to be under the root before the scope ends, because the manager
        // takes it as the pattern for its copies.
        engine::Instantiate(engine::Resources::Load("Prefabs/TestLabel"), root->transform());
        manager = root->AddComponent<Brivo::MultiplayerManager>();
        manager->namesFile = "Ala\nOla\n\nEla";
    }
    // The blank line is kept as an empty name, so list positions match the lines of the file.
    EXPECT_EQ(manager->names, (std::vector<std::string>{"Ala", "Ola", "", "Ela"}));
    ASSERT_EQ(manager->labels.size(), 10u);
    EXPECT_EQ(manager->transform()->childCount(), 10) << "nine copies under the manager";
    for (Brivo::MultiplayerLabel* label : manager->labels) {
        ASSERT_NE(label, nullptr);
        EXPECT_FALSE(label->gameObject()->activeSelf());
    }
    // A copy that still pointed at the first label's text would change that label whenever it was
    // filled in.
    EXPECT_NE(manager->labels[1]->text, manager->labels[0]->text) << "each copy has its own parts";
    // Shows one label, so that the load event below has something to hide.
    manager->labels[3]->InitLabel("ab", nullptr, {});
    manager->GenerateRandomLabels();
    levels->OnLevelLoadStarts.Invoke();
    EXPECT_FALSE(manager->labels[3]->gameObject()->activeSelf()) << "a level load hides every label";
}

}  // namespace
