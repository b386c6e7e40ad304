/*
 * Checks the near-miss sound, its delayed reward and its text, and the small combo counter. The
 * fixture builds one text and a manager that owns the timing. ShowNearMiss sounds a horn at once;
 * about a tenth of a second later the miss is counted and the text starts, unless a cancel or a
 * newer near miss comes first. The text then rises, grows, fades and hides itself on game time.
 * The combo test needs none of this and runs on an engine of its own.
 */
#include <gtest/gtest.h>

#include <string>

#include "ScoringTestKit.h"
#include "platform/EngineTestKit.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "scoring/ComboController.h"
#include "scoring/NearMissAnimManager.h"
#include "scoring/NearMissTxtAnim.h"

namespace {

using Brivo::NearMissAnimManager;
using Brivo::NearMissTxtAnim;

class NearMissTest : public scoringtest::BareEngine {
  protected:
    NearMissTest() {
        engine::GameObject* board = engine::GameObject::Create("Board");
        engine::GameObject* text = engine::GameObject::Create("NearMissTxt", board->transform());
        text->AddComponent<engine::Image>()->color = {1, 0.5f, 0.5f, 1};
        engine::GameObject::Create("Label", text->transform())->AddComponent<engine::Text>()->text =
            "NEAR MISS!";
        anim = text->AddComponent<NearMissTxtAnim>();
        anim->scale0 = {0.5f, 0.5f, 1};
        anim->scale1 = {1, 1, 1};
        anim->scale2 = {2, 2, 1};
        manager = engine::GameObject::Create("NearMissAnimManager")->AddComponent<NearMissAnimManager>();
        manager->firstObject = text;
        // One frame lets the new components set themselves up, after which the text is hidden and
        // ready for its first use.
        Step();
    }
    // The three horn clips are added together, so a test does not depend on which of them was
    // played.
    int Horns() const {
        return sounds.Count("trainHorn1") + sounds.Count("trainHorn2") + sounds.Count("trainHorn3");
    }

    NearMissTxtAnim* anim = nullptr;
    NearMissAnimManager* manager = nullptr;
};

TEST_F(NearMissTest, TheRewardComesATenthOfASecondLaterUnlessACrashOrANewerNearMissComesFirst) {
    enum class Then { nothing, crash, nearMiss };
    struct Case {
        Then then;
        double after;
        int horns;
        int misses;
    };
    // The reward is due at 0.1 s. A crash at 0.05 s cancels it and leaves no miss, while one at
    // 0.15 s is too late. A second near miss at 0.05 s replaces the waiting reward, giving two
    // horns but one miss; at 0.15 s both count. The horn is never taken back.
    const Case cases[] = {
        {Then::nothing, 0, 1, 1},     {Then::crash, 0.05, 1, 0},    {Then::crash, 0.15, 1, 1},
        {Then::nearMiss, 0.05, 2, 1}, {Then::nearMiss, 0.15, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("case after " + std::to_string(c.after));
        // All cases share one manager and one log, so the count and the sounds are cleared before
        // each.
        currency->currentMisses = 0;
        sounds.plays.clear();
        manager->ShowNearMiss();
        StepSeconds(c.after);
        if (c.then == Then::crash)
            manager->CancelNearMiss();
        if (c.then == Then::nearMiss)
            manager->ShowNearMiss();
        // Runs well past the tenth of a second, so a reward still waiting is paid before the
        // counts are read.
        StepSeconds(0.3);
        EXPECT_EQ(Horns(), c.horns);
        EXPECT_EQ(currency->currentMisses, c.misses);
        for (const scoringtest::Play& p : sounds.plays) {
            EXPECT_FLOAT_EQ(p.volume, 0.8f);
            EXPECT_FLOAT_EQ(p.pitch, 1.0f);
        }
    }
}

TEST_F(NearMissTest, TheTextRisesGrowsFadesAndHides) {
    const engine::Vector3 start = anim->transform()->localPosition();
    EXPECT_FALSE(anim->gameObject()->activeSelf()) << "hidden once set up";
    manager->ShowNearMiss();
    StepSeconds(0.15);
    ASSERT_TRUE(anim->gameObject()->activeSelf());
    StepSeconds(0.5);
    EXPECT_GT(anim->transform()->localPosition().y, start.y + 100);
    EXPECT_GT(anim->transform()->localScale().x, 0.5f);
    // Both approaches are exponential at 1.2 per second: about 3.8 s to reach 1, then 4.4 s to pass 3.
    StepSeconds(7.5);
    // By now 8.15 s have passed since the near miss and about 8.05 s since the text appeared, just
    // under the 3.8 + 4.4 = 8.2 s it needs. The next 1.5 s carry it past the end.
    EXPECT_TRUE(anim->gameObject()->activeSelf());
    StepSeconds(1.5);
    EXPECT_FALSE(anim->gameObject()->activeSelf());
    EXPECT_NEAR(anim->transform()->localPosition().y, start.y + anim->deltaY, 1.0f);
}

TEST_F(NearMissTest, ASecondPaidNearMissRestartsTheOnlyText) {
    manager->ShowNearMiss();
    StepSeconds(1.0);
    const float risen = anim->transform()->localPosition().y;
    manager->ShowNearMiss();
    // Seven frames, about 0.117 s, are just past the reward delay. The text has therefore only
    // just restarted, with a small factor and a position below the one it had reached.
    StepSeconds(0.12);
    EXPECT_LT(anim->lerpFactor, 0.1f);
    EXPECT_LT(anim->transform()->localPosition().y, risen);
    EXPECT_EQ(currency->currentMisses, 2);
}

TEST_F(NearMissTest, TheTextRunsOnGameTime) {
    manager->ShowNearMiss();
    StepSeconds(0.15);
    // Frames go on running with the scale at 0, so a text that moved by real time or by frame
    // count would show here.
    engine::Time::SetTimeScale(0);
    const float y = anim->transform()->localPosition().y;
    StepSeconds(1.0);
    EXPECT_FLOAT_EQ(anim->transform()->localPosition().y, y);
    // The check above is not fatal, so normal speed is restored even when it fails.
    engine::Time::SetTimeScale(1);
}

TEST(ComboTest, TheComboOnlyEverResetsAndWritesItsDebugLines) {
    engine::test::ErrorCapture errors;
    engine::Engine e;
    auto* indicator = engine::GameObject::Create("Combo");
    auto* combo = engine::GameObject::Create("ComboController")->AddComponent<Brivo::ComboController>();
    combo->comboParent = indicator;
    combo->showDebug = true;
    e.simulatedClock()->Advance(1.0 / 60);
    e.Frame();
    EXPECT_FALSE(indicator->activeSelf());
    // Set by hand because AddCombo does not raise it: the count stays at 4 until ResetCombo clears
    // it. With showDebug on, each call writes one line.
    combo->currentCombo = 4;
    combo->AddCombo();
    EXPECT_EQ(combo->currentCombo, 4);
    combo->ResetCombo();
    EXPECT_EQ(combo->currentCombo, 0);
    EXPECT_EQ(errors.lines, (std::vector<std::string>{"AddCombo", "ResetCombo"}));
}

}  // namespace
