// The combine suborder on an action's chains of the recording view: the combining move up to
// moment 1, then both actors erased, or placed with their closing motions timed or held.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/anchor_chain.h"
#include "battle/act/orders/actors/combine_suborder.h"
#include "battle/act/timing.h"
#include "battle/core/recording_view.h"
#include "scene/node/advancer.h"

namespace {

namespace act = velkor::battle::act;
using velkor::Interface::played_command_t;

// The two actors get different numbers so that each expected line shows which one a command went
// to.
constexpr std::int32_t kCombiner = 7;
constexpr std::int32_t kTarget = 9;

// A view whose closing motions last `closing` seconds.
class closing_view_t : public velkor::Interface::recording_view_t {
 public:
  using recording_view_t::recording_view_t;
  // Ignores the actor and the motion kind, so a case sets one length for both actors through
  // `closing`; the 0.0 default stands for a motion without a length.
  double anime_kind_time(std::int32_t, std::uint32_t) override { return closing; }
  double closing = 0.0;
};

class CombineTest : public testing::Test {
 protected:
  CombineTest() {
    // Moments lie half a second apart from 1.0, so moment 0 is 1.0 s, moment 1 is 1.5 s and moment
    // 6 is 4.0 s.
    for (std::size_t i = 0; i < timing.moments.size(); ++i) timing.moments[i] = 1.0 + 0.5 * static_cast<double>(i);
    combine.partner = kCombiner;
    combine.target = kTarget;
    combine.face = 2;
    combine.back = 6;
    // The fixture and the suborder now share the hold, so a test has to drop the fixture's pointer
    // before it can see the suborder let go.
    combine.hold = hold;
  }

  // Each command as the view ran it, waits included; every wait here counts from the start node
  // or from the command before it on its own line.
  std::vector<std::string> Played() {
    combine.run(&view, chains, timing);
    // The second chain hangs from this node, which has no work of its own, so it is finished by
    // hand to let the chain's commands start.
    second_start->finish();
    // The passes carry no elapsed time, yet waits still complete on this view: the log shows the
    // length each wait asked for, not time spent. Repeated passes let commands that follow one
    // another run in turn.
    for (int frame = 0; frame < 8; ++frame) view.second_driver().drive(0.0);
    std::vector<std::string> out;
    for (const played_command_t& command : view.play_log) {
      std::string line = command.operation + " " + std::to_string(command.serial);
      // Cutting the text to six characters truncates and does not round: 0.96667 becomes "0.9666"
      // and 11.0 becomes "11.000".
      for (double number : command.numbers) line += " " + std::to_string(number).substr(0, 6);
      out.push_back(line);
    }
    return out;
  }

  // Declaration order matters from here: the view is built on the advancers, and the chains push
  // their start nodes into the view's drivers.
  velkor::advancer::container_t advancers;
  closing_view_t view{advancers};
  std::shared_ptr<velkor::driver::node_t> second_start = std::make_shared<velkor::driver::node_t>();
  act::anchor_pair_t chains{{&view, view.first_driver().push(std::make_shared<velkor::driver::node_t>())},
                            {&view, view.second_driver().push(second_start)}};
  act::timing_t timing;
  std::shared_ptr<int> hold = std::make_shared<int>(0);
  act::combine_t combine;
};

TEST_F(CombineTest, WithoutAResultBothActorsGoOnceTheHoldIsReleased) {
  const std::weak_ptr<int> held = hold;
  hold.reset();
  const std::vector<std::string> played = Played();
  // The turn back waits 1.5 - 8/15 = 0.9667 s, the move starts at 1.0 and lasts 0.5, and the
  // release comes at 1.5, ahead of the erasures.
  EXPECT_EQ(played, (std::vector<std::string>{"play_motion 7 5.0000 0.0000 0.0000", "turn 7 2.0000 0.0000 0.0000",
                                              "wait_time 0 0.9666", "turn 7 6.0000 0.0000 0.0000",
                                              "wait_time 0 1.0000",
                                              "dynamic 7 0.0000 2.0000 6.0000 9.0000 0.0000 0.0000 0.5000",
                                              "wait_time 0 1.5000", "release 0", "wait_time 0 0.0166",
                                              "erase_actor 7", "erase_actor 9"}))
      << "the move from moment 0 to 1, the turn back 8/15 s before 1, the erasures a 60th after";
  EXPECT_TRUE(held.expired()) << "the suborder no longer keeps its hold";
}

TEST_F(CombineTest, ClosingMotionsRunTimedOnlyWithinTheirWindow) {
  struct case_t {
    double closing;
    std::vector<std::string> tail;
  };
  // A length of 1.2 s is passed on to the timed motion. Both 12.0 and 0.0 fall outside the window
  // and give the plain motion, then half a second and the release.
  const case_t cases[] = {
      {1.2, {"anime_timed 9 11.000 1.2000", "anime_timed 7 11.000 1.2000"}},
      {12.0, {"anime 9 11.000 1.0000 0.0000 0.0000", "anime 7 11.000 1.0000 0.0000 0.0000", "wait_time 0 0.5000", "release 0"}},
      {0.0, {"anime 9 11.000 1.0000 0.0000 0.0000", "anime 7 11.000 1.0000 0.0000 0.0000", "wait_time 0 0.5000", "release 0"}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.closing);
    view.play_log.clear();
    // The cases share one fixture, so the anchors left on the second chain by the case before are
    // dropped along with the log.
    chains.second.anchors.clear();
    view.closing = c.closing;
    // The combiner ends at (3, 4) facing 1 and the target at (5, 4) facing 5.
    combine.result = std::make_unique<act::combine_t::outcome_t>(act::combine_t::outcome_t{{3, 4}, 1, {5, 4}, 5});
    std::vector<std::string> played = Played();
    // The comparison starts at the target's closing turn, which skips the opening move; without
    // the assertion below, a missing turn would only show as an empty list.
    const auto placed = std::find(played.begin(), played.end(), "turn 9 5.0000 0.0000 1.0000");
    ASSERT_NE(placed, played.end());
    const std::vector<std::string> after(placed, played.end());
    std::vector<std::string> expected{"turn 9 5.0000 0.0000 1.0000", "turn 7 1.0000 0.0000 1.0000",
                                      "locate 9 5.0000 4.0000", "locate 7 3.0000 4.0000"};
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(after, expected) << "the target first, then the combiner, at moment 6";
    EXPECT_EQ(std::count(played.begin(), played.end(), "erase_actor 7"), 0);
  }
}

}  // namespace
