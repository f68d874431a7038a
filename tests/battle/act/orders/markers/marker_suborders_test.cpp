// The marker, radar, effect, shake, sound and footer suborders, run on an action's chains of the
// recording view.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "battle/act/orders/markers/detection_suborders.h"
#include "battle/act/orders/views/display_suborders.h"
#include "battle/act/orders/actors/effect_suborders.h"
#include "battle/act/orders/deaths/removal_orders.h"
#include "battle/act/orders/deaths/reward_orders.h"
#include "battle/act/orders/markers/shot_path.h"
#include "battle/act/orders/gauges/unit_display_orders.h"
#include "battle/act/orders/views/view_orders.h"
#include "tests/battle/act/suborder_chains_fixture.h"

namespace {

namespace act = velkor::battle::act;
using velkor::Interface::played_command_t;

// Runs marker, radar, effect, shake, sound and footer suborders on an action's chains and compares
// each command with its unit, its numbers and the exact wait before it. A suborder's run only
// queues work under a time; Played() starts the chains and turns the log into comparable records.
// Reset() must come before another run in the same test, since both the log and the queued times
// are kept. Some tests change the timing table or look at the queued anchors to check the edges of
// the time arithmetic.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Moment i is at 1 + i / 2 seconds. Each played command but the waits, with the exact duration
// of the wait it came after.
struct played_at_t {
  std::string operation;
  std::int32_t serial;
  std::vector<double> numbers;
  // The length of the last wait logged before the command, or -1 if there was none.
  double wait;
  // The doubles are compared exactly, waits included, so a shift by a single representable step is
  // noticed. NaN is unequal to itself, so a record holding one can't be checked this way.
  friend bool operator==(const played_at_t&, const played_at_t&) = default;
  // Lets a failed comparison print the record in readable form.
  friend std::ostream& operator<<(std::ostream& out, const played_at_t& played) {
    out << played.operation << " " << played.serial << " [";
    for (double number : played.numbers) out << number << " ";
    return out << "] @" << played.wait;
  }
};

class MarkerSuborderTest : public act_test::SuborderChainsTest {
 protected:
  // Starts the chains itself, so everything to be played has to be run before this is called.
  std::vector<played_at_t> Played() {
    Start();
    std::vector<played_at_t> out;
    // Carried from one command to the next, so commands sharing a wait all report the same length.
    double wait = -1.0;
    for (const played_command_t& command : view.play_log) {
      if (command.operation == "wait_time") {
        wait = command.numbers.at(0);
        continue;
      }
      out.push_back({command.operation, command.serial, command.numbers, wait});
    }
    return out;
  }

  // The anchors go as well as the log, because work left under an old time would be joined by the
  // next case's.
  void Reset() {
    view.play_log.clear();
    chains.second.anchors.clear();
  }
};

TEST_F(MarkerSuborderTest, MarkerSubordersFireAtTheirMoments) {
  struct case_t {
    const char* name;
    std::shared_ptr<act::suborder_t> suborder;
    std::vector<played_at_t> expected;
  };
  auto scope = std::make_shared<act::scope_so>();
  auto counter = std::make_shared<unsigned int>(1);
  scope->value = 3;
  scope->counter = counter;
  scope->flag = 1;
  // An extra time moves the update from moment 1 to moment 8 plus that time.
  auto delayed = std::make_shared<act::update_marker_t>(0x11, 1);
  delayed->time = 0.5;
  // Clearing this field leaves out the mode command although a mode is given; the flag of
  // reset_only below does the same.
  auto refresh_only = std::make_shared<act::update_marker_t>(0x11, 0);
  refresh_only->shown = 0;
  auto reset_only = std::make_shared<act::reset_marker_t>(6, std::vector<std::int32_t>{8, 4});
  reset_only->flag = 0;
  auto ladar = std::make_shared<act::touch_ladar_so>();
  ladar->cells = {static_cast<velkor::stratum::grid_no>(12), static_cast<velkor::stratum::grid_no>(40)};
  // Moments 1, 2, 6 and 8 are at 1.5, 2.0, 4.0 and 5.0 s. Units come out in ascending order
  // whatever order they were given in: 7, 3 as 3, 7 and 8, 4 as 4, 8. The mode 0x11 reads as 17.
  // The delayed update shows only its own wait of 0.5, because that wait follows the one for
  // moment 8.
  const case_t cases[] = {
      {"scope at moment 6", scope, {{"show_scope", 0, {3, 1, 1}, 4.0}}},
      {"early markers at moment 1", std::make_shared<act::marker_so>(std::pmr::set<std::int32_t>{7, 3}, 1),
       {{"marker", 0, {3, 7}, 1.5}}},
      {"other markers at moment 6", std::make_shared<act::marker_so>(std::pmr::set<std::int32_t>{7}, 0),
       {{"marker", 0, {7}, 4.0}}},
      {"blind at moment 6", std::make_shared<act::marker_blind_so>(1), {{"marker_blind", 0, {1}, 4.0}}},
      {"reset with its mode first", std::make_shared<act::reset_marker_t>(6, std::vector<std::int32_t>{8, 4}),
       {{"set_marker_mode", 0, {6}, 1.5}, {"reset_marker", 0, {4, 8}, 1.5}}},
      {"reset alone", reset_only, {{"reset_marker", 0, {4, 8}, 1.5}}},
      {"update at moment 1 with its mode first", std::make_shared<act::update_marker_t>(0x11, 1),
       {{"set_marker_mode", 0, {17}, 1.5}, {"refresh_floor_marks", 0, {1}, 1.5}}},
      {"update half a second after moment 8", delayed,
       {{"set_marker_mode", 0, {17}, 0.5}, {"refresh_floor_marks", 0, {1}, 0.5}}},
      {"refresh alone", refresh_only, {{"refresh_floor_marks", 0, {0}, 1.5}}},
      {"detection mode just before moment 1", std::make_shared<act::update_detect_so>(9),
       {{"set_marker_mode", 0, {9}, std::nextafter(1.5, 0.0)}}},
      {"radar touched just before moment 2", ladar, {{"touch_radar", 0, {12, 40}, std::nextafter(2.0, 0.0)}}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    c.suborder->run(&view, chains, timing);
    EXPECT_EQ(Played(), c.expected);
  }
  // The table sees only the last wait before each command, so the delayed update is run once more
  // and the raw log is read for the wait of 5.0 in front of it.
  Reset();
  delayed->run(&view, chains, timing);
  Start();
  ASSERT_GE(view.play_log.size(), 2u);
  EXPECT_EQ(view.play_log[0].numbers, std::vector<double>{5.0}) << "the delay counts from moment 8";
}

TEST_F(MarkerSuborderTest, TheDetectionModeIsReachedBeforeTheWorkOfMomentOne) {
  act::update_detect_so detect(5);
  Run(detect);
  const auto& anchors = chains.second.anchors;
  ASSERT_EQ(anchors.size(), 1u);
  // The anchors are keyed by time in ascending order, so work queued here runs before that of
  // moment 1 without a noticeable gap.
  EXPECT_LT(anchors.begin()->first, timing.moments[1]);
  EXPECT_EQ(anchors.begin()->first, std::nextafter(timing.moments[1], 0.0)) << "the greatest double below it";

  // std::nextafter from 0 towards 0 gives 0, so the time can't turn negative. The first anchor is
  // still there, which is why the check counts the key 0.0 and not the size.
  timing.moments[1] = 0.0;
  act::update_detect_so at_start(6);
  Run(at_start);
  EXPECT_EQ(anchors.count(0.0), 1u) << "a moment of 0 stays 0";
}

TEST_F(MarkerSuborderTest, AHiddenMarkerNeedsALiveWatchAndNeverStartsBeforeZero) {
  // The test holds the owning pointer to the end, so the watch stays alive for both later runs.
  auto watch = std::make_shared<int>(0);
  act::hide_marker_t expired(4, std::weak_ptr<void>());
  Run(expired);
  EXPECT_TRUE(Played().empty()) << "a watch gone before the action pushes nothing";
  // Not even an empty wait may be left behind.
  EXPECT_TRUE(chains.second.anchors.empty());

  Reset();
  const auto live = act::make_hide_marker(4, watch);
  Run(*live);
  // The marker is hidden a tenth of a second before moment 1: 1.5 - 0.1 = 1.4.
  EXPECT_EQ(Played(), (std::vector<played_at_t>{{"hide_marker", 4, {1}, 1.4}}));

  Reset();
  // The same suborder is run again with a moment so early that the subtraction would give -0.05.
  timing.moments[1] = 0.05;
  Run(*live);
  EXPECT_EQ(Played(), (std::vector<played_at_t>{{"hide_marker", 4, {1}, 0.0}})) << "0.05 - 0.1 becomes 0";
}

TEST_F(MarkerSuborderTest, EffectShakeSoundAndFooterSuborderTimes) {
  struct case_t {
    const char* name;
    std::shared_ptr<act::suborder_t> suborder;
    std::vector<played_at_t> expected;
  };
  // The constructor takes strength, late and length, unlike the maker below. The lead is a share
  // of the length: 0.5 x 0.4 = 0.2 s, so the start is 1.3 s, or 3.8 s when counted from moment 6.
  auto early_shake = std::make_shared<act::shake_so>(0.75, 0, 0.4);
  early_shake->lead = 0.5;
  // The builders' maker takes the values in the shake's own order: strength, length, late, lead.
  auto late_shake = act::make_shake_so(0.75, 0.4, 1, 0.5);
  // The area's far edges lie outside it, so {2, 2, 3, 3} is the single cell (2, 2). Being late,
  // the effect comes at 5.0 + 0.25 = 5.25 s.
  auto late_effect = std::make_shared<act::effect_so>(31, 0x21000111, 2, 6, velkor::battle::grid_rect_t{2, 2, 3, 3});
  late_effect->late = 1;
  late_effect->offset = 0.25;
  // The aim is the middle between the first and last cell: for {3, 4, 5, 6}, (3 + 5 - 1) / 2 = 3.5
  // and (4 + 6 - 1) / 2 = 4.5. The cell (4, 4) fits halves going to the even neighbour, 3.5 up and
  // 4.5 down. The single effect takes its place from the second of its two areas, at 5, 5.
  const case_t cases[] = {
      {"a shake starts lead x length before moment 1", early_shake, {{"shake", 0, {0.75, 0.4}, 1.5 - 0.2}}},
      {"a late shake counts from moment 6", late_shake, {{"shake", 0, {0.75, 0.4}, 4.0 - 0.2}}},
      {"a unit flash plays effect 25 over its unit at moment 1",
       std::make_shared<act::flash_unit_so>(6, velkor::battle::grid_rect_t{2, 3, 3, 4}), {{"play_effect", 6, {25, 2, 3}, 1.5}}},
      {"a late single effect counts its offset from moment 8",
       std::make_shared<act::singly_so>(40, 6, velkor::battle::grid_rect_t{0, 0, 1, 1},
                                        velkor::battle::grid_rect_t{5, 5, 6, 6}, 0.1, true),
       {{"play_effect", 6, {40, 5, 5}, 5.0 + 0.1}}},
      {"an effect over {3, 4, 5, 6} aims at (3.5, 4.5), cell (4, 4)",
       std::make_shared<act::effect_so>(31, 0x21000111, 2, 6, velkor::battle::grid_rect_t{3, 4, 5, 6}),
       {{"directed_effect_to_cells", 6, {31, 2, 3.5, 4.5, 4, 4}, 1.5}}},
      {"a one-cell effect aims at its cell", late_effect, {{"directed_effect_to_cells", 6, {31, 2, 2, 2, 2, 2}, 5.25}}},
      {"a late sound at moment 6",
       std::make_shared<act::sound_so>(std::make_shared<const std::string>("sc165"), 0.5f, 1),
       {{"play_sound", 0, {0.5}, 4.0}}},
      {"another sound at moment 1",
       std::make_shared<act::sound_so>(std::make_shared<const std::string>("sc165"), 1.0f, 0),
       {{"play_sound", 0, {1.0}, 1.5}}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    c.suborder->run(&view, chains, timing);
    EXPECT_EQ(Played(), c.expected);
  }
}

TEST_F(MarkerSuborderTest, AnEffectWithAnInvalidAreaAimsAtNoCell) {
  // The bit pattern is that of the smallest 32-bit integer, -2147483648. Only the first x edge
  // gets it, so z has to come out as usual.
  constexpr std::int32_t kInvalid = static_cast<std::int32_t>(0x80000000u);
  act::effect_so effect(31, 1, 0, 6, velkor::battle::grid_rect_t{kInvalid, 2, 5, 3});
  Run(effect);
  const std::vector<played_at_t> played = Played();
  ASSERT_EQ(played.size(), 1u);
  // The numbers are checked one by one because a NaN would make a comparison of the whole record
  // fail.
  const std::vector<double>& numbers = played[0].numbers;
  ASSERT_EQ(numbers.size(), 6u);
  EXPECT_TRUE(std::isnan(numbers[2])) << "x is not a number";
  EXPECT_EQ(numbers[3], 2.0);
  EXPECT_EQ(numbers[4], static_cast<double>(kInvalid)) << "and its cell coordinate is the invalid value";
  EXPECT_EQ(numbers[5], 2.0);
}

TEST_F(MarkerSuborderTest, AFooterAlwaysWaitsForMomentEightAndEqualTimesShareAWait) {
  act::footer_so footer(6, std::make_shared<const std::string>("Potion"));
  act::footer_so second(7, std::make_shared<const std::string>("Herb"));
  act::marker_blind_so blind(0);
  // Nothing is filled in, since only the time at which this is queued matters here.
  act::scope_so scope;
  Run(footer);
  Run(second);
  Run(blind);
  Run(scope);
  // Four suborders make two anchors, at 4.0 and 5.0 s, because equal times share one.
  EXPECT_EQ(chains.second.anchors.size(), 2u) << "moment 8 for the footers, moment 6 for the others";
  Start();
  // The unit and text are joined to check the order too: footers queued at the same time are shown
  // in the order they were run.
  std::vector<std::string> footers;
  for (const played_command_t& command : view.play_log)
    if (command.operation == "footer_text") footers.push_back(std::to_string(command.serial) + " " + command.text);
  EXPECT_EQ(footers, (std::vector<std::string>{"6 Potion", "7 Herb"}));
}

}  // namespace
