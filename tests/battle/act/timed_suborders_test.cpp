/*
 * Checks suborders whose point selects the wait they play behind: log lines, shows, hides and
 * discards. Each test makes suborders and runs them, which queues commands on the second chain.
 * Start() then lets the chain play, and the test compares the play log with the waits its commands
 * came after. What a test changes between running and Start() shows which values are read early
 * and which only when a command is reached.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/anchor_chain.h"
#include "battle/act/orders/items/discard_suborders.h"
#include "battle/act/orders.h"
#include "battle/act/orders/views/show_hide_suborders.h"
#include "battle/act/timing.h"
#include "battle/core/recording_view.h"
#include "tests/battle/act/suborder_chains_fixture.h"
#include "scene/node/advancer.h"

namespace {

namespace act = velkor::battle::act;
using velkor::Interface::played_command_t;

// Played() names each command with the wait it came after.
class TimedSuborderTest : public act_test::SuborderChainsTest {
 protected:
  std::vector<std::string> Played() const {
    return PlayedAfterWaits([](const played_command_t& command, double wait) {
      return command.operation + " " + std::to_string(command.serial) + " " + command.text + "@" +
             std::to_string(wait);
    });
  }
};

std::shared_ptr<const std::string> Text(const char* text) { return std::make_shared<const std::string>(text); }

// The array is indexed by point, not by moment: point 2 waits for moment 5 (3.5 s) and point 4 for
// moment 6 (4.0 s). Points 0 and 9 wait for no moment, and point 8 comes a thirtieth of a second
// after point 7.
TEST_F(TimedSuborderTest, EachPointFiresBehindTheSecondChainsWaitForItsMoment) {
  // Moments: 0 at 1.0, 1 at 1.5, 2 at 2.0, 3 at 2.5, 5 at 3.5, 6 at 4.0, 8 at 5.0.
  const double expected[] = {0.0, 1.0, 3.5, 1.5, 4.0, 2.0, 2.5, 5.0, 5.0 + 0.03333333333333333, 0.0};
  std::vector<std::unique_ptr<act::show_log_t<0>>> lines;
  for (int point = 0; point <= 9; ++point) {
    // Here the point comes from the constructor, with 0 as the template argument, so one loop can
    // cover all ten; the other log tests fix it in the type.
    lines.push_back(std::make_unique<act::show_log_t<0>>(Text(std::to_string(point).c_str()), point));
    Run(*lines.back());
  }
  Start();
  const std::vector<std::string> played = Played();
  ASSERT_EQ(played.size(), 10u);
  for (int point = 0; point <= 9; ++point) {
    // The tail joins the text, which is the point's own number, to its wait, so a line played
    // behind the wrong wait does not match.
    const std::string tail = " " + std::to_string(point) + "@" + std::to_string(expected[point]);
    EXPECT_NE(std::find_if(played.begin(), played.end(),
                           [&](const std::string& line) { return line.ends_with(tail); }),
              played.end())
        << "point " << point;
  }
  EXPECT_EQ(chains.second.anchors.size(), 9u) << "points 0 and 9 share the wait of 0 s";
  EXPECT_TRUE(chains.first.anchors.empty());
}

TEST_F(TimedSuborderTest, LinesOfOnePointShareAWaitInListOrderAndTheMomentIsReadWhenRun) {
  act::show_log_t<8> eight(Text("eight"));
  act::show_log_t<7> seven(Text("seven"));
  act::show_log_t<7> seven_again(Text("seven again"));
  timing.moments[8] = 6.0;  // after the lines were made
  Run(eight);
  Run(seven);
  Run(seven_again);
  Start();
  // The line of point 8 comes first although its wait is longer: the log follows the order in
  // which the suborders were run, not the length of their waits.
  EXPECT_EQ(Played(), (std::vector<std::string>{"log 0 eight@" + std::to_string(6.0 + 0.03333333333333333),
                                                "log 0 seven@6.000000", "log 0 seven again@6.000000"}));
  EXPECT_EQ(chains.second.anchors.size(), 2u);
}

TEST_F(TimedSuborderTest, ALineCancelledBeforeItIsReachedIsNotWritten) {
  act::show_log_t<3> kept(Text("kept"));
  act::show_log_t<3> replaced(Text("replaced"));
  // The flag is shared with the test and set only after both lines were run, so cancelling has to
  // work on a command already queued.
  replaced.cancel = std::make_shared<bool>(false);
  Run(kept);
  Run(replaced);
  *replaced.cancel = true;
  Start();
  // One wait, shared by both lines of point 3, and the kept line.
  ASSERT_EQ(view.play_log.size(), 2u);
  EXPECT_EQ(view.play_log[1].text, "kept");
  EXPECT_EQ(view.play_log[1].numbers, (std::vector<double>{static_cast<double>(kept.log_key)}));
}

TEST_F(TimedSuborderTest, HidesAndShowsSkipExpiredOwnersAndAskWithTheirOptions) {
  auto a = std::make_shared<int>(1);
  auto c = std::make_shared<int>(3);
  std::weak_ptr<void> gone;
  {
    auto b = std::make_shared<int>(2);
    // The only owner of this object ends with the block, so items 12 and 22 are already expired
    // when they are run.
    gone = b;
  }
  act::hides_so<5> hides({{11, 0.25, a}, {12, 0.5, gone}, {13, 0.75, c}}, true, false, -1);
  act::shows_so<3> shows({{21, a}, {22, gone}}, false, true, 2);
  Run(hides);
  Run(shows);
  // Both a and c are still alive here, so an expired reference means that running moved it out of
  // the item. A suborder can therefore hand over its owners only once.
  for (const auto& item : hides.items) EXPECT_TRUE(std::get<2>(item).expired()) << "the item's own reference is emptied";
  Start();
  // Numbers: owner alive, option a, option b, level, and for a hide its opacity.
  const std::vector<played_command_t> expected = {
      {"after", "hide", 11, {1.0, 1.0, 0.0, -1.0, 0.25}, ""},
      {"after", "hide", 13, {1.0, 1.0, 0.0, -1.0, 0.75}, ""},
      {"after", "show", 21, {1.0, 0.0, 1.0, 2.0}, ""},
  };
  std::vector<played_command_t> played;
  for (const auto& command : view.play_log)
    if (command.operation != "wait_time") played.push_back(command);
  EXPECT_EQ(played, expected);
  EXPECT_EQ(Played().front(), "hide 11 @2.000000") << "point 5 is moment 2";
  EXPECT_EQ(Played().back(), "show 21 @1.500000") << "point 3 is moment 1";
}

TEST_F(TimedSuborderTest, DiscardsHandTheirObjectsToTheCommandsThatDropThemWhenReached) {
  auto one = std::make_shared<int>(1);
  auto two = std::make_shared<int>(2);
  auto three = std::make_shared<int>(3);
  // Weak pointers watch the objects without owning them. The test moves its own references away
  // below, so expiry means that the last holder has let go.
  const std::weak_ptr<int> watch_one = one, watch_two = two, watch_three = three;
  act::discard_object_t<6> single(std::move(one));
  act::discard_objects_t<4> several({std::move(two), std::move(three)});
  Run(single);
  Run(several);
  EXPECT_EQ(single.object, nullptr);
  EXPECT_TRUE(several.objects.empty());
  EXPECT_FALSE(watch_one.expired()) << "the commands hold them until reached";
  EXPECT_FALSE(watch_three.expired());
  Start();
  EXPECT_TRUE(watch_one.expired());
  EXPECT_TRUE(watch_two.expired());
  EXPECT_TRUE(watch_three.expired());
  // Point 6 is moment 3 and point 4 is moment 6.
  EXPECT_EQ(Played(), (std::vector<std::string>{"release 0 @2.500000", "discard_objects 0 @4.000000"}));
}

TEST_F(TimedSuborderTest, AMomentThatIsNotANumberStillFiresAndKeysNoWait) {
  // Point 3 waits for moment 1. NaN equals nothing, itself included, so a wait stored under it
  // could never be found again for sharing.
  timing.moments[1] = std::numeric_limits<double>::quiet_NaN();
  act::show_log_t<3> first(Text("first"));
  act::show_log_t<3> second(Text("second"));
  Run(first);
  Run(second);
  EXPECT_TRUE(chains.second.anchors.empty());
  Start();
  EXPECT_EQ(Played().size(), 2u);
}

TEST_F(TimedSuborderTest, WithoutAViewNothingIsMade) {
  act::discard_object_t<0> discard(std::make_shared<int>(0), 0);
  discard.run(nullptr, chains, timing);
  // Running without a view must leave before the object is moved out, so the suborder still owns
  // it.
  EXPECT_NE(discard.object, nullptr);
  EXPECT_TRUE(chains.second.anchors.empty());
}

}  // namespace
