// The common play step of top-level orders and the runner's step bookkeeping, played on the
// recording view under a fake clock.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/runner.h"
#include "battle/act/toppable.h"
#include "tests/battle/act/play_fixture.h"
#include "tests/support/counting/allocation_counter.h"

namespace {

namespace act = velkor::battle::act;
using act_test::played_t;

// Plays small probe orders and steps through a runner and reads from the noted times which pending
// work each one waited for. An order's play finds a start behind the work of its units, hands it
// to execute and records the returned node for chained orders; the step tests call the runner's
// note methods themselves and hang a probe on the node they get. Closing a runner queues work of
// its own, so several tests end its scope before they drive. The last test covers the list room
// that is lent from one turn to the next.
constexpr std::int32_t kFive = 5;
constexpr std::int32_t kSeven = 7;
// 0.0625 s, a quarter of the shortest delay used here (0.25 s), so handover frames are forgiven
// while a wait for the wrong queue still shows.
constexpr double kSlack = 4 * act_test::kFrame;

// Notes a "probe" command of its first unit behind its start; answers a wait of `hold_for`
// behind the probe when asked, else its start.
class probe_t : public act::toppable_t {
 public:
  node_ptr execute(velkor::Interface::interface_t* iface, velkor::driver::has_push_t& previous) override {
    // The subject wins, then the first unit, then 0: an order with no subject and units {7, 5}
    // gives a probe of unit 7.
    const std::int32_t unit = subject != 0 ? subject : (units.empty() ? 0 : units.front());
    const node_ptr probe = iface->callback(previous, "probe", unit, {}, {});
    // The returned node is what the unit's next chained order hangs on, so this wait delays that
    // order and not the probe.
    if (hold_for > 0.0) return iface->wait_time(*probe, hold_for);
    // Without a hold the order's own start is handed back, so a chained follower hangs on the
    // start and not on the probe.
    return act::node_of(previous);
  }
  std::string kind() const override { return "probe"; }
  std::vector<std::int32_t> serials() const override { return {subject}; }
  bool has_work() const override { return works; }

  double hold_for = 0.0;
  bool works = true;
};

std::shared_ptr<probe_t> Probe(std::int32_t subject, std::vector<std::int32_t> units, bool chained, bool barrier,
                               std::int32_t queue = 0) {
  auto probe = std::make_shared<probe_t>();
  probe->subject = subject;
  probe->units = std::move(units);
  probe->chained = chained ? 1 : 0;
  probe->barrier = barrier ? 1 : 0;
  probe->queue = queue;
  return probe;
}

class RunnerTest : public act_test::PlayFixture {
 protected:
  // Unit 5 has a turn pending in both queues: in the first behind a wait of 0.5 s, in the second
  // behind a wait of 0.25 s.
  void PendFive() {
    // The unequal waits, 0.5 s against 0.25 s, let a probe's start time tell which queue's turn it
    // stood behind.
    view.turn(*view.wait_time(view.first_driver(), 0.5), kFive, 0, false, false);
    view.turn(*view.wait_time(view.second_driver(), 0.25), kFive, 0, false, false);
  }

  played_t Probed() const {
    const auto probes = Only("probe");
    // EXPECT and not ASSERT, because a fatal assertion cannot stand in a function that returns a
    // value; the default played_t below keeps front() off an empty list.
    EXPECT_EQ(probes.size(), 1u);
    return probes.empty() ? played_t{} : probes.front();
  }
};

struct play_step_case_t {
  const char* what;
  std::int32_t subject;
  std::vector<std::int32_t> units;
  bool barrier;
  std::int32_t queue;
  const char* ran_in;
  double start;
};

// With a barrier the probe runs in queue B, without one in A. Queue number 2 changes only what is
// waited for: the probe still runs in B, but starts at 0.5 s behind the first queue's turn instead
// of at 0.25 s.
TEST_F(RunnerTest, ThePlayStepStartsBehindWhatItsUnitsStillHavePending) {
  const play_step_case_t cases[] = {
      {"barrier: the unit's commands of the second queue", kFive, {}, true, 0, "B", 0.25},
      {"barrier, queue 1: still the second queue", kFive, {}, true, 1, "B", 0.25},
      {"barrier, queue 2: the unit's commands of the first queue", kFive, {}, true, 2, "B", 0.5},
      {"no barrier: a selection in the first queue", kFive, {}, false, 0, "A", 0.5},
      {"no barrier, units only", 0, {kSeven, kFive}, false, 0, "A", 0.5},
      {"barrier, no units: joins the second queue at once", 0, {}, true, 0, "B", 0.0},
      {"no barrier, no units: after everything in the first queue", 0, {}, false, 0, "A", 0.5},
      {"a unit with nothing pending never waits", kSeven, {}, true, 0, "B", 0.0},
  };
  for (const play_step_case_t& c : cases) {
    SCOPED_TRACE(c.what);
    // Play drives until both queues are idle, so clearing the notes and rewinding the clock is
    // enough for the next case to start at time 0.
    view.played.clear();
    view.now = 0.0;
    PendFive();
    Play({Probe(c.subject, c.units, false, c.barrier, c.queue)});
    const played_t probe = Probed();
    EXPECT_EQ(probe.queue, c.ran_in);
    // Bounded on both sides: a start before the expected time means the pending turn was not
    // waited for, a late one that the wrong work was.
    EXPECT_GE(probe.start, c.start);
    EXPECT_LE(probe.start, c.start + kSlack);
  }
}

TEST_F(RunnerTest, ASubjectBesideUnitsJoinsTheListAndLeavesTheSubjectEmpty) {
  const auto order = Probe(kFive, {kSeven}, false, true);
  Play({order});
  // The subject is appended behind the units already listed: {7} and subject 5 become {7, 5}.
  EXPECT_EQ(order->units, (std::vector<std::int32_t>{kSeven, kFive}));
  EXPECT_EQ(order->subject, 0);
  EXPECT_FALSE(order->pending);
  // The order outlives its play here, so it must not keep a pointer to the runner that played it.
  EXPECT_EQ(order->runner, nullptr);
}

TEST_F(RunnerTest, AChainedOrderFollowsTheNodeTheUnitsLastOrderReturned) {
  PendFive();
  auto first = Probe(kFive, {}, true, false);
  // The first probe runs at 0.5 s and its order returns the wait behind it, which ends at 1.5 s;
  // the second probe starts there and not at the turn's 0.5 s.
  first->hold_for = 1.0;
  auto second = Probe(kFive, {}, true, false);
  Play({first, second});
  const auto probes = Only("probe");
  ASSERT_EQ(probes.size(), 2u);
  EXPECT_NEAR(probes[0].start, 0.5, kSlack) << "the first has no chain yet: the unit's pending turn";
  EXPECT_NEAR(probes[1].start, probes[0].start + 1.0, kSlack) << "the second hangs on the first's result";
}

TEST_F(RunnerTest, AChainedOrderOfSeveralUnitsIsRecordedUnderEach) {
  // The probe itself names only unit 5, yet the returned wait has to be kept for unit 7 too:
  // nothing else gives of_seven a reason to start at 1.0 s.
  auto shared = Probe(0, {kFive, kSeven}, true, false);
  shared->hold_for = 1.0;
  auto of_seven = Probe(kSeven, {}, true, false);
  Play({shared, of_seven});
  const auto probes = Only("probe");
  ASSERT_EQ(probes.size(), 2u);
  EXPECT_NEAR(probes[1].start, 1.0, kSlack);
}

TEST_F(RunnerTest, AnOrderWithoutWorkMakesNothingAndLeavesTheChains) {
  auto first = Probe(kFive, {}, true, false);
  first->hold_for = 1.0;
  auto idle = Probe(kFive, {}, true, false);
  idle->works = false;
  // Were the idle order played, its wait would push the last probe from 1.0 s to 4.0 s. The null
  // entry in the list below is passed over as well.
  idle->hold_for = 3.0;
  auto last = Probe(kFive, {}, true, false);
  Play({first, idle, nullptr, last});
  const auto probes = Only("probe");
  ASSERT_EQ(probes.size(), 2u);
  EXPECT_NEAR(probes[1].start, 1.0, kSlack);
  EXPECT_TRUE(idle->pending);
}

TEST_F(RunnerTest, NoteStepKeepsTheKeyOfTheLastStepOfAnotherKind) {
  // note_step takes a kind (1 for a move, 2 for an action), a key and a unit, and answers the
  // previous key and whether this key has already moved. The moves 5, 7, 5 each answer key 0, the
  // third with true; the action with key 7 then answers 5, the key of the last move.
  act::runner_t runner(&view);
  EXPECT_EQ(runner.note_step(1, kFive, 0), std::make_pair(0, false));
  EXPECT_EQ(runner.note_step(1, kSeven, 0), std::make_pair(0, false)) << "a move after a move has no previous key";
  EXPECT_EQ(runner.note_step(1, kFive, 0), std::make_pair(0, true)) << "unit 5 already moved";
  EXPECT_EQ(runner.note_step(2, kSeven, 9), std::make_pair(kFive, false));
  EXPECT_TRUE(runner.movers.empty()) << "an action clears the movers";
  EXPECT_EQ(runner.note_step(2, kFive, 9), std::make_pair(kSeven, false)) << "actions always name the previous";
  EXPECT_EQ(std::make_tuple(runner.last_key, runner.last_kind, runner.last_unit), std::make_tuple(kFive, 2, 9));
}

TEST_F(RunnerTest, ASecondMoveOfTheSameUnitJoinsTheFirstQueueDirectly) {
  // Unit 5 has work in the second queue only, so a first probe at 0.5 s shows that a move in the
  // first queue looks across to the second.
  view.turn(*view.wait_time(view.second_driver(), 0.5), kFive, 0, false, false);
  {
    act::runner_t runner(&view);
    view.callback(*runner.note_move(kFive), "probe", kFive, {}, {});
    view.callback(*runner.note_move(kFive), "probe", kFive, {}, {});
    EXPECT_EQ(runner.phase, 1);
  }
  Drive();
  const auto probes = Only("probe");
  ASSERT_EQ(probes.size(), 2u);
  EXPECT_NEAR(probes[0].start, 0.5, kSlack) << "the first move waits for the unit's work in the second queue";
  EXPECT_NEAR(probes[1].start, probes[0].start, kSlack) << "the second for the unit's work in the first: the first move";
  int watches = 0;
  for (const auto& command : view.play_log) watches += command.operation == "wait_watch" ? 1 : 0;
  EXPECT_EQ(watches, 1) << "only the first move watches the second queue";
}

TEST_F(RunnerTest, AnActionRightAfterAMoveWaitsAQuarterSecondMore) {
  const act::subjects_t subjects(1);
  for (const bool after_move : {false, true}) {
    SCOPED_TRACE(after_move ? "after a move" : "first step");
    view.played.clear();
    view.now = 0.0;
    {
      act::runner_t runner(&view);
      // The move is another unit's, so the 0.25 s comes from the change of step and not from
      // pending work of unit 5.
      if (after_move) runner.note_move(kSeven);
      const auto start = runner.note_action(kFive, subjects, 9, false);
      view.callback(*start, "probe", kFive, {}, {});
      EXPECT_EQ(runner.phase, 2);
      // The runner watches its last action weakly; start holds the node while the two are
      // compared.
      EXPECT_EQ(runner.last_action.lock(), start);
    }
    Drive();
    EXPECT_NEAR(Probed().start, after_move ? 0.25 : 0.0, kSlack);
  }
}

TEST_F(RunnerTest, AnActionOnTheSameTargetContinuesThePreviousAction) {
  const act::subjects_t subjects;
  act::runner_t runner(&view);
  const auto first = runner.note_action(kFive, subjects, 9, false);
  // The unit changes from 5 to 7 but the third argument stays 9, so the same node comes back. The
  // next call changes only that argument, to 8, and gets a new node.
  const auto again = runner.note_action(kSeven, subjects, 9, false);
  EXPECT_EQ(again, first);
  const auto other = runner.note_action(kSeven, subjects, 8, false);
  EXPECT_NE(other, first);
}

TEST_F(RunnerTest, ASettledStepStopsBehindTheStepStopper) {
  auto gate = std::make_shared<int>(0);
  {
    act::runner_t runner(&view);
    runner.step_stopper = GatedStopper(gate);
    const auto settled = runner.note_move(kFive);
    // The node behind the stopper is the one recorded for the unit, so a later chained order of
    // unit 5 is held as well.
    EXPECT_EQ(runner.last_nodes[kFive], settled);
    view.callback(*settled, "probe", kFive, {}, {});
  }
  EXPECT_TRUE(RanOnlyAfterTheGate(gate, "probe", 0.5)) << "held while the stopper's watched object lives";
}

TEST_F(RunnerTest, ClosingWithARegardPendingLooksAtTheRegardAfterTheFirstQueue) {
  // This wait belongs to no unit: the closing step has to stand behind the whole first queue, not
  // only behind the work of unit 5.
  view.wait_time(view.first_driver(), 0.5);
  {
    act::runner_t runner(&view);
    runner.regard_pending = 1;
    runner.regard_rect = {2, 3, 2, 3};
    runner.regard_unit = kFive;
  }
  Drive();
  const auto ended = Only("end_regard");
  const auto looked = Only("look_at");
  ASSERT_EQ(ended.size(), 1u);
  ASSERT_EQ(looked.size(), 1u);
  EXPECT_NEAR(ended[0].start, 0.5, kSlack);
  EXPECT_EQ(looked[0].start, ended[0].start);
  const auto& numbers = view.play_log.back().numbers;
  // The size is asserted before the indexing below. NaN equals nothing, itself included, so only
  // isnan can find it.
  ASSERT_EQ(numbers.size(), 4u);
  EXPECT_TRUE(std::isnan(numbers[1])) << "the height is left as it is";
  EXPECT_TRUE(std::isnan(numbers[3]));
}

TEST_F(RunnerTest, AHoldLivesUntilItsLastCallbackAndTheClosingRelease) {
  std::weak_ptr<int> token;
  // The test keeps its own share of the watched object to the end, so the token's expiry below is
  // due to the queued work having run and not to the object's going.
  auto watched = std::make_shared<int>(0);
  {
    act::runner_t runner(&view);
    const auto late = view.wait_time(view.first_driver(), 0.5);
    runner.push_hold(late, kFive, std::shared_ptr<void>(watched));
    token = runner.hold;
    EXPECT_EQ(runner.hold_used, 1);
    ASSERT_FALSE(token.expired());
  }
  EXPECT_FALSE(token.expired()) << "the callback and the closing release still hold it";
  Drive();
  EXPECT_TRUE(token.expired());
}

TEST_F(RunnerTest, PushingAHoldWithoutAHandleOnlyReleasesTheOpenOne) {
  act::runner_t runner(&view);
  // An empty handle still opens a hold; std::nullopt, passed further down, leaves the runner
  // without one.
  runner.push_hold(view.wait_time(view.first_driver(), 0.0), kFive, std::shared_ptr<void>());
  ASSERT_TRUE(runner.hold);
  std::weak_ptr<int> token = runner.hold;
  runner.push_hold(view.wait_time(view.first_driver(), 0.0), kFive, std::nullopt);
  EXPECT_FALSE(runner.hold);
  // The runner is still open here, so the token's last share goes with the work the pushes queued
  // and not with the closing.
  Drive(1.0);
  EXPECT_TRUE(token.expired());
}

// A stand-in order that notes when it goes.
struct noted_order_t : act::order_t {
  explicit noted_order_t(int* gone) : gone(gone) {}
  ~noted_order_t() override { ++*gone; }
  std::string kind() const override { return "noted"; }
  std::vector<std::int32_t> serials() const override { return {}; }
  int* gone;
};

TEST(SpareOrdersTest, APlayedListLetsItsOrdersGoAndLendsItsRoomEmptyToTheNextTurn) {
  int gone = 0;
  // The list may come with room from an earlier use, so the capacity reached is measured below and
  // not taken to be 40.
  act::orders_t played = act::take_spare_orders();
  for (int i = 0; i < 40; ++i) played.push_back(std::make_shared<noted_order_t>(&gone));
  const std::size_t room = played.capacity();
  act::give_back_orders(std::move(played));
  // The orders must be gone as soon as the list is given back, not when its room is next used.
  EXPECT_EQ(gone, 40);

  // Counting starts only now, so that making the forty orders and growing the first list stay out
  // of it.
  const test_support::AllocationCount counted;
  act::orders_t next = act::take_spare_orders();
  EXPECT_TRUE(next.empty());
  EXPECT_GE(next.capacity(), room);
  // Filling up to the recorded capacity proves that the room is real: the new null pointers must
  // fit without a single allocation.
  next.resize(room);
  EXPECT_EQ(counted.count(), 0);
  next.clear();
  act::give_back_orders(std::move(next));
}

}  // namespace
