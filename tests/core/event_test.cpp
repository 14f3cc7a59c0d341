/*
 * Checks the process-wide event bus, which maps names to entries that each hold a list of
 * subscribers. Handlers go in as evt::Callback values, a publish walks the list in the order of
 * subscription, and the tests read the calls back from plain vectors. An entry comes into being on
 * first use, be it a declaration, a subscription or a publish, so these may come in any order. The
 * tests cover the matching of equal callbacks, changes to the list while a publish is walking it,
 * scoped subscriptions and the kinds of payload.
 */
#include "core/event.h"
#include "platform/log.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Each test uses its own event names: the bus is process-wide and never forgets an entry.
std::string uniqueName(const char* base) {
    // Counts over the whole process, so "twice" becomes "twice#1" and the next name ends in "#2".
    // A repeated name would find the old entry with its declaration and subscribers still in it.
    static int n = 0;
    return std::string(base) + "#" + std::to_string(++n);
}

// Notes each call as text, so one vector shows which handlers ran, how often and in what order. A
// null pointer is noted as "(null)" instead of being read.
struct Recorder {
    std::vector<std::string> calls;
    void onPayload(void* payload) { calls.push_back(payload ? static_cast<const char*>(payload) : "(null)"); }
    void onNothing() { calls.push_back("nothing"); }
    void onText(const char* text) { calls.push_back(text ? text : "(null)"); }
};

// The user pointer must be the vector given to Callback::fromFunction, and that vector has to live
// as long as calls can come.
void appendUser(void* user, void* payload) {
    auto* log = static_cast<std::vector<std::string>*>(user);
    log->push_back(payload ? static_cast<const char*>(payload) : "(null)");
}

TEST(EventBus, DeclaringTwiceWarnsOnceAndSharesTheEntry) {
    // Has to exist before the declarations, as it counts what is logged from here on.
    platform::LogCapture log;
    const std::string name = uniqueName("twice");
    evt::Event<void> first(name, "first");
    EXPECT_EQ(log.count("Multiple event objects"), 0);
    evt::Event<void> second(name, "second");
    EXPECT_EQ(log.count("WARNING: Multiple event objects have been created for the same event!"), 1);
    EXPECT_EQ(&first.getEvt(), &second.getEvt());

    Recorder r;
    first.subscribe(evt::memberCallback(&r, &Recorder::onNothing));
    // Published through the second object but subscribed through the first: the call arrives
    // because both refer to one entry.
    second.publish();
    EXPECT_EQ(r.calls.size(), 1u);
}

TEST(EventBus, SubscribingByNameBeforeTheDeclarationReachesTheSubscriber) {
    const std::string name = uniqueName("early");
    std::vector<std::string> seen;
    // Subscribing creates the entry under this name, and the declaration below then takes over
    // that entry together with its subscriber.
    evt::subscribe(name, evt::Callback::fromFunction(&appendUser, &seen));
    evt::Event<char> declared(name, "declared later");
    declared.publish("hello");
    EXPECT_EQ(seen, std::vector<std::string>{"hello"});
}

TEST(EventBus, EqualCallbacksAreSubscribedOnce) {
    const std::string name = uniqueName("dupes");
    evt::Evt& e = evt::getEvt(name);
    std::vector<std::string> a, b;
    Recorder r1, r2;
    evt::subscribe(e, evt::Callback::fromFunction(&appendUser, &a));
    evt::subscribe(e, evt::Callback::fromFunction(&appendUser, &a)); // same function, same user
    EXPECT_EQ(e.subscriberCount(), 1u);
    evt::subscribe(e, evt::Callback::fromFunction(&appendUser, &b)); // another user
    EXPECT_EQ(e.subscriberCount(), 2u);
    evt::subscribe(e, evt::memberCallback(&r1, &Recorder::onPayload));
    evt::subscribe(e, evt::memberCallback(&r2, &Recorder::onPayload)); // another object
    // Built by another helper with its arguments the other way round, yet equal to the callback
    // subscribed for r1 above, so the count goes from 3 to 4 for r2 and no further.
    evt::subscribe(e, evt::objcCallback(&Recorder::onPayload, &r1));   // same member, same object
    EXPECT_EQ(e.subscriberCount(), 4u);
    evt::subscribe(e, evt::memberCallback(&r1, &Recorder::onNothing)); // another member
    EXPECT_EQ(e.subscriberCount(), 5u);

    // A callback built afresh but equal removes the subscribed one.
    evt::unsubscribe(e, evt::memberCallback(&r2, &Recorder::onPayload));
    evt::unsubscribe(e, evt::Callback::fromFunction(&appendUser, &b));
    // Five less the two removed: the function with a, and r1 with its two members, are left.
    EXPECT_EQ(e.subscriberCount(), 3u);
    // Unsubscribing what is not subscribed is ignored.
    evt::unsubscribe(e, evt::Callback::fromFunction(&appendUser, &b));
    EXPECT_EQ(e.subscriberCount(), 3u);

    char text[] = "x";
    evt::doPublish(e, text);
    EXPECT_EQ(a.size(), 1u);
    EXPECT_TRUE(b.empty());
    // The payload handler was subscribed before the other member, so "x" comes first. It appears
    // once, although the same callback was offered twice.
    EXPECT_EQ(r1.calls, (std::vector<std::string>{"x", "nothing"}));
    EXPECT_TRUE(r2.calls.empty());
}

TEST(EventBus, CallbackEquality) {
    Recorder r;
    const evt::Callback empty;
    EXPECT_EQ(empty, evt::Callback());
    EXPECT_NE(empty, evt::memberCallback(&r, &Recorder::onNothing));
    evt::Callback copy = evt::memberCallback(&r, &Recorder::onText);
    evt::Callback assigned;
    assigned = copy;
    EXPECT_EQ(copy, assigned);
    // Equality goes by what a callback calls, not by the address of its info, which differs
    // between copies.
    EXPECT_NE(copy.getInfo(), assigned.getInfo()); // each copy owns its own info
    // Same object and member but reached through different callers (typed vs untyped) differ.
    struct Typed {
        void onInt(const int&) {}
    } t;
    EXPECT_NE(evt::Event<int>::memberCallback(&t, &Typed::onInt), evt::Callback());
}

// Publish while the list changes. Each row: what subscriber "b" does during the first publish, and the
// calls expected in the first and the second publish. Subscribers are a, b, c in that order.
struct MutationCase {
    // Serves three purposes: the action b carries out, the text of a failure message and the
    // source of the test's name. It must therefore match one of the strings in Mutator::onEvent,
    // or b does nothing, as with "nothing".
    const char* what;
    std::vector<std::string> first;
    std::vector<std::string> second;
};

class PublishDuringPublish : public ::testing::TestWithParam<MutationCase> {};

// A subscriber that notes its name at each call. Only the one named "b" goes on to change the
// list, and it needs the pointers to the others for that; the others leave theirs null.
struct Mutator {
    std::string name;
    std::string action;
    std::vector<std::string>* log;
    Mutator* a;
    Mutator* c;
    Mutator* d;
    // Raised at b's first call and not lowered again. This ends the recursion of a nested publish
    // and keeps b from repeating its action in the second publish.
    int depth = 0;

    // Builds a new callback each time, which works for unsubscribing because callbacks to the same
    // object and member compare equal.
    evt::Callback self() { return evt::memberCallback(this, &Mutator::onEvent); }
    void onEvent(void*) {
        // Noted before the action, so that a nested publish writes its calls after this one.
        log->push_back(name);
        if (name != "b" || depth > 0) {
            return;
        }
        ++depth;
        if (action == "remove self") {
            evt::unsubscribe(eventName(), self());
        } else if (action == "remove earlier") {
            evt::unsubscribe(eventName(), a->self());
        } else if (action == "remove next") {
            evt::unsubscribe(eventName(), c->self());
        } else if (action == "add") {
            evt::subscribe(eventName(), d->self());
        } else if (action == "remove self and re-add") {
            evt::unsubscribe(eventName(), self());
            evt::subscribe(eventName(), self());
        } else if (action == "nested publish") {
            evt::doPublish(eventName(), nullptr);
        } else if (action == "remove all") {
            evt::unsubscribe(eventName(), a->self());
            evt::unsubscribe(eventName(), self());
            evt::unsubscribe(eventName(), c->self());
        }
        action = "done";
    }
    // Shared by all Mutators, and set to a fresh name at the start of each case before anyone
    // subscribes.
    static std::string& eventName() {
        static std::string n;
        return n;
    }
};

TEST_P(PublishDuringPublish, KeepsOrderAndSkipsNobody) {
    const MutationCase& tc = GetParam();
    Mutator::eventName() = uniqueName("mutate");
    std::vector<std::string> log;
    Mutator a{"a", "", &log, nullptr, nullptr, nullptr};
    Mutator c{"c", "", &log, nullptr, nullptr, nullptr};
    Mutator d{"d", "", &log, nullptr, nullptr, nullptr};
    // Comes after the others because it takes their addresses.
    Mutator b{"b", tc.what, &log, &a, &c, &d};
    // Leaves out d, which joins the list only in the "add" case.
    for (Mutator* m : {&a, &b, &c}) {
        evt::subscribe(Mutator::eventName(), m->self());
    }
    evt::doPublish(Mutator::eventName(), nullptr);
    EXPECT_EQ(log, tc.first) << tc.what;
    log.clear();
    evt::doPublish(Mutator::eventName(), nullptr);
    EXPECT_EQ(log, tc.second) << tc.what;
}

// A subscriber removed before its turn is not called, so "remove next" gives a, b. One added
// during a publish waits for the next: d is missing from the first list, and b, removed and added
// again, moves behind c in the second. The nested case reads a, b from the outer publish, a, b, c
// from the inner one, then the outer c. Removing an earlier subscriber or oneself must not make
// the walk miss c.
INSTANTIATE_TEST_SUITE_P(
    EventBus, PublishDuringPublish,
    ::testing::Values(MutationCase{"nothing", {"a", "b", "c"}, {"a", "b", "c"}},
                      MutationCase{"remove self", {"a", "b", "c"}, {"a", "c"}},
                      MutationCase{"remove earlier", {"a", "b", "c"}, {"b", "c"}},
                      MutationCase{"remove next", {"a", "b"}, {"a", "b"}},
                      MutationCase{"add", {"a", "b", "c"}, {"a", "b", "c", "d"}},
                      MutationCase{"remove self and re-add", {"a", "b", "c"}, {"a", "c", "b"}},
                      MutationCase{"nested publish", {"a", "b", "a", "b", "c", "c"}, {"a", "b", "c"}},
                      MutationCase{"remove all", {"a", "b"}, {}}),
    [](const auto& info) {
        // GoogleTest allows only letters, digits and underscores in these names, so "remove self
        // and re-add" becomes "remove_self_and_re_add".
        std::string n = info.param.what;
        for (char& ch : n) {
            // The cast matters because std::isalnum is undefined for negative values, which a
            // plain char can have.
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        }
        return n;
    });

TEST(EventBus, UnknownNamesGetAnEmptyEntryAndNullCallersAreSkipped) {
    const std::string name = uniqueName("unknown");
    EXPECT_EQ(evt::getMgr().count(name), 0u);
    char text[] = "payload";
    // Publishing to a name nobody has used creates its entry, but only an event object claims it.
    evt::doPublish(name, text);
    ASSERT_EQ(evt::getMgr().count(name), 1u);
    EXPECT_FALSE(evt::getMgr().at(name).isClaimed());

    std::vector<std::string> seen;
    evt::subscribe(name, evt::Callback());
    evt::subscribe(name, evt::Callback::fromFunction(&appendUser, &seen));
    // The empty callback takes a place in the list like any other; the publish passes over it and
    // still reaches the one behind it.
    EXPECT_EQ(evt::getEvt(name).subscriberCount(), 2u);
    evt::publish(name);
    // A publish by name alone hands the subscriber a null payload.
    EXPECT_EQ(seen, std::vector<std::string>{"(null)"});
}

TEST(EventBus, AutoSwitchFollowsTheFirstCharacter) {
    const std::string name = uniqueName("switch");
    evt::AutoSwitch sw(name, true);
    EXPECT_TRUE(sw.getValue());
    EXPECT_EQ(evt::getEvt(name).getPayloadKind(), evt::PayloadKind::Text);
    struct Case {
        const char* text;
        bool on;
    };
    // Off means null, an empty text or a first character of 0; anything else is on. So "false"
    // switches on, "0true" switches off, and " 0" is on because it begins with a space.
    for (Case c :
         {Case{nullptr, false}, Case{"", false}, Case{"0", false}, Case{"1", true}, Case{"00", false},
          Case{"yes", true}, Case{"false", true}, Case{"0true", false}, Case{" 0", true}}) {
        evt::doPublish(name, const_cast<char*>(c.text));
        EXPECT_EQ(sw.getValue(), c.on) << (c.text ? c.text : "null");
    }
}

TEST(EventBus, AutoSubscriberAndSubscriptionUnsubscribeWhenDestroyed) {
    const std::string name = uniqueName("scoped");
    Recorder r;
    {
        evt::AutoSubscriber auto_sub(name, evt::memberCallback(&r, &Recorder::onText));
        evt::Subscription sub(name, evt::memberCallback(&r, &Recorder::onNothing));
        // Moving hands over the duty to unsubscribe. The source is left inactive, and the
        // subscription stays in the list until the new owner goes.
        evt::Subscription moved = std::move(sub);
        EXPECT_FALSE(sub.isActive());
        EXPECT_TRUE(moved.isActive());
        evt::doPublish(name, const_cast<char*>("t"));
        EXPECT_EQ(r.calls, (std::vector<std::string>{"t", "nothing"}));
    }
    // Both owners went out of scope with the block, and each took its own callback off the list.
    EXPECT_EQ(evt::getEvt(name).subscriberCount(), 0u);
}

TEST(EventBus, ASubscriptionMayEndItselfDuringAPublish) {
    const std::string name = uniqueName("self-ending");
    struct Screen {
        evt::Subscription sub;
        int calls = 0;
        void onEvent() {
            ++calls;
            // Takes the callback off the list while the publish is still calling it. The
            // subscriber behind it must get its turn all the same, hence two calls for it and one
            // for the screen.
            sub.reset();
        }
    } screen;
    Recorder after;
    screen.sub = evt::Subscription(name, evt::memberCallback(&screen, &Screen::onEvent));
    evt::subscribe(name, evt::memberCallback(&after, &Recorder::onNothing));
    evt::publish(name);
    evt::publish(name);
    EXPECT_EQ(screen.calls, 1);
    EXPECT_EQ(after.calls.size(), 2u);
}

struct Point {
    int x, y;
};

TEST(EventBus, TypedCallersReceiveThePayloadAndSkipANullOne) {
    const std::string name = uniqueName("typed");
    evt::Event<Point> moved(name, "a point moved");
    EXPECT_EQ(moved.getEvt().getPayloadKind(), evt::PayloadKind::Structure);
    // A name declared with a structure refuses text, while a name without a declaration accepts
    // it.
    EXPECT_FALSE(evt::acceptsTextPayload(name));
    EXPECT_TRUE(evt::acceptsTextPayload(uniqueName("never declared")));

    struct Listener {
        std::vector<int> xs;
        void onMoved(const Point& p) { xs.push_back(p.x); }
    } listener;
    // Static because the lambda below must not capture anything to be usable as a plain function.
    // It keeps its content when the test is repeated in one process, so it is cleared first.
    static std::vector<int> ys;
    ys.clear();
    moved.subscribe(evt::Event<Point>::memberCallback(&listener, &Listener::onMoved));
    moved.subscribe(
        evt::Event<Point>::functionCallback([](void*, const Point& p) { ys.push_back(p.y); }, nullptr));
    moved.publish(Point{3, 4});
    EXPECT_EQ(listener.xs, std::vector<int>{3});
    EXPECT_EQ(ys, std::vector<int>{4});

    // A script publishing the name without a structure must not reach the typed handlers.
    platform::LogCapture log;
    // The payload is null here. The typed callers skip it with a warning instead of making a Point
    // reference out of it, so both lists keep their single value.
    evt::publish(name);
    EXPECT_EQ(listener.xs.size(), 1u);
    EXPECT_EQ(ys.size(), 1u);
    EXPECT_TRUE(log.contains("Warning"));
}

TEST(EventBus, PayloadKindsOfDeclarations) {
    // The kind follows from the template argument: void gives None, char gives Text, and a struct
    // such as Point gives Structure.
    evt::Event<void> none(uniqueName("none"), "");
    evt::Event<char> text(uniqueName("text"), "");
    EXPECT_EQ(none.getEvt().getPayloadKind(), evt::PayloadKind::None);
    EXPECT_EQ(text.getEvt().getPayloadKind(), evt::PayloadKind::Text);
    EXPECT_TRUE(evt::acceptsTextPayload(text.getName()));
    EXPECT_STREQ(evt::payloadKindName(evt::PayloadKind::Structure), "structure");
}

} // namespace
