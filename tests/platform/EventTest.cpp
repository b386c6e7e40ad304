/*
 * Checks Event by having handlers write to a log and comparing that log after each raise. A
 * handler is subscribed under an owner pointer, either as a method of that owner or as a free
 * callable, and the same pointer is what removal goes by. The first tests settle order and removal
 * between raises. The later ones change the handler list from inside a running handler, then raise
 * again to show what the change left behind.
 */
#include "platform/core/Event.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace engine {
namespace {

using CallLog = std::vector<std::string>;

struct Listener {
    CallLog* log;
    std::string tag;
    void OnHit(int v) { log->push_back(tag + ".OnHit " + std::to_string(v)); }
    void OnMiss(int v) { log->push_back(tag + ".OnMiss " + std::to_string(v)); }
};

TEST(EventTest, HandlersRunInSubscriptionOrder) {
    CallLog log;
    Listener a{&log, "a"}, b{&log, "b"};
    Event<int> hit;
    hit.Add(&b, &Listener::OnHit);
    // The two handlers of a are kept apart by another subscriber, so the expected log shows that
    // handlers are not grouped by owner.
    hit.Add(&a, &Listener::OnMiss);
    hit.Add(&log, [&log](int v) { log.push_back("free " + std::to_string(v)); });
    hit.Add(&a, &Listener::OnHit);
    hit.Invoke(3);
    EXPECT_EQ(log, (CallLog{"b.OnHit 3", "a.OnMiss 3", "free 3", "a.OnHit 3"}));
}

TEST(EventTest, RemoveTakesOnlyTheMatchingObjectAndMethod) {
    CallLog log;
    Listener a{&log, "a"}, b{&log, "b"};
    Event<int> hit;
    hit.Add(&a, &Listener::OnHit);
    hit.Add(&a, &Listener::OnMiss);
    hit.Add(&b, &Listener::OnHit);
    // This callable is filed under a but is not one of its methods: removing OnHit leaves it in
    // place, while RemoveAll takes it together with OnMiss.
    hit.Add(&a, [&log](int) { log.push_back("a.free"); });

    hit.Remove(&a, &Listener::OnHit);
    hit.Invoke(1);
    EXPECT_EQ(log, (CallLog{"a.OnMiss 1", "b.OnHit 1", "a.free"}));

    log.clear();
    hit.RemoveAll(&a);
    hit.Invoke(2);
    EXPECT_EQ(log, (CallLog{"b.OnHit 2"}));
    EXPECT_EQ(hit.Count(), 1u);

    hit.Remove(&a, &Listener::OnHit);  // no longer subscribed: nothing happens
    EXPECT_EQ(hit.Count(), 1u);
}

TEST(EventTest, ChangesDuringARaiseAreSafe) {
    // Subscribers are "first", "second", "third" in that order; `during` runs inside "second".
    struct Case {
        const char* name;
        std::function<void(Event<>&, Listener&, Listener&, Listener&)> during;
        CallLog firstRaise;
        CallLog secondRaise;
    };
    using L = Listener;
    // A handler removed before its turn is skipped in the same raise, so "third" is missing from
    // the first log of the second and fourth cases. Removing one that has already run, or the
    // running one, shows only in the second raise.
    const std::vector<Case> cases = {
        {"removes itself",
         [](Event<>& ev, L&, L& s, L&) { ev.RemoveAll(&s); },
         {"first", "second", "third"},
         {"first", "third"}},
        {"removes a later one",
         [](Event<>& ev, L&, L&, L& t) { ev.RemoveAll(&t); },
         {"first", "second"},
         {"first", "second"}},
        {"removes an earlier one",
         [](Event<>& ev, L& f, L&, L&) { ev.RemoveAll(&f); },
         {"first", "second", "third"},
         {"second", "third"}},
        {"clears all", [](Event<>& ev, L&, L&, L&) { ev.Clear(); }, {"first", "second"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CallLog log;
        Listener first{&log, "first"}, second{&log, "second"}, third{&log, "third"};
        Event<> ev;
        bool changed = false;
        ev.Add(&first, [&] { log.push_back("first"); });
        ev.Add(&second, [&] {
            log.push_back("second");
            // exchange returns the old flag, so the change is made in the first raise only and the
            // second raise runs on the list it left.
            if (!std::exchange(changed, true))
                c.during(ev, first, second, third);
        });
        ev.Add(&third, [&] { log.push_back("third"); });
        ev.Invoke();
        EXPECT_EQ(log, c.firstRaise);
        log.clear();
        ev.Invoke();
        EXPECT_EQ(log, c.secondRaise);
    }
}

TEST(EventTest, MethodHandlerCanRemoveItselfDuringARaise) {
    struct SelfRemover {
        Event<int>* ev;
        int calls = 0;
        void OnHit(int) {
            ++calls;
            // The handler drops its own subscription while it is running, so the second raise no
            // longer reaches it and calls stays at 1.
            ev->Remove(this, &SelfRemover::OnHit);
        }
    };
    CallLog log;
    Listener after{&log, "after"};
    Event<int> hit;
    SelfRemover remover{&hit};
    hit.Add(&remover, &SelfRemover::OnHit);
    hit.Add(&after, &Listener::OnHit);
    hit.Invoke(1);
    hit.Invoke(2);
    EXPECT_EQ(remover.calls, 1);
    EXPECT_EQ(log, (CallLog{"after.OnHit 1", "after.OnHit 2"}));
}

TEST(EventTest, HandlerAddedDuringARaiseRunsFromTheNextRaise) {
    CallLog log;
    Listener late{&log, "late"};
    Event<int> hit;
    // The value is never read; the address serves as the owner of the free callable.
    int owner = 0;
    hit.Add(&owner, [&](int v) {
        log.push_back("adder " + std::to_string(v));
        // Enough additions to move the handler list while it is being walked.
        if (v == 1)
            for (int i = 0; i < 20; ++i)
                hit.Add(&late, &Listener::OnHit);
    });
    hit.Invoke(1);
    EXPECT_EQ(log, CallLog{"adder 1"});
    log.clear();
    hit.Invoke(2);
    // One adder and the 20 handlers added in the first raise make 21. The check for v == 1 keeps
    // the second raise from adding more.
    ASSERT_EQ(log.size(), 21u);
    EXPECT_EQ(log[0], "adder 2");
    EXPECT_EQ(log[20], "late.OnHit 2");
}

}  // namespace
}  // namespace engine
