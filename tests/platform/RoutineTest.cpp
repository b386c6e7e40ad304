/*
 * Tests routines (coroutines run by a host behaviour) and delayed calls against simulated time:
 * when a wait ends, what a stop reaches, and which changes to the host object end its work.
 * Entries made through At() carry the frame number, so one log comparison checks both order and
 * timing. Table tests build a new engine per case, and the static calls that follow act on that
 * engine, so its frames count from zero. Tests without a table share the fixture's log, which
 * Take() returns and empties.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "EngineTestKit.h"
#include "platform/core/Engine.h"
#include "platform/core/Routine.h"

namespace engine {
namespace {

using test::CallLog;

// Owns the routines under test; routines are free functions so that each test composes its own.
class Host : public Behaviour {
  public:
    RoutineHandle saved;
};

// Reads the frame number at the moment of the call, so an entry is stamped with the frame that
// wrote it. Code that runs before the first step gets "@0".
std::string At(const std::string& what) {
    return what + "@" + std::to_string(Time::frameCount());
}

// Ends only by being stopped, which makes it a probe for whether a routine is still alive. The tag
// is taken by value because the coroutine outlives the call that creates it, and a reference to a
// temporary string would dangle after the first wait. The log must outlive the routine.
Routine Tick(CallLog* log, std::string tag) {
    for (;;) {
        log->push_back(At(tag));
        co_await NextFrame();
    }
}

// Invoke stands apart from the others: it is a delayed callback, not a wait inside a routine.
enum class Timer { GameSeconds, RealSeconds, NextFrame, Invoke };

// Logs after the wait, so the stamp is the frame in which the wait ended. NextFrame ignores the
// seconds; Invoke would also land in that last branch, but StartTimer handles it before coming
// here.
Routine WaitOnce(CallLog* log, Timer timer, float seconds) {
    if (timer == Timer::GameSeconds)
        co_await WaitForSeconds(seconds);
    else if (timer == Timer::RealSeconds)
        co_await WaitForSecondsRealtime(seconds);
    else
        co_await NextFrame();
    log->push_back(At("done"));
}

// Starts the timer the way game code does, on `host`.
void StartTimer(Host* host, CallLog* log, Timer timer, float seconds) {
    if (timer == Timer::Invoke)
        host->Invoke("timer", seconds, [log] { log->push_back(At("done")); });
    else
        host->StartRoutine(WaitOnce(log, timer, seconds));
}

class RoutineTest : public test::EngineFixture {
  protected:
    // This initializer runs after the base class constructor and before SetUp, so it relies on the
    // fixture's engine existing by then.
    Host* host = GameObject::Create("host")->AddComponent<Host>();
};

// Waits one second under several time scales to show which clock a timer follows.
TEST_F(RoutineTest, TimersCountTheirOwnClock) {
    struct Case {
        const char* name;
        Timer timer;
        float timeScale;
        const char* expected;  // frame of the end, with 0.25 s real frames; empty when it never ends
    };
    // A real frame of 0.25 s moves game time by 0.25 times the scale. At scale 2 that is 0.5 s, so
    // one second is reached in frame 2; at scale 0.5 it is 0.125 s, reached in frame 8. These
    // fractions are exact in binary, so no rounding can push an end into the next frame.
    const std::vector<Case> cases = {
        {"game seconds at scale 1", Timer::GameSeconds, 1.0f, "done@4"},
        {"game seconds at scale 2", Timer::GameSeconds, 2.0f, "done@2"},
        {"game seconds at scale 0.5", Timer::GameSeconds, 0.5f, "done@8"},
        {"game seconds stand still at scale 0", Timer::GameSeconds, 0.0f, ""},
        {"real seconds at scale 0", Timer::RealSeconds, 0.0f, "done@4"},
        {"real seconds at scale 2", Timer::RealSeconds, 2.0f, "done@4"},
        {"delayed call at scale 1", Timer::Invoke, 1.0f, "done@4"},
        {"delayed call at scale 2", Timer::Invoke, 2.0f, "done@2"},
        {"delayed call stands still at scale 0", Timer::Invoke, 0.0f, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the engine and so destroyed after it, because the pending routine or
        // callback holds a pointer to this log.
        CallLog out;
        Engine fresh;  // frame numbers restart for each case
        Host* h = GameObject::Create("host")->AddComponent<Host>();
        Time::SetTimeScale(c.timeScale);
        StartTimer(h, &out, c.timer, 1.0f);
        // Twelve frames go past the latest expected end, frame 8, so a timer that fired twice or
        // came late would show up in the log.
        test::StepEngine(fresh, 12, 0.25);
        EXPECT_EQ(out, c.expected[0] ? CallLog{c.expected} : CallLog{});
    }
}

// The wait starts at real time 0, then the clock jumps by 3 s. After the restart the first frame
// reads 0.25 instead of 3.25, so the wait is not cut short and ends in frame 4, after four frames
// of 0.25 s.
TEST_F(RoutineTest, RealTimeRestartsOnlyBeforeTheFirstFrame) {
    Engine fresh;
    StartTimer(GameObject::Create("host")->AddComponent<Host>(), &log, Timer::RealSeconds, 1.0f);
    fresh.simulatedClock()->Advance(3.0);  // a slow start-up before the loop
    fresh.RestartRealTime();
    test::StepEngine(fresh, 1, 0.25);
    EXPECT_DOUBLE_EQ(fresh.time().unscaledTime, 0.25);
    EXPECT_EQ(log, CallLog{}) << "a real-time wait begun before the restart still waits its full second";
    test::StepEngine(fresh, 3, 0.25);
    EXPECT_EQ(log, CallLog{"done@4"});
    // Four frames have passed, so real time stands at 1.0. This restart has no effect and the next
    // frame reads 1.25.
    fresh.RestartRealTime();
    test::StepEngine(fresh, 1, 0.25);
    EXPECT_DOUBLE_EQ(fresh.time().unscaledTime, 1.25) << "after the first frame real time never steps back";
}

// Frames keep passing at scale 0 while game time does not, so the game-time wait makes no progress
// however many steps are run.
TEST_F(RoutineTest, ZeroTimeScaleResumesOnlyRealTimeWaits) {
    Time::SetTimeScale(0.0f);
    StartTimer(host, &log, Timer::GameSeconds, 0.5f);
    Step(120);
    EXPECT_EQ(log, CallLog{});
    StartTimer(host, &log, Timer::RealSeconds, 0.5f);
    Step(40);
    // Both timers write the same "done" text, so the count is what tells them apart. The single
    // entry must come from the real-time wait, since the game clock has not moved.
    ASSERT_EQ(log.size(), 1u);

    Time::SetTimeScale(1.0f);
    Step(40);
    EXPECT_EQ(log.size(), 2u) << "the game-time wait goes on once time runs again";
}

// A timer of zero seconds is already due when it starts. Begun in Update of frame 1, it must still
// hold until frame 2, even though routines resume later in frame 1; otherwise the log would read
// "done@1".
TEST_F(RoutineTest, WaitsNeverEndInTheFrameTheyBegan) {
    struct Case {
        const char* name;
        Timer timer;
    };
    const std::vector<Case> cases = {
        {"next frame", Timer::NextFrame},
        {"zero game seconds", Timer::GameSeconds},
        {"zero real seconds", Timer::RealSeconds},
        {"zero delay call", Timer::Invoke},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CallLog out, calls;
        Engine fresh;
        Host* h = GameObject::Create("host")->AddComponent<Host>();
        auto* starter = h->gameObject()->AddComponent<test::Recorder>(calls, "starter");
        bool started = false;
        // Started from Update, before the routines of the frame resume.
        starter->onUpdate = [&] {
            // exchange returns the old value, so just the first Update starts a timer. Without it,
            // frame 2 would start another one, which would add "done@3".
            if (!std::exchange(started, true))
                StartTimer(h, &out, c.timer, 0.0f);
        };
        test::StepEngine(fresh, 3, 0.25);
        EXPECT_EQ(out, CallLog{"done@2"});
    }
}

// StartRoutine runs the body up to its first co_await before it returns, hence an entry in frame 0
// with no step taken.
TEST_F(RoutineTest, RunsAtOnceUntilItsFirstWaitThenOncePerFrame) {
    host->StartRoutine(Tick(&log, "tick"));
    EXPECT_EQ(Take(), CallLog{"tick@0"});
    Step(3);
    EXPECT_EQ(Take(), (CallLog{"tick@1", "tick@2", "tick@3"}));
}

// With frames of 0.25 s it begins in frame 0, passes its first wait in frame 1 and its half second
// two frames later, in frame 3.
Routine Inner(CallLog* log) {
    log->push_back(At("inner begins"));
    co_await NextFrame();
    log->push_back(At("inner waited"));
    co_await WaitForSeconds(0.5f);
    log->push_back(At("inner ends"));
}

Routine Outer(CallLog* log) {
    log->push_back(At("outer begins"));
    // The inner routine starts in the same frame, and this one resumes in the frame in which the
    // inner one ends, with no extra frame on either side.
    co_await Inner(log);
    log->push_back(At("outer continues"));
    co_await NextFrame();
    log->push_back(At("outer ends"));
}

TEST_F(RoutineTest, AwaitingARoutineRunsItToItsEnd) {
    RoutineHandle h = host->StartRoutine(Outer(&log));
    Step(8, 0.25);
    EXPECT_EQ(Take(), (CallLog{"outer begins@0", "inner begins@0", "inner waited@1", "inner ends@3",
                               "outer continues@3", "outer ends@4"}));
    EXPECT_FALSE(e.routines().IsRunning(h));
}

TEST_F(RoutineTest, StoppingTheOuterRoutineStopsTheAwaitedOne) {
    RoutineHandle h = host->StartRoutine(Outer(&log));
    // One frame leaves Inner inside its half-second wait, so the stop arrives while the outer
    // routine is suspended on the awaited one.
    Step(1, 0.25);
    host->StopRoutine(h);
    Step(8, 0.25);
    EXPECT_EQ(Take(), (CallLog{"outer begins@0", "inner begins@0", "inner waited@1"}));
    // Counts the whole engine, so an inner routine left behind without its outer one would be
    // seen.
    EXPECT_EQ(e.routines().RunningCount(), 0);
}

// Two routines share the name "Blink": the name stops both, the handle just the one it was
// returned for, and an unknown name stops nothing.
TEST_F(RoutineTest, StopSelectsTheRoutinesItNames) {
    struct Case {
        const char* name;
        std::function<void(Host*, RoutineHandle firstBlink)> stop;
        CallLog stillTicking;
    };
    const std::vector<Case> cases = {
        {"by name", [](Host* h, RoutineHandle) { h->StopRoutine("Blink"); }, {"fade@2"}},
        {"by handle", [](Host* h, RoutineHandle first) { h->StopRoutine(first); }, {"blink2@2", "fade@2"}},
        {"all", [](Host* h, RoutineHandle) { h->StopAllRoutines(); }, {}},
        {"by an unknown name",
         [](Host* h, RoutineHandle) { h->StopRoutine("Nope"); },
         {"blink1@2", "blink2@2", "fade@2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CallLog out;
        Engine fresh;
        Host* h = GameObject::Create("host")->AddComponent<Host>();
        RoutineHandle first = h->StartRoutine("Blink", Tick(&out, "blink1"));
        h->StartRoutine("Blink", Tick(&out, "blink2"));
        h->StartRoutine("Fade", Tick(&out, "fade"));
        test::StepEngine(fresh, 1, 0.25);
        c.stop(h, first);
        // Drops the entries of frames 0 and 1, so that what remains comes from routines that
        // survived the stop.
        out.clear();
        test::StepEngine(fresh, 1, 0.25);
        EXPECT_EQ(out, c.stillTicking);
    }
}

// The old routine ticks last in frame 1. The replacement runs at once in that same frame, which
// gives "second@1" right after "first@1".
TEST_F(RoutineTest, RestartReplacesTheRoutineOfThatName) {
    host->StartRoutine("Blink", Tick(&log, "first"));
    Step();
    host->RestartRoutine("Blink", Tick(&log, "second"));
    Step();
    EXPECT_EQ(Take(), (CallLog{"first@0", "first@1", "second@1", "second@2"}));
    EXPECT_EQ(e.routines().RunningCount(host, "Blink"), 1);
}

Routine StopsItself(CallLog* log, Host* host, bool byHandle) {
    log->push_back("before");
    // This wait is needed for the handle case: the body runs to here before StartRoutine returns,
    // so host->saved is not assigned until after this point.
    co_await NextFrame();
    if (byHandle)
        host->StopRoutine(host->saved);
    else
        host->StopRoutine("Self");
    // A stop cannot cut off code that is running. The body goes on to its next co_await and is not
    // resumed from there, so "after" is not logged.
    log->push_back("runs on to its next wait");
    co_await NextFrame();
    log->push_back("after");
}

TEST_F(RoutineTest, RoutineCanStopItself) {
    for (bool byHandle : {false, true}) {
        SCOPED_TRACE(byHandle ? "by handle" : "by name");
        host->saved = host->StartRoutine("Self", StopsItself(&log, host, byHandle));
        Step(4);
        EXPECT_EQ(Take(), (CallLog{"before", "runs on to its next wait"}));
        EXPECT_FALSE(host->IsRoutineRunning("Self"));
        EXPECT_FALSE(e.routines().IsRunning(host->saved));
    }
}

// Disabling the behaviour leaves its routines running. Deactivation, directly or through the
// parent, ends them for good, as does destroying the object or the behaviour.
TEST_F(RoutineTest, OnlyDeactivationAndDestructionStopRoutines) {
    struct Case {
        const char* name;
        std::function<void(GameObject* parent, Host*)> act;
        bool keepsTicking;
    };
    const std::vector<Case> cases = {
        {"behaviour disabled", [](GameObject*, Host* h) { h->SetEnabled(false); }, true},
        {"object deactivated", [](GameObject*, Host* h) { h->gameObject()->SetActive(false); }, false},
        {"object deactivated and reactivated at once",
         [](GameObject*, Host* h) {
             // Both calls fall between two frames, so the stop has to happen inside
             // SetActive(false). A check of the active state at the next step would find the
             // object active and miss it.
             h->gameObject()->SetActive(false);
             h->gameObject()->SetActive(true);
         },
         false},
        {"parent deactivated", [](GameObject* parent, Host*) { parent->SetActive(false); }, false},
        {"object destroyed", [](GameObject*, Host* h) { engine::Destroy(h->gameObject()); }, false},
        {"behaviour destroyed", [](GameObject*, Host* h) { engine::Destroy(h); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CallLog out;
        Engine fresh;
        GameObject* parent = GameObject::Create("parent");
        Host* h = GameObject::Create("host", parent->transform())->AddComponent<Host>();
        h->StartRoutine(Tick(&out, "tick"));
        c.act(parent, h);
        test::StepEngine(fresh, 1, 0.25);  // a destroyed object lives to the end of this frame
        out.clear();
        test::StepEngine(fresh, 3, 0.25);
        EXPECT_EQ(out.size(), c.keepsTicking ? 3u : 0u);
        EXPECT_EQ(fresh.routines().RunningCount(), c.keepsTicking ? 1 : 0);
    }
}

// The empty log shows two things: creating the Routine object does not run its body, and a refused
// start does not run it up to its first wait either.
TEST_F(RoutineTest, StartingOnAnInactiveObjectIsRefusedWithAnError) {
    host->gameObject()->SetActive(false);
    RoutineHandle h = host->StartRoutine("Blink", Tick(&log, "tick"));
    EXPECT_FALSE(h.valid());
    EXPECT_EQ(log, CallLog{});
    EXPECT_TRUE(errors.Saw("Blink"));
}

// Unlike routines, pending calls survive deactivation of their object; destroying the object drops
// them.
TEST_F(RoutineTest, CancelInvokeDropsTheCallsItNames) {
    struct Case {
        const char* name;
        std::function<void(Host*)> act;
        CallLog fired;
    };
    const std::vector<Case> cases = {
        {"nothing cancelled", [](Host*) {}, {"shoot", "reload"}},
        {"one name cancelled", [](Host* h) { h->CancelInvoke("ShootCar"); }, {"reload"}},
        {"all cancelled", [](Host* h) { h->CancelInvoke(); }, {}},
        {"object deactivated", [](Host* h) { h->gameObject()->SetActive(false); }, {"shoot", "reload"}},
        {"object destroyed", [](Host* h) { engine::Destroy(h->gameObject()); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CallLog out;
        Engine fresh;
        Host* h = GameObject::Create("host")->AddComponent<Host>();
        // The delays end in different frames, 2 and 3 at 0.25 s each, so the order of the two
        // entries is fixed.
        h->Invoke("ShootCar", 0.5f, [&out] { out.push_back("shoot"); });
        h->Invoke("Reload", 0.75f, [&out] { out.push_back("reload"); });
        EXPECT_TRUE(h->IsInvoking("ShootCar"));
        c.act(h);
        test::StepEngine(fresh, 6, 0.25);
        EXPECT_EQ(out, c.fired);
    }
}

}  // namespace
}  // namespace engine
