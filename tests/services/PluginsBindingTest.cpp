// The rewarded-video facade on the real main scene with no network: a request with nothing ready, the
// interstitial count, the waiting screen's time-out at time scale 0, a cancel, the editor's test operations
// and the debug lines; and the notification due time and pause tracking beside it.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/ads/AdPresenter.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/store/Prefs.h"
#include "screens/ScreensTestKit.h"
#include "screens/ShopManager.h"
#include "services/ApplicationPauseHelper.h"
#include "services/LocalNotificationBinding.h"
#include "services/PM.h"

namespace screentest {
namespace {

using Brivo::PluginsBinding;
using BonusType = PluginsBinding::BonusType;

// Adds a recorder for log lines to the screen fixture. The listener captures this object, so it
// must be removed before the lines are destroyed. The time scale and the ad viewer are static and
// are put back for the next test.
class PluginsBindingTest : public ScreensTest {
  protected:
    PluginsBindingTest() {
        logId_ = engine::Log::AddListener(
            [this](engine::LogLevel, std::string_view text) { lines.emplace_back(text); });
    }
    ~PluginsBindingTest() override {
        engine::Log::RemoveListener(logId_);
        engine::Time::SetTimeScale(1);
        engine::AdPresenter::SetViewer(engine::AdPresenter::Viewer::watch);
    }
    // Counts the recorded lines that begin with the given text, so a caller can leave out an
    // ending that varies.
    int Lines(std::string_view start) const {
        int n = 0;
        for (const std::string& line : lines)
            n += line.rfind(start, 0) == 0 ? 1 : 0;
        return n;
    }
    std::vector<std::string> lines;

  private:
    int logId_ = 0;
};

TEST_F(PluginsBindingTest, AVideoAskedForWithNothingReadyCallsNothingBackAndKeepsItsBonus) {
    Game g;
    g.FinishLoad();
    PluginsBinding* plugins = PluginsBinding::Instance();
    SetVideoReady(false);
    plugins->ShowVideo(BonusType::addCoins);
    // The bonus is noted even though no video can start, while the flag for a pending answer stays
    // off.
    EXPECT_EQ(plugins->bonusType, BonusType::addCoins);
    EXPECT_FALSE(plugins->waitForVideoOrOfferWallResponse);
    const int coins = static_cast<int>(Currency().coinsValue);
    // Plays both possible endings of a video by hand. As the request subscribed to neither, the
    // coins and the noted bonus must stay as they are.
    Reward();
    CloseWithoutReward();
    EXPECT_EQ(static_cast<int>(Currency().coinsValue), coins) << "nothing was subscribed";
    EXPECT_EQ(plugins->bonusType, BonusType::addCoins);
    EXPECT_EQ(Lines("[Zelmo] ShowVideo ::: bonus = addCoins, variant = GAME"), 1) << "a debug build's line";
}

TEST_F(PluginsBindingTest, EveryTenthInterstitialThatClosesIsAnAnalyticsEventAndTheSoundComesBack) {
    // Declared before the game, so it is destroyed after it and outlives whatever the game still
    // sends.
    flowtest::RecordingSink analytics;
    Game g;
    g.FinishLoad();
    // The viewer closes each ad at once, so a single frame per round is enough to show it, close
    // it and count it.
    engine::AdPresenter::SetViewer(engine::AdPresenter::Viewer::closeEarly);
    std::vector<int> eventsAfter;
    for (int shown = 1; shown <= 20; ++shown) {
        engine::AdCreative ad;
        ad.network = engine::AdNetwork::A;
        ad.kind = shown == 5 ? engine::AdKind::rewarded : engine::AdKind::interstitial;
        ad.id = "ad";
        ad.title = "Castle Stack";
        ad.seconds = 1;
        engine::AdPresenter::Present(ad, {});
        g.Step();
        eventsAfter.push_back(analytics.Count("ad_watch"));
    }
    // The fifth was a rewarded video: 19 interstitials, the tenth of them the eleventh ad.
    EXPECT_EQ(engine::Prefs::GetInt("interstitialCounter"), 19);
    // The list counts from zero: index 9 is the tenth ad but only the ninth interstitial, and
    // index 10 is the tenth interstitial. The count then stays at one until the end.
    EXPECT_EQ(eventsAfter[9], 0);
    EXPECT_EQ(eventsAfter[10], 1);
    EXPECT_EQ(eventsAfter[19], 1);
    ASSERT_FALSE(analytics.deliveries.empty());
    const auto* adType = analytics.deliveries.back().parameters.Find("ad_type");
    ASSERT_NE(adType, nullptr);
    EXPECT_EQ(std::get<int>(*adType), static_cast<int>(Brivo::EventManager::Ad_Type::interstitial));
    // Calls the callback directly, without presenting an ad, to take the counter from 19 to 20.
    PluginsBinding::Instance()->InterstitialDisplayedCallback("A");
    EXPECT_EQ(analytics.Count("ad_watch"), 2) << "the twentieth";
    EXPECT_EQ(engine::AudioSystem::GlobalVolume(), 1.0f);
}

TEST_F(PluginsBindingTest, TheWaitingScreenTimesOutOnRealTimeAtTimeScaleZeroAndTheBoardShownDecides) {
    struct Case {
        Board from;
        bool offersTheContinueAgain;
    };
    for (const Case& c : std::vector<Case>{{Board::continueGamePopup, true}, {Board::resultScreen, false}}) {
        SCOPED_TRACE(Brivo::BoardManager::ToString(c.from));
        // Each round builds a new game in the same process, so what the previous one left in
        // static state is cleared first.
        flowtest::ResetProcessState();
        Game g;
        g.FinishLoad();
        // Losing leads to the continue popup and winning to the result screen. These are the two
        // boards from which the waiting screen is opened, and the check after the half second
        // makes sure of it.
        if (c.from == Board::continueGamePopup)
            LoseOn(g, 1);
        else
            Win(g, 10, 0, 0);
        g.StepSeconds(0.5);
        ASSERT_TRUE(g.boards->CurrentBoardIs(c.from));
        // Used as a probe: the failure handler of the popup turns the countdown on again, so its
        // value after the time-out tells whether the popup was informed.
        Popup().showCountDown = false;
        PluginsBinding* plugins = PluginsBinding::Instance();
        plugins->ShowWaitingScreen();
        EXPECT_TRUE(g.boards->CurrentBoardIs(Board::waitForPM));
        // With game time stopped, only a real-time wait can end. The checks at 9.8 s and 10.2 s
        // enclose a limit of ten seconds.
        engine::Time::SetTimeScale(0);
        g.StepSeconds(9.8);
        EXPECT_TRUE(g.boards->CurrentBoardIs(Board::waitForPM));
        g.StepSeconds(0.4);
        EXPECT_TRUE(g.boards->CurrentBoardIs(c.from));
        EXPECT_EQ(Popup().showCountDown, c.offersTheContinueAgain) << "the popup's failure, or nothing";
        engine::Time::SetTimeScale(1);
    }
}

TEST_F(PluginsBindingTest, ACancelPaysNothingAndHandsTheContinuePopupItsFailure) {
    struct Case {
        BonusType bonus;
        bool popupHearsIt;
    };
    flowtest::RecordingSink analytics;
    Game g;
    g.FinishLoad();
    LoseOn(g, 1);
    g.StepSeconds(0.5);
    PluginsBinding* plugins = PluginsBinding::Instance();
    for (const Case& c : std::vector<Case>{{BonusType::continueGame, true},
                                           {BonusType::addCoins, false},
                                           {BonusType::doubleCoins, false}}) {
        Popup().showCountDown = false;
        // Set by hand in every round, because a cancel resets it to none. Only continueGame may
        // reach the popup, although the popup is on screen in all three rounds.
        plugins->bonusType = c.bonus;
        const int coins = static_cast<int>(Currency().coinsValue);
        // Stopped first, so the 1 found below can only have been set by the cancel.
        engine::Time::SetTimeScale(0);
        plugins->VideoWatchingCanceled();
        EXPECT_EQ(Popup().showCountDown, c.popupHearsIt) << PluginsBinding::ToString(c.bonus);
        EXPECT_EQ(static_cast<int>(Currency().coinsValue), coins);
        EXPECT_EQ(plugins->bonusType, BonusType::none);
        EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    }
    EXPECT_EQ(analytics.Count("ad_watch"), 3) << "each cancel is a quit";
}

TEST_F(PluginsBindingTest, EditorOperationsAndTheDebugLines) {
    // A bare engine with a few hand-made objects takes the place of the main scene, so only the
    // fields filled here are set.
    engine::Engine e;
    engine::GameObject* editorPanel = engine::GameObject::Create("EditorEndGameAdTest");
    engine::GameObject* debug = engine::GameObject::Create("Debug");
    engine::GameObject* inReview = engine::GameObject::Create("InReview");
    engine::GameObject* object = engine::GameObject::Create("PluginsBinding");
    {
        // The fields are assigned while the scope is open. The component acts on them as soon as
        // it closes, which is why both panels are inactive below before a single frame has run.
        engine::ConstructionScope scope;
        auto* plugins = object->AddComponent<PluginsBinding>();
        plugins->editorEndGameAdTest.Reset(editorPanel);
        plugins->debugObject.Reset(debug);
        plugins->objectToDisableInReview = {inReview};
    }
    PluginsBinding* plugins = object->GetComponent<PluginsBinding>();
    EXPECT_FALSE(editorPanel->activeSelf());
    EXPECT_FALSE(debug->activeSelf());
    // Shown again by hand, so that EditorDisableAdTest further down has something to hide.
    editorPanel->SetActive(true);
    // Moves the simulated clock in steps of a sixtieth and rounds to whole frames: 0.15 s gives 9
    // frames and 0.1 s gives 6.
    const auto step = [&e](double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) {
            e.simulatedClock()->Advance(1.0 / 60);
            e.Frame();
        }
    };
    // 0.15 s falls between the first and the second wait of 0.1 s, where the object must still be
    // active. The next step reaches 0.25 s, past both.
    step(0.15);
    EXPECT_TRUE(inReview->activeSelf());
    step(0.1);
    EXPECT_FALSE(inReview->activeSelf()) << "after twice 0.1 s of real time";
    plugins->EditorDisableAdTest();
    EXPECT_FALSE(editorPanel->activeSelf());
    EXPECT_TRUE(plugins->IsInReview());

    plugins->bonusType = BonusType::none;
    plugins->EditorVideoWatchedWithSuccessEvent();
    EXPECT_EQ(engine::Time::timeScale(), 1.0f) << "zero while the simulated video plays, one once it paid";
    EXPECT_EQ(Lines("[Zelmo] VideoWatchedWithSuccess ::: bonusType = none"), 1);

    plugins->SetLocalNotification(60, "come back", true);
    // The line is checked by its beginning and its end only. The text between the seconds and the
    // message is not compared.
    EXPECT_EQ(Lines("[Zelmo] .....PluginManager.ScheduleGameNotification: timeFromNowInSeconds = 60, "), 1);
    EXPECT_TRUE(lines.back().ends_with(", message = come back, PM is ready: ")) << lines.back();
    plugins->ClearLocalNotification();
    EXPECT_EQ(lines.back(), "[Zelmo] .....ClearLocalNotification");
    plugins->_showDebugLog = 0;
    plugins->ClearLocalNotification();
    // The count remains at the one line from the earlier call, so the second call logged nothing.
    EXPECT_EQ(Lines("[Zelmo] .....ClearLocalNotification"), 1) << "no debug lines with the flag off";
}

TEST_F(PluginsBindingTest, TheNotificationIsDueAMinuteOrADayFromNowAndPauseReportsChangeOnce) {
    engine::Engine e;
    auto* pm = engine::GameObject::Create("PM")->AddComponent<Brivo::PM>();
    // A Ref instead of a raw pointer, because it turns false once its object is destroyed and can
    // still be tested then.
    const engine::Ref<engine::GameObject> copy(engine::GameObject::Create("PM"));
    copy->AddComponent<Brivo::PM>();
    e.Frame();
    EXPECT_EQ(Brivo::PM::Instance(), pm);
    EXPECT_FALSE(copy) << "a later copy destroys itself at start";
    for (const bool test : {true, false}) {
        pm->test = test;
        const auto now = [] {
            return std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                .count();
        };
        // The clock is read before and after the registration. The due time must lie between the
        // two readings plus 60 or 86400 seconds, which holds even if a second passes in between.
        const long long before = now();
        pm->RegisterNotification();
        const long long due = engine::Prefs::GetInt("SheduledLocalNotificationTime");
        const long long ahead = test ? 60 : 24 * 60 * 60;
        EXPECT_GE(due, before + ahead);
        EXPECT_LE(due, now() + ahead);
    }

    auto* helper = engine::GameObject::Create("Pause")->AddComponent<Brivo::ApplicationPauseHelper>();
    engine::GameObject::Create("Notifications")->AddComponent<Brivo::LocalNotificationBinding>();
    e.Frame();
    std::vector<bool> raised;
    // The event is static and the handler refers to a local list, so it has to be removed under
    // the same owner before the test ends.
    Brivo::ApplicationPauseHelper::ApplicationPausedEvent.Add(
        this, std::function<void(bool)>([&raised](bool paused) { raised.push_back(paused); }));
    // Pause and loss of focus feed one common state. The first report raises true, the lost focus
    // changes nothing, the regained focus raises false, and the end of the pause again changes
    // nothing: four reports, two events.
    helper->OnApplicationPause(true);
    helper->OnApplicationFocus(false);
    helper->OnApplicationFocus(true);
    helper->OnApplicationPause(false);
    EXPECT_EQ(raised, (std::vector<bool>{true, false})) << "a report that changes nothing raises nothing";
    Brivo::ApplicationPauseHelper::ApplicationPausedEvent.RemoveAll(this);
}

}  // namespace
}  // namespace screentest
