// The gauge and log orders played on the recording view under a fake clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/orders/gauges/gauge_orders.h"
#include "battle/act/orders/logs/log_orders.h"
#include "tests/battle/act/play_fixture.h"

namespace {

namespace act = velkor::battle::act;
using act_test::played_t;
using velkor::Interface::played_command_t;

// Builds HP, level and log orders, plays them on the fixture's recording view and compares what
// the view recorded with the expected operations, payloads and start times. Tests read the ordered
// list of commands with their starts for sequence and timing, and the log picked out by operation
// name for numbers and text. The view outlives a loop pass, so each pass clears the records it is
// about to read before it plays. Waits are recorded as commands too and are filtered out wherever
// only the visible work matters.
constexpr std::int32_t kUnit = 7;
constexpr velkor::battle::grid_rect_t kArea{2, 3, 3, 4};

class GaugeAndLogOrderTest : public act_test::PlayFixture {
 protected:
  // The operations that ran, without the waits.
  std::vector<std::string> Operations() const {
    std::vector<std::string> out;
    for (const played_t& played : view.played)
      if (played.command != "wait_time") out.push_back(played.command);
    return out;
  }

  // The change is taken as given and not worked out from before and after, so callers must keep
  // the three consistent, as in 9 to 6 with -3. Marking the record as set is part of the helper.
  static act::hp_change_t Hp(double before, double after, double max, double change) {
    act::hp_change_t hp;
    hp.set = true;
    hp.before = before;
    hp.hp = after;
    hp.max_hp = max;
    hp.change = change;
    return hp;
  }
};

TEST_F(GaugeAndLogOrderTest, APopOfNoChangeStillShowsTheNumberZeroWithItsSign) {
  // Both flag values are tried with a change of 0, where the amount itself can't supply a sign.
  for (const std::uint8_t negative : {0, 1}) {
    SCOPED_TRACE(static_cast<int>(negative));
    view.play_log.clear();
    auto pop = std::make_shared<act::pop_hp_t>();
    pop->target = kUnit;
    pop->hp = Hp(12.0, 12.0, 20.0, 0.0);
    pop->area = kArea;
    pop->negative = negative;
    Play({pop});
    const auto pops = Logged("pop_hp_number");
    ASSERT_EQ(pops.size(), 1u);
    EXPECT_EQ(pops[0].serial, kUnit);
    // The payload is the four edges of the area, then the amount, then the sign flag. That puts
    // the flag at index 5, which the HP change test reads.
    EXPECT_EQ(pops[0].numbers, (std::vector<double>{2, 3, 3, 4, 0.0, static_cast<double>(negative)}));
  }
}

TEST_F(GaugeAndLogOrderTest, AnHpChangeUpdatesTheGaugesOfItsSideAndPopsOnlyANonZeroAmount) {
  struct case_t {
    const char* name;
    std::uint8_t is_pc, is_valet;
    act::hp_change_t hp;
    std::vector<std::string> expected;
  };
  // The expected lists are compared in order: the gauge of the unit's side first if it has one,
  // then the footer, then the number. An enemy is the case with both side flags at 0.
  const case_t cases[] = {
      {"an enemy with no change: the footer only", 0, 0, Hp(9.0, 9.0, 20.0, 0.0), {"footer_hp"}},
      {"an enemy struck", 0, 0, Hp(9.0, 6.0, 20.0, -3.0), {"footer_hp", "pop_hp_number"}},
      {"the player struck", 1, 0, Hp(9.0, 6.0, 20.0, -3.0), {"show_pc_hp", "footer_hp", "pop_hp_number"}},
      {"a companion healed", 0, 1, Hp(6.0, 9.0, 20.0, 3.0), {"show_valet_hp", "footer_hp", "pop_hp_number"}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    // Both records are emptied because the operations are read from one and the payloads from the
    // other.
    view.played.clear();
    view.play_log.clear();
    auto change = std::make_shared<act::change_hp_t>();
    change->target = kUnit;
    change->hp = c.hp;
    change->area = kArea;
    change->is_pc = c.is_pc;
    change->is_valet = c.is_valet;
    change->pop = 1;
    change->tag = 1;
    Play({change});
    EXPECT_EQ(Operations(), c.expected);
    const auto footers = Logged("footer_hp");
    ASSERT_EQ(footers.size(), 1u);
    // The footer takes the maximum before the current HP, so the struck enemy gives 1, 20, 6.
    EXPECT_EQ(footers[0].numbers, (std::vector<double>{1.0, 20.0, c.hp.hp}));
    // With no change there is no pop and the loop body doesn't run; the comparison of operations
    // above has already settled that case.
    for (const auto& pop : Logged("pop_hp_number"))
      EXPECT_EQ(pop.numbers[5], c.hp.change < 0.0 ? 1.0 : 0.0) << "negative follows the change's sign";
  }
}

TEST_F(GaugeAndLogOrderTest, APlayerLevelChangeWithNoLevelGainedShowsLevelAndHpButNoLevelMark) {
  // 0 is the edge where the level is shown without a mark, and 2 is an ordinary gain that adds
  // one.
  for (const std::int32_t gained : {0, 2}) {
    SCOPED_TRACE(gained);
    view.played.clear();
    auto level = std::make_shared<act::change_lv_t>(kUnit, 4);
    level->is_pc = 1;
    level->gained = gained;
    level->hp_after = 30.0;
    level->hp_max = 40.0;
    level->area = kArea;
    Play({level});
    // Level and HP gauges are checked in this exact order. What comes after them is sorted on both
    // sides, because the mark and the footer may be recorded in either order.
    std::vector<std::string> expected{"show_pc_level", "show_pc_hp"};
    if (gained > 0) expected.push_back("pop_level_up");
    expected.push_back("footer_hp");
    std::vector<std::string> operations = Operations();
    // Sorting from the third entry relies on the two gauge operations having been recorded.
    std::sort(operations.begin() + 2, operations.end());
    std::sort(expected.begin() + 2, expected.end());
    EXPECT_EQ(operations, expected);
  }
}

TEST_F(GaugeAndLogOrderTest, AnEnemyLevelChangeLooksAtTheEnemyThenPlaysTheLevelEffectAndFollowsNoOne) {
  auto level = std::make_shared<act::change_lv_t>(kUnit, 5);
  level->area = kArea;
  // A regard of -1 names no unit to follow, so end_regard is expected but no regard command.
  level->regard = -1;
  const std::vector<played_t>& played = Play({level});
  // The commands are copied without their waits so that the indexes below count visible steps
  // only.
  std::vector<played_t> shown;
  for (const played_t& p : played)
    if (p.command != "wait_time") shown.push_back(p);
  // Time moves in whole frames, so a start planned for 0.5 s may be seen a little off it; two
  // frames are allowed.
  const double frame = act_test::kFrame;
  // This has to stop the test on a mismatch, since the lines below index up to 3.
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0].command, "end_regard");
  EXPECT_EQ(shown[1].command, "look_at");
  EXPECT_EQ(shown[2].command, "footer_hp");
  EXPECT_NEAR(shown[2].start, 0.5, 2 * frame);
  EXPECT_EQ(shown[3].command, "play_effect");
  EXPECT_NEAR(shown[3].start, 0.5, 2 * frame);
  EXPECT_EQ(Logged("play_effect").at(0).numbers.at(0), 81.0);
  EXPECT_TRUE(Logged("regard").empty()) << "regard -1 closes the camera's following only";
  // 0.5 s of looking plus 0.75 s after the effect makes 1.25 s, less one frame of tolerance.
  EXPECT_GE(view.now, 1.25 - frame) << "the 0.75 s after the effect is waited out";
}

TEST_F(GaugeAndLogOrderTest, ALogLineWaitsOnlyForAPositiveDelayAndTheNextOrderDoesNotWaitForIt) {
  // NaN belongs with the delays that don't wait: every ordered comparison with it is false, so
  // delay > 0.0 fails here as it does for 0 and -1.
  for (const double delay : {0.5, 0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
    SCOPED_TRACE(delay);
    // The clock goes back to zero so that each delay is measured from the same start.
    view.now = 0.0;
    view.play_log.clear();
    auto late = std::make_shared<act::log_t>(delay, std::vector<std::int32_t>{kUnit}, "late");
    auto next = std::make_shared<act::log_t>(std::vector<std::int32_t>{kUnit}, "next");
    // The orders are started directly and driven by hand, so that the log can be read at 0.25 s,
    // while a delay of 0.5 s is still running.
    act::play_orders(&view, {late, next});
    Drive(0.25);
    std::vector<std::string> written;
    for (const auto& line : Logged("log")) written.push_back(line.text);
    if (delay > 0.0) {
      EXPECT_EQ(written, std::vector<std::string>{"next"});
      // This brings the total to 1.0 s, well past the delay of 0.5 s.
      Drive(0.25 + 0.5);
      // The view's log still holds the first line, so the list is emptied and read again from the
      // start.
      written.clear();
      for (const auto& line : Logged("log")) written.push_back(line.text);
      EXPECT_EQ(written, (std::vector<std::string>{"next", "late"}));
    } else {
      EXPECT_EQ(written, (std::vector<std::string>{"late", "next"}));
    }
  }
}

TEST_F(GaugeAndLogOrderTest, ALogLineCarriesTheKeyCurrentWhenItWasMade) {
  // event_serial() gives access to a shared value that outlives the test, so it is saved here and
  // put back once the order has played.
  const std::int64_t saved = act::event_serial();
  act::event_serial() = 41;
  auto order = act::make_log({kUnit}, "line");
  // The key moves on between making and playing the order. Finding 41 and not 42 in the line shows
  // that it was taken when the order was made.
  act::event_serial() = 42;
  Play({std::shared_ptr<act::order_t>(std::move(order))});
  act::event_serial() = saved;
  const auto lines = Logged("log");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].numbers.at(0), 41.0);
  EXPECT_EQ(lines[0].text, "line");
}

}  // namespace
