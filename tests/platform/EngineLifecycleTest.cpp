/*
 * Pins down the order in which the engine calls behaviours, from Awake to OnDestroy, by running
 * whole frames and comparing a shared text log. Recorders append a tagged entry for each callback,
 * Step runs frames, and Take hands over the log and empties it, so each comparison covers only
 * what happened since the last Take. The tests move from the plain frame order to changes made in
 * the middle of a frame: enabling, construction scopes, activation through the hierarchy and
 * deferred destruction. Tests that loop over cases destroy their objects and run one more frame,
 * so that the next case starts from an empty scene and log.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "EngineTestKit.h"
#include "platform/core/Engine.h"
#include "platform/core/MainThreadDispatcher.h"
#include "platform/physics/Collider.h"

namespace engine {
namespace {

using test::CallLog;
using test::Recorder;

class LifecycleTest : public test::EngineFixture {};

// Reads a field that its builder sets after AddComponent.
class FieldReader : public Behaviour {
  public:
    explicit FieldReader(CallLog& log) : log_(&log) {}
    // Starts at 0, so an Awake that ran before the builder set the field would show up as
    // "reader.Awake 0".
    int value = 0;
    void Awake() override { log_->push_back("reader.Awake " + std::to_string(value)); }

  private:
    CallLog* log_;
};

// Returns -1 for a missing entry, so callers must check that the earliest entry of an order is at
// least 0 before comparing positions.
std::ptrdiff_t IndexOf(const CallLog& log, const std::string& entry) {
    auto it = std::find(log.begin(), log.end(), entry);
    return it == log.end() ? -1 : it - log.begin();
}

// Outside a construction scope Awake and OnEnable run inside AddComponent, one object after the
// other. Start waits for the next frame, where each step covers all behaviours before the
// following step begins.
TEST_F(LifecycleTest, CallsFollowTheFrameOrder) {
    AddRecorder(GameObject::Create("a"), "a");
    AddRecorder(GameObject::Create("b"), "b");
    EXPECT_EQ(Take(), (CallLog{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));

    Step();
    EXPECT_EQ(Take(),
              (CallLog{"a.Start", "b.Start", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}));
    Step();
    EXPECT_EQ(Take(), (CallLog{"a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}));
}

// Also hears its own contacts.
class ContactRecorder : public Recorder {
  public:
    using Recorder::Recorder;
    void OnCollisionEnter(Collision&) override { Note("OnCollisionEnter"); }
};

// Waits before its first note, so starting it adds nothing and each later frame adds one entry.
// The loop does not end by itself, and r must stay alive as long as it runs.
Routine NoteEveryFrame(Recorder* r) {
    for (;;) {
        co_await NextFrame();
        r->Note("routine");
    }
}

TEST_F(LifecycleTest, FrameRunsItsStepsInOrder) {
    GameObject* a = GameObject::Create("a");
    a->AddComponent<BoxCollider>();
    auto* probe = a->AddComponent<ContactRecorder>(log, "a");
    GameObject* b = GameObject::Create("b");
    // Half a unit apart, the two default boxes overlap, so the first physics step already reports
    // a contact.
    b->transform()->SetPosition({0.5f, 0, 0});
    b->AddComponent<BoxCollider>();
    GameObject* doomed = GameObject::Create("doomed");
    // The false leaves this recorder's Update and LateUpdate entries out of the log; its other
    // callbacks are still noted.
    AddRecorder(doomed, "doomed", false);
    probe->StartRoutine(NoteEveryFrame(probe));
    // Even with a delay of zero the call is not made here but in the frame, after the routines.
    probe->Invoke("Later", 0.0f, [probe] { probe->Note("invoke"); });
    // Destroy only marks the object. It still gets its Start in the coming frame and goes after
    // the dispatcher's work but before endOfFrame.
    engine::Destroy(doomed);
    MainThreadDispatcher::Instance().Enqueue([this] { log.push_back("dispatcher"); });
    e.afterInput.Add(&log, [this] { log.push_back("afterInput"); });
    e.endOfFrame.Add(&log, [this] { log.push_back("endOfFrame"); });
    // Drops the Awake and OnEnable entries from the setup, so that the comparison covers the frame
    // alone.
    Take();

    Step();
    EXPECT_EQ(Take(), (CallLog{"afterInput", "a.Start", "doomed.Start", "a.OnCollisionEnter", "a.Update",
                               "a.routine", "a.invoke", "a.LateUpdate", "dispatcher", "doomed.OnDisable",
                               "doomed.OnDestroy", "endOfFrame"}));
}

// A behaviour must not see Update before its Start. One that appears after this frame's Start step
// therefore waits for the next frame, even when its turn in the running Update is still to come.
TEST_F(LifecycleTest, BehaviourThatComesAliveDuringUpdateStartsNextFrame) {
    struct Case {
        const char* name;
        bool builtDisabled;
        std::function<void(GameObject* late)> during;  // runs in the first frame's Update
    };
    const std::vector<Case> cases = {
        {"added", false, [this](GameObject* late) { AddRecorder(late, "late"); }},
        {"enabled", true, [](GameObject* late) { late->GetComponent<Recorder>()->SetEnabled(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The trigger comes first, so that the late one's turn in this frame's Update is still ahead.
        Recorder* trigger = AddRecorder(GameObject::Create("trigger"), "trigger", false);
        GameObject* late = GameObject::Create("late");
        if (c.builtDisabled) {
            // Awake is held back until the scope closes, so the recorder is already disabled by
            // then and gets no OnEnable. Without the scope it would be enabled inside AddRecorder.
            ConstructionScope scope;
            AddRecorder(late, "late")->SetEnabled(false);
        }
        bool done = false;
        trigger->onUpdate = [&] {
            // std::exchange returns the old flag and sets it, so the change happens in the first
            // frame only. A second run would add another recorder in the "added" case.
            if (!std::exchange(done, true))
                c.during(late);
        };
        Step();
        const CallLog first = Take();
        EXPECT_EQ(std::count(first.begin(), first.end(), "late.Update"), 0) << "no Update before its Start";
        Step();
        EXPECT_EQ(Take(), (CallLog{"late.Start", "late.Update", "late.LateUpdate"}));
        engine::Destroy(late);
        engine::Destroy(trigger->gameObject());
        // Destroyed objects leave at the end of a frame, so one has to run before their last
        // entries can be dropped.
        Step();
        Take();
    }
}

// Unlike the test above, these behaviours have already had their Start, so a regained step can
// count in the same frame. It does if the behaviour's place in creation order still lies ahead:
// enabled from mid's Update, late is updated at once, while early has missed Update but still gets
// LateUpdate.
TEST_F(LifecycleTest, StepsGainedOrLostDuringUpdateKeepCreationOrder) {
    struct Case {
        const char* name;
        std::function<void(Recorder* early, Recorder* late)> before;  // the frame before
        std::function<void(Recorder* early, Recorder* late)> during;  // in mid's Update
        // The log of the frame in which the change is made; next is the log of the one after, when
        // the new state has to hold for the whole frame.
        CallLog frame;
        CallLog next;
    };
    const CallLog all{"early.Update",     "mid.Update",     "late.Update",
                      "early.LateUpdate", "mid.LateUpdate", "late.LateUpdate"};
    const std::vector<Case> cases = {
        {"earlier one enabled",
         [](Recorder* early, Recorder*) { early->SetEnabled(false); },
         [](Recorder* early, Recorder*) { early->SetEnabled(true); },
         {"mid.Update", "early.OnEnable", "late.Update", "early.LateUpdate", "mid.LateUpdate",
          "late.LateUpdate"},
         all},
        {"later one enabled",
         [](Recorder*, Recorder* late) { late->SetEnabled(false); },
         [](Recorder*, Recorder* late) { late->SetEnabled(true); },
         {"early.Update", "mid.Update", "late.OnEnable", "late.Update", "early.LateUpdate", "mid.LateUpdate",
          "late.LateUpdate"},
         all},
        {"earlier one's update turned on",
         [](Recorder* early, Recorder*) { early->SetUpdating(false); },
         [](Recorder* early, Recorder*) { early->SetUpdating(true); },
         {"mid.Update", "late.Update", "early.LateUpdate", "mid.LateUpdate", "late.LateUpdate"},
         all},
        {"later one's update turned on", [](Recorder*, Recorder* late) { late->SetUpdating(false); },
         [](Recorder*, Recorder* late) { late->SetUpdating(true); }, all, all},
        {"later one disabled",
         [](Recorder*, Recorder*) {},
         [](Recorder*, Recorder* late) { late->SetEnabled(false); },
         {"early.Update", "mid.Update", "late.OnDisable", "early.LateUpdate", "mid.LateUpdate"},
         {"early.Update", "mid.Update", "early.LateUpdate", "mid.LateUpdate"}},
        {"later one's update turned off",
         [](Recorder*, Recorder*) {},
         [](Recorder*, Recorder* late) { late->SetUpdating(false); },
         {"early.Update", "mid.Update", "early.LateUpdate", "mid.LateUpdate"},
         {"early.Update", "mid.Update", "early.LateUpdate", "mid.LateUpdate"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder* early = AddRecorder(GameObject::Create("early"), "early");
        Recorder* mid = AddRecorder(GameObject::Create("mid"), "mid");
        Recorder* late = AddRecorder(GameObject::Create("late"), "late");
        // Gets Start out of the way for all three; otherwise it would appear in the compared
        // frames and delay the first Update.
        Step();
        c.before(early, late);
        // A full frame with the starting state, so the engine has settled on it before mid changes
        // it.
        Step();
        bool done = false;
        mid->onUpdate = [&] {
            if (!std::exchange(done, true))
                c.during(early, late);
        };
        // Drops everything logged while setting up, including an OnDisable from before.
        Take();
        Step();
        EXPECT_EQ(Take(), c.frame);
        Step();
        EXPECT_EQ(Take(), c.next);
        for (Recorder* r : {early, mid, late})
            engine::Destroy(r->gameObject());
        Step();
        Take();
    }
}

// A behaviour that loses its step after its turn stays in the step lists until a pass meets it idle: it
// must run once and in its place when it gains the step back before that, and leave no trace when destroyed.
TEST_F(LifecycleTest, StepLostAfterItsTurnComesBackInPlace) {
    struct Case {
        const char* name;
        // Takes the step away while mid is updating; regain is its exact opposite and is called
        // between frames.
        std::function<void(Recorder*)> lose;
        std::function<void(Recorder*)> regain;
    };
    const std::vector<Case> cases = {
        {"disabled", [](Recorder* r) { r->SetEnabled(false); }, [](Recorder* r) { r->SetEnabled(true); }},
        {"update turned off", [](Recorder* r) { r->SetUpdating(false); },
         [](Recorder* r) { r->SetUpdating(true); }},
        {"deactivated", [](Recorder* r) { r->gameObject()->SetActive(false); },
         [](Recorder* r) { r->gameObject()->SetActive(true); }},
    };
    const CallLog all{"early.Update",     "mid.Update",     "late.Update",
                      "early.LateUpdate", "mid.LateUpdate", "late.LateUpdate"};
    const CallLog withoutEarly{"mid.Update", "late.Update", "mid.LateUpdate", "late.LateUpdate"};
    // Repeats the log of one frame, for comparison with two frames in a row.
    const auto twice = [](const CallLog& steps) {
        CallLog two = steps;
        two.insert(two.end(), steps.begin(), steps.end());
        return two;
    };
    // Keeps the entries that end in "Update", which includes LateUpdate. Disabling and
    // deactivating also log OnDisable and OnEnable while SetUpdating does not, so the filter lets
    // all cases share one expectation.
    const auto frames = [](const CallLog& log) {
        CallLog steps;
        std::copy_if(log.begin(), log.end(), std::back_inserter(steps),
                     [](const std::string& call) { return call.ends_with("Update"); });
        return steps;
    };
    for (const Case& c : cases) {
        for (const bool destroy : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (destroy ? ", then destroyed" : ", then back"));
            Recorder* early = AddRecorder(GameObject::Create("early"), "early");
            Recorder* mid = AddRecorder(GameObject::Create("mid"), "mid");
            Recorder* late = AddRecorder(GameObject::Create("late"), "late");
            Step();
            bool done = false;
            // early comes before mid, so it has already had its Update when it loses the step. The
            // frame therefore shows early.Update but no early.LateUpdate.
            mid->onUpdate = [&] {
                if (!std::exchange(done, true))
                    c.lose(early);
            };
            Take();
            Step();
            EXPECT_EQ(frames(Take()), (CallLog{"early.Update", "mid.Update", "late.Update", "mid.LateUpdate",
                                               "late.LateUpdate"}));
            // No Update pass has run since the loss, so early is still listed when it is destroyed
            // or gets its step back.
            if (destroy)
                engine::Destroy(early->gameObject());
            else
                c.regain(early);
            // Two frames, because an entry left behind or listed twice might show up only on a
            // later pass.
            Step(2);
            EXPECT_EQ(frames(Take()), twice(destroy ? withoutEarly : all));
            // A destroyed early was freed at the end of the first of those two frames, so its
            // pointer must not be used again.
            for (Recorder* r : {early, mid, late})
                if (!destroy || r != early)
                    engine::Destroy(r->gameObject());
            Step();
            Take();
        }
    }
}

TEST_F(LifecycleTest, DisabledBehaviourIsAwokenButNotEnabledOrStarted) {
    Recorder* r = nullptr;
    {
        ConstructionScope scope;
        r = AddRecorder(GameObject::Create("a"), "a");
        r->SetEnabled(false);
    }
    EXPECT_EQ(Take(), (CallLog{"a.Awake"}));
    // Two frames pass without Start: it is tied to being enabled, not to having been awoken.
    Step(2);
    EXPECT_EQ(Take(), CallLog{});

    // OnEnable comes straight from SetEnabled, whereas Start still waits for the next frame.
    r->SetEnabled(true);
    EXPECT_EQ(Take(), (CallLog{"a.OnEnable"}));
    Step();
    EXPECT_EQ(Take(), (CallLog{"a.Start", "a.Update", "a.LateUpdate"}));
}

TEST_F(LifecycleTest, ConstructionScopeDefersAwakeUntilTheOutermostScopeCloses) {
    {
        ConstructionScope outer;
        GameObject* root = GameObject::Create("root");
        // The value is assigned after AddComponent returns. Because the scope holds Awake back,
        // Awake logs 7 and not 0.
        root->AddComponent<FieldReader>(log)->value = 7;
        {
            ConstructionScope inner;
            AddRecorder(GameObject::Create("child", root->transform()), "child");
        }
        EXPECT_EQ(log, CallLog{}) << "the inner scope closing must not wake anything";
    }
    // Everything wakes when the outer scope closes, in creation order, and child gets OnEnable
    // directly after its own Awake. FieldReader logs only its Awake.
    EXPECT_EQ(Take(), (CallLog{"reader.Awake 7", "child.Awake", "child.OnEnable"}));
}

TEST_F(LifecycleTest, ObjectDeactivatedInsideTheScopeIsAwokenWhenFirstActivated) {
    GameObject* go = nullptr;
    {
        ConstructionScope scope;
        go = GameObject::Create("a");
        AddRecorder(go, "a");
        // The object is inactive when the scope closes, so its Awake is not run then but kept for
        // the first activation.
        go->SetActive(false);
    }
    Step();
    EXPECT_EQ(Take(), CallLog{});

    go->SetActive(true);
    EXPECT_EQ(Take(), (CallLog{"a.Awake", "a.OnEnable"}));
}

TEST_F(LifecycleTest, ObjectCreatedInactiveIsAwokenWhenFirstActivated) {
    GameObject* parent = GameObject::Create("parent");
    parent->SetActive(false);
    // The child itself was never switched off. It counts as inactive because of its parent, and
    // switching the parent on is enough to wake it.
    GameObject* child = GameObject::Create("child", parent->transform());
    AddRecorder(child, "child");
    Step();
    EXPECT_EQ(Take(), CallLog{});
    EXPECT_FALSE(child->activeInHierarchy());

    parent->SetActive(true);
    EXPECT_EQ(Take(), (CallLog{"child.Awake", "child.OnEnable"}));
    Step();
    EXPECT_EQ(Take(), (CallLog{"child.Start", "child.Update", "child.LateUpdate"}));
}

TEST_F(LifecycleTest, ActivationChangesReachEveryBehaviourBelow) {
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child", parent->transform());
    GameObject* other = GameObject::Create("other");
    other->SetActive(false);
    // Without Update entries in the log, the Step after each change adds nothing and only the
    // activation callbacks remain.
    AddRecorder(parent, "p", false);
    AddRecorder(child, "c", false);
    Step();
    Take();

    struct Change {
        std::function<void()> apply;
        CallLog expected;
    };
    // The changes build on each other, so their order matters. Once the child is switched off by
    // itself, turning the parent off and on reaches only p. Moving the child under the inactive
    // other disables it, and activating other enables it again. Repeating a state that already
    // holds logs nothing.
    const std::vector<Change> changes = {
        {[&] { parent->SetActive(false); }, {"p.OnDisable", "c.OnDisable"}},
        {[&] { parent->SetActive(false); }, {}},
        {[&] { parent->SetActive(true); }, {"p.OnEnable", "c.OnEnable"}},
        {[&] { child->SetActive(false); }, {"c.OnDisable"}},
        {[&] { parent->SetActive(false); }, {"p.OnDisable"}},
        {[&] { parent->SetActive(true); }, {"p.OnEnable"}},
        {[&] { child->SetActive(true); }, {"c.OnEnable"}},
        {[&] { child->transform()->SetParent(other->transform()); }, {"c.OnDisable"}},
        {[&] { other->SetActive(true); }, {"c.OnEnable"}},
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        changes[i].apply();
        Step();
        EXPECT_EQ(Take(), changes[i].expected) << "change " << i;
    }
}

TEST_F(LifecycleTest, ReactivationEnablesAgainWithoutAwakeOrStart) {
    GameObject* go = GameObject::Create("a");
    AddRecorder(go, "a");
    Step();
    Take();
    go->SetActive(false);
    // A frame spent inactive adds no entries, so the single Update and LateUpdate below come from
    // the frame after reactivation.
    Step();
    go->SetActive(true);
    Step();
    EXPECT_EQ(Take(), (CallLog{"a.OnDisable", "a.OnEnable", "a.Update", "a.LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyWaitsForTheEndOfTheFrameAndTakesTheChildren) {
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child", parent->transform());
    Recorder* p = AddRecorder(parent, "p");
    AddRecorder(child, "c");
    Step();
    Take();
    // A Ref turns false once its object is gone, which lets the test ask about objects whose raw
    // pointers may no longer be used.
    Ref<GameObject> parentRef(parent), childRef(child);
    Ref<Recorder> recorderRef(p);

    engine::Destroy(parent);
    EXPECT_TRUE(parentRef);
    EXPECT_TRUE(recorderRef);
    // Reads the log without emptying it: Destroy itself must not call anything yet.
    EXPECT_EQ(log, CallLog{});

    Step();
    const CallLog frame = Take();
    // Only the order within each object is checked, not whether parent or child goes first.
    for (const char* tag : {"p", "c"}) {
        const std::string t = tag;
        SCOPED_TRACE(t);
        const auto late = IndexOf(frame, t + ".LateUpdate");
        const auto disable = IndexOf(frame, t + ".OnDisable");
        const auto destroy = IndexOf(frame, t + ".OnDestroy");
        EXPECT_GE(late, 0) << "still updated in the frame it was destroyed";
        EXPECT_GT(disable, late);
        EXPECT_GT(destroy, disable);
    }
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(recorderRef);
    EXPECT_EQ(GameObject::Find("child"), nullptr);
    // One more frame shows that nothing of the destroyed tree is called again.
    Step();
    EXPECT_EQ(Take(), CallLog{});
}

TEST_F(LifecycleTest, DestroyTakesTheTreeAsItIsAtTheEndOfTheFrame) {
    struct Case {
        const char* name;
        // Runs after Destroy(doomed); returns the object whose fate is checked.
        std::function<GameObject*(GameObject* doomed, GameObject* child, GameObject* outsider)> meanwhile;
        // Whether the returned object is still alive after the frame.
        bool survives;
    };
    const std::vector<Case> cases = {
        {"child moved out lives on",
         [](GameObject*, GameObject* child, GameObject*) {
             child->transform()->SetParent(nullptr);
             return child;
         },
         true},
        {"child destroyed itself and moved out goes",
         [](GameObject*, GameObject* child, GameObject*) {
             engine::Destroy(child);
             child->transform()->SetParent(nullptr);
             return child;
         },
         false},
        {"object moved under it goes",
         [](GameObject* doomed, GameObject*, GameObject* outsider) {
             outsider->transform()->SetParent(doomed->transform());
             return outsider;
         },
         false},
        {"object created under it goes",
         [](GameObject* doomed, GameObject*, GameObject*) {
             return GameObject::Create("late", doomed->transform());
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* doomed = GameObject::Create("doomed");
        GameObject* child = GameObject::Create("child", doomed->transform());
        GameObject* outsider = GameObject::Create("outsider");
        Ref<GameObject> outsiderRef(outsider);
        engine::Destroy(doomed);
        GameObject* checked = c.meanwhile(doomed, child, outsider);
        // Added after the rearrangement, so a recorder can be put on an object that is already due
        // to go, and its OnDestroy still has to be logged.
        AddRecorder(checked, "checked", false);
        Ref<GameObject> ref(checked);
        // The mark follows the current parents: a child moved out of doomed loses it, and an
        // object moved or created under doomed gains it. An object passed to Destroy itself keeps
        // the mark wherever it moves.
        EXPECT_EQ(checked->isMarkedForDestroy(), !c.survives) << "known before the end of the frame";
        Step();
        EXPECT_EQ(static_cast<bool>(ref), c.survives);
        EXPECT_EQ(std::count(log.begin(), log.end(), "checked.OnDestroy"), c.survives ? 0 : 1);
        // checked may be read only while the Ref holds, since in the other cases the object has
        // been freed.
        if (ref) {
            EXPECT_FALSE(checked->isMarkedForDestroy());
            EXPECT_EQ(GameObject::Find(checked->name()), checked);
            engine::Destroy(checked);
        }
        // Goes through the Ref because outsider has already been freed in the case that moves it
        // under doomed.
        engine::Destroy(outsiderRef.get());
        Step();
        Take();
    }
}

// Rearranges the hierarchy and asks for more destroys from inside the destroy callbacks.
class Rearranger : public Behaviour {
  public:
    Transform* rescueTo = nullptr;
    GameObject* rescued = nullptr;
    GameObject* intruder = nullptr;
    GameObject* sibling = nullptr;
    // Runs while the tree is already being torn down. It moves one child out, which must then
    // survive, and pulls an unrelated object in, which must go with the rest.
    void OnDisable() override {
        rescued->transform()->SetParent(rescueTo);
        intruder->transform()->SetParent(transform());
    }
    // The sibling is going anyway as part of the same tree. Asking again for both its component
    // and its object must not bring a second set of callbacks.
    void OnDestroy() override {
        engine::Destroy(sibling->GetComponent<Recorder>());
        engine::Destroy(sibling);
    }
};

TEST_F(LifecycleTest, DestroyCallbacksMayRearrangeTheDyingTree) {
    GameObject* keep = GameObject::Create("keep");
    GameObject* doomed = GameObject::Create("doomed");
    auto* rearranger = doomed->AddComponent<Rearranger>();
    // rescueTo, rescued, intruder and sibling must all be set before the frame that destroys
    // doomed, because the callbacks use them without a null check.
    rearranger->rescueTo = keep->transform();
    rearranger->rescued = GameObject::Create("rescued", doomed->transform());
    rearranger->sibling = GameObject::Create("sibling", doomed->transform());
    AddRecorder(rearranger->sibling, "sibling", false);
    rearranger->intruder = GameObject::Create("intruder");
    Ref<GameObject> rescued(rearranger->rescued), sibling(rearranger->sibling),
        intruder(rearranger->intruder);
    Step();
    Take();

    engine::Destroy(doomed);
    Step();
    EXPECT_FALSE(sibling);
    EXPECT_FALSE(intruder);
    ASSERT_TRUE(rescued);
    // Has to hold before GetChild(0) is asked for. Together with the next two checks it shows that
    // the link is right from both the parent's and the child's side.
    ASSERT_EQ(keep->transform()->childCount(), 1);
    EXPECT_EQ(keep->transform()->GetChild(0), rescued->transform());
    EXPECT_EQ(rescued->transform()->parent(), keep->transform());
    // One OnDisable and one OnDestroy, despite the two extra requests for the sibling.
    EXPECT_EQ(Take(), (CallLog{"sibling.OnDisable", "sibling.OnDestroy"}));
    // A further frame gives any request left over from the callbacks the chance to be acted on.
    Step();
}

TEST_F(LifecycleTest, DestroyingAChildLeavesTheParent) {
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child", parent->transform());
    AddRecorder(parent, "p", false);
    Step();
    Take();
    engine::Destroy(child);
    Step();
    EXPECT_EQ(parent->transform()->childCount(), 0);
    // The parent's recorder hears nothing about the loss of a child.
    EXPECT_EQ(Take(), CallLog{});
    EXPECT_EQ(GameObject::Find("parent"), parent);
}

TEST_F(LifecycleTest, DestroyingAComponentKeepsItsObject) {
    GameObject* go = GameObject::Create("a");
    Recorder* r = AddRecorder(go, "a", false);
    Step();
    Take();
    // Destroying a component is put off to the end of the frame just like an object, hence the
    // Step before the checks.
    engine::Destroy(r);
    Step();
    EXPECT_EQ(Take(), (CallLog{"a.OnDisable", "a.OnDestroy"}));
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(GameObject::Find("a"), go);
}

TEST_F(LifecycleTest, DestroyCallbacksMatchWhatTheBehaviourWentThrough) {
    struct Case {
        const char* name;
        std::function<void(GameObject*, Recorder*)> before;
        CallLog expected;
    };
    // OnDisable pairs with an earlier OnEnable. A behaviour that is already disabled or inactive
    // had its OnDisable then, so destruction adds only OnDestroy.
    const std::vector<Case> cases = {
        {"active and enabled", [](GameObject*, Recorder*) {}, {"a.OnDisable", "a.OnDestroy"}},
        {"behaviour disabled", [](GameObject*, Recorder* r) { r->SetEnabled(false); }, {"a.OnDestroy"}},
        {"object deactivated", [](GameObject* go, Recorder*) { go->SetActive(false); }, {"a.OnDestroy"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* go = GameObject::Create("a");
        Recorder* r = AddRecorder(go, "a", false);
        Step();
        c.before(go, r);
        // Drops the OnDisable that before may have caused, so that only the callbacks of the
        // destruction are compared.
        Take();
        engine::Destroy(go);
        Step();
        EXPECT_EQ(Take(), c.expected);
    }

    // Never active: never awoken, so nothing to undo.
    GameObject* go = GameObject::Create("never");
    // Switched off before the recorder is added, so the recorder is not awoken and its destruction
    // logs neither OnDisable nor OnDestroy.
    go->SetActive(false);
    AddRecorder(go, "never", false);
    engine::Destroy(go);
    Step();
    EXPECT_EQ(Take(), CallLog{});
}

}  // namespace
}  // namespace engine
