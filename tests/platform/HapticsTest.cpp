/*
 * Checks how Haptics hands each impact to the current backend and to the listeners. Haptics is
 * used through static functions, so its state carries over from one test to the next unless the
 * fixture clears it before and after. Without a backend of the test's own, impacts go to a record
 * that can be read back; FakeBackend sends them to a vector the test holds.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/Haptics.h"

namespace engine {
namespace {

using Strengths = std::vector<HapticStrength>;
constexpr HapticStrength kLight = HapticStrength::Light;
constexpr HapticStrength kMedium = HapticStrength::Medium;
constexpr HapticStrength kHeavy = HapticStrength::Heavy;

class HapticsTest : public testing::Test {
  protected:
    void SetUp() override { Reset(); }
    // Ids that a test has already removed are removed here a second time, so RemoveListener must
    // accept an id that is gone.
    void TearDown() override {
        for (int id : listenerIds)
            Haptics::RemoveListener(id);
        Reset();
    }
    static void Reset() {
        Haptics::SetBackend(nullptr);
        Haptics::ClearRecordedImpacts();
    }
    // Register through this rather than AddListener: the listeners capture locals of the test, and
    // one missing from listenerIds would stay registered after those locals are gone.
    int Listen(Haptics::Listener listener) {
        listenerIds.push_back(Haptics::AddListener(std::move(listener)));
        return listenerIds.back();
    }

    std::vector<int> listenerIds;
};

class FakeBackend : public HapticsBackend {
  public:
    explicit FakeBackend(Strengths& played) : played_(played) {}
    void Impact(HapticStrength strength) override { played_.push_back(strength); }

  private:
    // Held by reference while Haptics owns the backend, so the vector must outlive its time as the
    // current backend.
    Strengths& played_;
};

TEST(HapticStrengthTest, NamesAreTheTraceVocabulary) {
    EXPECT_STREQ(ToString(kLight), "light");
    EXPECT_STREQ(ToString(kMedium), "medium");
    EXPECT_STREQ(ToString(kHeavy), "heavy");
}

TEST_F(HapticsTest, RecordingBackendKeepsImpactsInOrder) {
    Haptics::Play(kLight);
    Haptics::Play(kHeavy);
    Haptics::Play(kMedium);
    EXPECT_EQ(Haptics::RecordedImpacts(), (Strengths{kLight, kHeavy, kMedium}));
}

TEST_F(HapticsTest, ListenersHearEveryImpactWhicheverBackendPlaysIt) {
    Strengths heard, played;
    Listen([&](HapticStrength s) { heard.push_back(s); });
    Haptics::Play(kLight);
    Haptics::SetBackend(std::make_unique<FakeBackend>(played));
    Haptics::Play(kHeavy);
    Haptics::SetBackend(nullptr);
    Haptics::Play(kMedium);

    EXPECT_EQ(heard, (Strengths{kLight, kHeavy, kMedium}));
    EXPECT_EQ(played, (Strengths{kHeavy}));
    // The heavy impact went to FakeBackend alone, and the light one recorded before the swap is
    // still there.
    EXPECT_EQ(Haptics::RecordedImpacts(), (Strengths{kLight, kMedium}));
}

TEST_F(HapticsTest, RemovedListenerHearsNothingMore) {
    Strengths a, b;
    const int first = Listen([&](HapticStrength s) { a.push_back(s); });
    Listen([&](HapticStrength s) { b.push_back(s); });
    Haptics::Play(kLight);
    Haptics::RemoveListener(first);
    Haptics::Play(kHeavy);
    EXPECT_EQ(a, (Strengths{kLight}));
    EXPECT_EQ(b, (Strengths{kLight, kHeavy}));
}

TEST_F(HapticsTest, ListenersMayChangeTheListWhileTheyAreCalled) {
    std::string calls;
    int self = 0, later = 0;
    // Captures a string so that destroying it early would show up under the sanitizers.
    const std::string tag = "self-removing listener with a long enough name to live on the heap";
    // The id is captured by reference because it is known only once Listen returns.
    self = Listen([&, tag](HapticStrength) {
        Haptics::RemoveListener(self);
        calls += tag.front();
    });
    Listen([&](HapticStrength) {
        calls += 'k';
        Haptics::RemoveListener(later);
        // At the first impact calls is "sk", two long, so one more listener is added, but it is
        // not called until the next impact. At the second, calls has grown to "skk" and nothing is
        // added; the new listener then makes it "skkn".
        if (calls.size() < 3)
            Listen([&](HapticStrength) { calls += 'n'; });
    });
    later = Listen([&](HapticStrength) { calls += 'x'; });

    Haptics::Play(kLight);
    EXPECT_EQ(calls, "sk");
    Haptics::Play(kMedium);
    EXPECT_EQ(calls, "skkn");
}

TEST_F(HapticsTest, ListenerMayPlayAnotherImpact) {
    Strengths heard;
    Listen([&](HapticStrength s) {
        heard.push_back(s);
        // Only a heavy impact plays another, so the nesting stops after one level. The record
        // shows heavy first, so it must be stored before the listeners are called.
        if (s == kHeavy)
            Haptics::Play(kLight);
    });
    Haptics::Play(kHeavy);
    EXPECT_EQ(heard, (Strengths{kHeavy, kLight}));
    EXPECT_EQ(Haptics::RecordedImpacts(), (Strengths{kHeavy, kLight}));
}

}  // namespace
}  // namespace engine
