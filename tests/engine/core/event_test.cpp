// Multicast events raise over a snapshot, as the system's one-shot handlers expect.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/event.h"
#include "tests/support/allocation_counter.h"

namespace {

using engine::Event;
using engine::EventToken;
using ::testing::ElementsAre;

TEST(EventTest, HandlerRemovingItselfStillCompletesTheCurrentRaiseOnly) {
    Event<int> event;
    std::vector<std::string> calls;
    // Declared ahead of the handler, which captures it by reference: the token exists only once
    // Add has returned.
    EventToken self;
    self = event.Add([&](int v) {
        calls.push_back("self" + std::to_string(v));
        event.Remove(self);
    });
    event.Add([&](int v) { calls.push_back("other" + std::to_string(v)); });
    event(1);
    event(2);
    // The first raise still reaches "other" after "self" has gone; the second finds only "other".
    EXPECT_THAT(calls, ElementsAre("self1", "other1", "other2"));
    EXPECT_EQ(event.Count(), 1u);
}

TEST(EventTest, ChangesDuringARaiseApplyFromTheNextRaise) {
    Event<> event;
    std::vector<std::string> calls;
    EventToken later;
    event.Add([&] {
        calls.push_back("first");
        event.Remove(later);  // removed during the raise: still sees this one
        event.Add([&] { calls.push_back("added"); });
    });
    // The first handler holds this variable by reference, so it sees the token assigned here.
    later = event.Add([&] { calls.push_back("later"); });
    event();
    EXPECT_THAT(calls, ElementsAre("first", "later"));
    calls.clear();
    event();
    // "first" adds another handler on this raise too, but that one would run only on a third
    // raise, so "added" appears once.
    EXPECT_THAT(calls, ElementsAre("first", "added"));
}

TEST(EventTest, DuplicatesAreSeparateSubscriptionsAndRemovalTakesOne) {
    Event<> event;
    int calls = 0;
    auto handler = [&] { ++calls; };
    EventToken a = event.Add(handler);
    event.Add(handler);
    event();
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(event.Remove(a));
    EXPECT_FALSE(event.Remove(a));
    // A default token belongs to no subscription, so removing it does nothing and returns false.
    EXPECT_FALSE(event.Remove(EventToken{}));
    event();
    // Two calls from the first raise and one from the copy that is left.
    EXPECT_EQ(calls, 3);
}

TEST(EventTest, AddOnceRunsOnceEvenWhenRaisedFromItsOwnHandler) {
    Event<> event;
    int calls = 0;
    event.AddOnce([&] {
        ++calls;
        // The subscription has to be gone before its handler is called. If it were removed
        // afterwards, this raise would call the handler again, without end.
        event();
    });
    event();
    event();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(event.Empty());
}

// A raise inside a raise: a subscription removed in the inner one is still called by both (they
// started before the removal) and by no later raise; none of it allocates.
TEST(EventTest, NestedRaisesKeepTheirSubscriptionsAndChangesAllocateNothing) {
    Event<int> event;
    std::string calls;
    calls.reserve(64);
    EventToken c;
    event.Add([&](int v) {
        calls += 'A';
        calls += char('0' + v);
        if (v == 1) event(2);
    });
    event.Add([&](int v) {
        calls += 'B';
        calls += char('0' + v);
        if (v == 2) event.Remove(c);
    });
    c = event.Add([&](int v) {
        calls += 'C';
        calls += char('0' + v);
    });
    testing_support::AllocationWatch allocations;
    event(1);
    event(3);
    EXPECT_EQ(allocations.Count(), 0);
    EXPECT_EQ(calls, "A1A2B2C2B1C1A3B3");
    EXPECT_EQ(event.Count(), 2u);
}

}  // namespace
