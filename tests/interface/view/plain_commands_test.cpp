// The plain moment commands: what they keep until reached and what they do then.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle_records/battle_links.h"
#include "tests/interface/view/view_fixture.h"
#include "tests/support/counting/allocation_counter.h"

namespace {

using ViewPlainCommandTest = view_test::ViewFixture;

// Most cases hold commands behind gate(), check what those commands own or have done so far, and
// then call open() to let the queue reach them. Use counts and weak pointers tell whether a
// command owns its object or merely watches it. Commands pushed onto the idle second queue take
// effect within the push, so those cases check at once. The last case counts heap allocations
// after a warm-up.
TEST_F(ViewPlainCommandTest, AReleaseDropsOnlyItsOwnReferenceWhenReached) {
  auto object = std::make_shared<int>(1);
  const auto waiting = gate();
  facade().release(*waiting, object);
  EXPECT_EQ(object.use_count(), 2);
  open();
  EXPECT_EQ(object.use_count(), 1);

  std::weak_ptr<int> only = object;
  facade().release(*gate(), std::move(object));
  EXPECT_FALSE(only.expired()) << "kept until reached";
  open();
  EXPECT_TRUE(only.expired());
}

TEST_F(ViewPlainCommandTest, DiscardingObjectsReleasesEveryOne) {
  auto a = std::make_shared<int>(1);
  auto b = std::make_shared<int>(2);
  const std::weak_ptr<int> weak_b = b;
  const auto waiting = gate();
  // One object is copied in and the other moved, so the command shares the first with the test and
  // is the sole owner of the second. Running it brings the first back to one owner and destroys
  // the second.
  waiting->push(facade().discard_objects(std::vector<std::shared_ptr<void>>{a, std::move(b)}));
  EXPECT_EQ(a.use_count(), 2);
  open();
  EXPECT_EQ(a.use_count(), 1);
  EXPECT_TRUE(weak_b.expired());
}

TEST_F(ViewPlainCommandTest, ScriptEventsQueueOneAfterAnotherUnderTheBattlesScript) {
  int before_calls = 0;
  const auto waiting = gate();
  // The second event is pushed onto what the first push returns, which puts it behind the first.
  waiting->push(facade().script_event("first", [&] { ++before_calls; }, {}))->push(
      facade().script_event("second", {}, {}));
  EXPECT_TRUE(script_events_.steps.empty());
  open();
  ASSERT_EQ(script_events_.steps.size(), 2u);
  EXPECT_STREQ(script_events_.steps[0].label.c_str(), "first");
  EXPECT_STREQ(script_events_.steps[1].label.c_str(), "second");
  EXPECT_TRUE(script_events_.steps[0].script.empty()) << "the battle's current script";
  EXPECT_EQ(before_calls, 0) << "the queue's pump calls it";
}

TEST_F(ViewPlainCommandTest, BoostBlockersFollowTheSkipSettingAndTheSkipFlag) {
  struct Case {
    bool skip_always;
    int form;  // 1: one argument; 2: with the skip flag below
    bool skip;
    bool blocks;
  };
  // With one argument the blocker follows the skip setting. With two, the flag passed in decides
  // and the setting is ignored: the third case blocks although skip_always is true.
  const Case cases[] = {
      {false, 1, false, true},
      {true, 1, false, false},
      {true, 2, false, true},
      {false, 2, true, false},
  };
  const velkor::battle::battle_links_t saved = velkor::battle::battle_links();
  for (const Case& c : cases) {
    velkor::battle::battle_links_t links = saved;
    // The function refers to the current case, so the saved links are put back before the table of
    // cases goes out of scope.
    links.skip_always = [&c] { return c.skip_always; };
    velkor::battle::install_battle_links(links);
    core_->state->boost_blockers.clear();
    auto blocker = std::make_shared<int>(0);
    facade().second_driver().push(c.form == 1 ? facade().block_boost(blocker) : facade().block_boost(c.skip, blocker));
    EXPECT_EQ(core_->state->boost_blocked(), c.blocks) << c.skip_always << " " << c.form << " " << c.skip;
    blocker.reset();
    EXPECT_FALSE(core_->state->boost_blocked()) << "a blocker lasts while its object lives";
  }
  velkor::battle::install_battle_links(saved);
}

TEST_F(ViewPlainCommandTest, ABlockerThatDiedBeforeTheCommandRanBlocksNothing) {
  auto blocker = std::make_shared<int>(0);
  const auto waiting = gate();
  waiting->push(facade().block_boost(false, blocker));
  // The command watches the blocker without owning it, so this reset destroys the object while the
  // command is still waiting.
  blocker.reset();
  open();
  EXPECT_FALSE(core_->state->boost_blocked());
}

TEST_F(ViewPlainCommandTest, CallsRunTheirFunctionOnceAndEmptyOnesNothing) {
  int calls = 0;
  facade().second_driver().push(facade().call([&] { ++calls; }));
  facade().second_driver().push(facade().call(nullptr));
  facade().callback(facade().second_driver(), "named", 5, {1.0}, [&] { ++calls; });
  // The plain call and the named callback count once each, and the null function adds nothing.
  EXPECT_EQ(calls, 2);
}

// Every action of a turn plays sounds, speaks and moves the camera through such commands: once a
// turn's worth has run, the next asks the heap for nothing.
TEST_F(ViewPlainCommandTest, AWarmTurnOfPlainCommandsAllocatesNothing) {
  velkor::driver::container_t& queue = facade().second_driver();
  const auto turn = [&] {
    // Silent: what a sound that plays asks of the file layer is not the commands'.
    facade().play_sound(queue, std::string("se076"), 0.0f);
    facade().se_speak(queue, std::shared_ptr<std::vector<velkor::sound::voice_t>>(), {});
    facade().look_at(queue, 1.0f, 2.0f, 3.0f, 0.5f);
    frame(0.02);
  };
  // Two turns run uncounted, so that whatever the commands keep for reuse has been allocated
  // before the counter is created.
  turn();
  turn();
  const test_support::AllocationCount allocations;
  // Three turns are measured, so storage that grows on just some turns would still show up in the
  // count.
  for (int i = 0; i < 3; ++i) turn();
  EXPECT_EQ(allocations.count(), 0);
}

}  // namespace
