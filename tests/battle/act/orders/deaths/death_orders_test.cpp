// The death sequence and the removal orders played on the recording view under a fake clock: the
// death pose, the battle script's "kill" and "seize" events with their variables, the wait for
// the "DEAD" motion and the actor taken off.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/act/sequence/action_handovers.h"
#include "battle/act/anchor_chain.h"
#include "battle/act/orders.h"
#include "battle/act/orders/deaths/removal_orders.h"
#include "battle/act/timing.h"
#include "lua/script_variables.h"
#include "tests/battle/act/play_fixture.h"
#include "tests/data/game_tables_fixture.h"
#include "vlib/records/fld_table_records.h"

namespace {

namespace act = velkor::battle::act;
using velkor::Interface::played_command_t;

constexpr std::int32_t kUnit = 0x20000007;
constexpr std::int32_t kKind = 0x21000140;
// This kind has no row in the unit table, so orders for it get no motion wait and other delays can
// be measured alone.
constexpr std::int32_t kUnknownKind = 0x21FFFF00;
constexpr double kDeadLength = 1.25;
// The fake clock moves in whole frames, so a command may start a little after the moment it is
// due; two frames are allowed for that.
constexpr double kSlack = 2 * act_test::kFrame;

class DeathTest : public act_test::PlayFixture {
 protected:
  void SetUp() override {
    view.motion_lengths[{kUnit, "DEAD"}] = kDeadLength;
    // Script variables live outside the fixture. They are erased before and after so that a value
    // from another test cannot pass for one set by this sequence.
    EraseScriptVar("BtlParam");
    EraseScriptVar("BtlResult");
  }
  void TearDown() override {
    EraseScriptVar("BtlParam");
    EraseScriptVar("BtlResult");
  }

  // The sequence from a node reached at 0; answers the node it hands back.
  std::shared_ptr<velkor::driver::node_t> Stage(const act::fate_staging_t& staging) {
    // The sequence hangs from a zero wait on the second driver, so start times read directly as
    // delays from its beginning.
    auto after = act::stage_fate(view, view.wait_time(view.second_driver(), 0.0), staging);
    Drive();
    return after;
  }

  // The first recorded command of one operation; null when none ran.
  const played_command_t* First(const std::string& operation) const {
    // The answer points into the log, so it must not be used after the log is cleared.
    for (const played_command_t& command : view.play_log)
      if (command.operation == operation) return &command;
    return nullptr;
  }
};

// Gives a staging with the unit, kind, area, mode and token filled in; tests switch on the flags
// they need afterwards.
act::fate_staging_t Staging(std::int32_t mode) {
  act::fate_staging_t staging;
  staging.unit = kUnit;
  staging.kind = kKind;
  staging.area = {3, 4, 4, 5};
  staging.mode = mode;
  staging.token = std::make_shared<int>(0);
  return staging;
}

TEST_F(DeathTest, AKillPosesRaisesTheEventWaitsForTheMotionAndTakesTheActorOff) {
  act::fate_staging_t staging = Staging(0);
  staging.result = true;
  staging.wait_for_motion = true;
  const std::weak_ptr<int> token = staging.token;
  staging.token.reset();
  Stage(staging);
  // The actor leaves half a second after the motion ends: 1.25 + 0.5 = 1.75 s.
  const double off = kDeadLength + 0.5;
  // These four start together at the beginning; only the removal and the release below are held
  // back by the motion.
  for (const char* command : {"anime", "attach", "raise_event", "wait_event"}) {
    ASSERT_EQ(Only(command).size(), 1u) << command;
    EXPECT_NEAR(Only(command)[0].start, 0.0, kSlack) << command;
  }
  for (const char* command : {"dead", "release"}) {
    ASSERT_EQ(Only(command).size(), 1u) << command;
    EXPECT_NEAR(Only(command)[0].start, off, kSlack) << command;
  }
  ASSERT_NE(First("raise_event"), nullptr);
  EXPECT_EQ(First("raise_event")->text, "kill");
  EXPECT_EQ(First("anime")->numbers[0], 7.0) << "the DEAD motion";
  EXPECT_EQ(First("dead")->numbers, std::vector<double>{0.0}) << "not at once";
  EXPECT_EQ(GetScriptVar("BtlParam"), kKind);
  EXPECT_EQ(GetScriptVar("BtlResult"), 1);
  EXPECT_TRUE(token.expired()) << "the token goes with the release";
}

TEST_F(DeathTest, TheModeChoosesTheEventItsResultTheMotionAndTheSeizeEffect) {
  struct Case {
    std::int32_t mode;
    bool result;  // the record's result flag
    const char* event;
    std::int32_t script_result;
    bool poses;
    bool effect;
  };
  // The kill modes 0 and -2 pass the record's flag on to the script. The seize rows give a flag
  // opposite to the expected result, which shows that the mode decides: 1 and 4 give 1, while 2, 3
  // and 5 give 0. Mode 3 alone has no pose, and modes 4 and 5 add the effect.
  for (const Case& c : {Case{0, false, "kill", 0, true, false}, Case{-2, true, "kill", 1, true, false},
                        Case{1, false, "seize", 1, true, false}, Case{2, true, "seize", 0, true, false},
                        Case{3, true, "seize", 0, false, false}, Case{4, false, "seize", 1, true, true},
                        Case{5, true, "seize", 0, true, true}}) {
    SCOPED_TRACE(c.mode);
    // First answers the earliest match, so without clearing the log it would keep finding the
    // commands of the first case.
    view.play_log.clear();
    act::fate_staging_t staging = Staging(c.mode);
    staging.result = c.result;
    Stage(staging);
    ASSERT_NE(First("raise_event"), nullptr);
    EXPECT_EQ(First("raise_event")->text, c.event);
    EXPECT_EQ(GetScriptVar("BtlResult"), c.script_result);
    EXPECT_EQ(First("anime") != nullptr, c.poses);
    EXPECT_EQ(First("play_effect") != nullptr, c.effect);
    if (c.effect) { EXPECT_EQ(First("play_effect")->numbers[0], 31.0); }
    EXPECT_NE(First("dead"), nullptr);
  }
}

TEST_F(DeathTest, AVanishingUnitSkipsPoseEventAndWaitButNotTheSeizeEffect) {
  for (const std::int32_t mode : {0, 4}) {
    SCOPED_TRACE(mode);
    view.play_log.clear();
    view.played.clear();
    act::fate_staging_t staging = Staging(mode);
    staging.vanish = true;
    // The wait is asked for on purpose, to show that vanishing overrides it.
    staging.wait_for_motion = true;
    Stage(staging);
    EXPECT_EQ(First("anime"), nullptr);
    EXPECT_EQ(First("raise_event"), nullptr);
    // Mode 4 is the seize mode with an effect, and the effect plays even though the pose and the
    // event are gone.
    EXPECT_EQ(First("play_effect") != nullptr, mode == 4);
    ASSERT_NE(First("dead"), nullptr);
    EXPECT_EQ(First("dead")->numbers, std::vector<double>{1.0}) << "at once";
    // Both records were cleared for this case, so the first and last entries span exactly this
    // sequence.
    EXPECT_NEAR(view.played.back().start, view.played.front().start, kSlack) << "nothing waits";
  }
}

TEST_F(DeathTest, ASilentDeathRaisesNoEventAndTheExactFlagDropsTheHalfSecond) {
  act::fate_staging_t staging = Staging(0);
  staging.silent = true;
  staging.wait_for_motion = true;
  // With this flag the removal comes at 1.25 s, the bare length of the motion, and not at 1.75 s.
  staging.exact_length = true;
  Stage(staging);
  EXPECT_EQ(First("raise_event"), nullptr);
  EXPECT_EQ(First("wait_event"), nullptr);
  ASSERT_EQ(Only("dead").size(), 1u);
  EXPECT_NEAR(Only("dead")[0].start, kDeadLength, kSlack);
  // The variable is set only along with the event, so a silent death leaves it absent after SetUp
  // erased it.
  EXPECT_FALSE(HasScriptVar("BtlParam"));
}

TEST_F(DeathTest, TheSequenceHandsBackTheNodeAfterItsRelease) {
  const auto after = Stage(Staging(0));
  ASSERT_NE(after, nullptr);
  EXPECT_TRUE(after->finished);
  // The node has already finished, and a command hung from it still has to run; this is how a
  // caller continues after the sequence.
  view.wait_time(*after, 0.0);
  Drive(view.now + 1.0);
  EXPECT_EQ(view.played.back().command, "wait_time") << "a later command follows the release";
}

TEST_F(DeathTest, TheOrderOfAKindMissingFromTheUnitTableNeverWaitsForTheMotion) {
  auto order = std::make_shared<act::dead_to_hide_t>(kUnit);
  order->race = kUnknownKind;
  order->value = 0;
  Play({order});
  ASSERT_EQ(Only("dead").size(), 1u);
  // Pose and removal start on the same frame, so the times are compared exactly, without slack.
  // The event's variable still gets the kind, even though the table does not know it.
  EXPECT_EQ(Only("dead")[0].start, Only("anime")[0].start);
  EXPECT_EQ(GetScriptVar("BtlParam"), kUnknownKind);
}

TEST_F(DeathTest, TheOrderWaitsBehindTheUnitsPendingCommandsAndAPlayerSideDeathIsSilent) {
  // A turn of the same unit is left pending until 0.5 s, and the order has to queue behind it.
  view.turn(*view.wait_time(view.second_driver(), 0.5), kUnit, 0, false, false);
  auto order = std::make_shared<act::dead_to_hide_t>(kUnit);
  // With no motion wait from the table, the 0.5 s checked below can only come from the pending
  // turn.
  order->race = kUnknownKind;
  order->player_side = 1;
  Play({order});
  EXPECT_EQ(First("raise_event"), nullptr);
  ASSERT_EQ(Only("dead").size(), 1u);
  EXPECT_NEAR(Only("dead")[0].start, 0.5, kSlack);
}

TEST_F(DeathTest, TheShortOrderWaitsItsDelayThenTakesTheActorOffWithoutAMotion) {
  // The last argument is the delay in seconds, and with no motion wait from this kind it alone
  // sets the time of the removal.
  auto order = std::make_shared<act::dead_to_hide_like_t>(kUnit, kUnknownKind, 1, 0.75);
  Play({order});
  EXPECT_TRUE(Only("anime").empty());
  ASSERT_EQ(Only("dead").size(), 1u);
  EXPECT_NEAR(Only("dead")[0].start, 0.75, kSlack);
}

TEST_F(DeathTest, TheSuborderWaitsForMomentEightOnTheSecondChain) {
  struct Case {
    std::uint8_t animate;
    std::uint8_t vanish;
    bool poses;
    double at_once;
  };
  // The pose needs `animate` set and `vanish` clear, while the "at once" number follows `vanish`
  // alone: 1 and 1 give no pose and 1.0.
  for (const Case& c :
       {Case{0, 0, false, 0.0}, Case{0, 1, false, 1.0}, Case{1, 0, true, 0.0}, Case{1, 1, false, 1.0}}) {
    // Both flags go into one number for the failure message: 10 means animate without vanish, 11
    // means both.
    SCOPED_TRACE(int(c.animate) * 10 + c.vanish);
    // The clock goes back to zero because the new chains start from zero waits and the moment is
    // counted from there.
    view.now = 0.0;
    view.played.clear();
    view.play_log.clear();
    act::anchor_pair_t chains{act::anchor_chain_t(&view, view.wait_time(view.first_driver(), 0.0)),
                              act::anchor_chain_t(&view, view.wait_time(view.second_driver(), 0.0))};
    act::timing_t timing;
    // Moment 8 is the one the suborder waits for, and as the unknown kind adds no motion wait, the
    // removal lands on it in all four cases.
    timing.moments[8] = 0.5;
    act::dead_to_hide_like_so(kUnit, kUnknownKind, c.animate, c.vanish).run(&view, chains, timing);
    Drive();
    EXPECT_EQ(!Only("anime").empty(), c.poses);
    ASSERT_EQ(Only("dead").size(), 1u);
    EXPECT_NEAR(Only("dead")[0].start, 0.5, kSlack);
    EXPECT_EQ(First("dead")->numbers, std::vector<double>{c.at_once});
  }
}

// The kind's flags in the unit table: byte 69 bit 5 (the exact length) and byte 70 bit 2 (wait
// for the motion) are bits 13 and 18 of the first flag word.
constexpr std::uint32_t kWaitForMotion = 1u << 18;
// With the flag word starting at byte 68, low byte first, the positions are (69 - 68) * 8 + 5 = 13
// and (70 - 68) * 8 + 2 = 18.
constexpr std::uint32_t kExactLength = 1u << 13;

// Runs the orders against a unit table written by the test, so that the kind's own flags drive the
// wait. The table support comes from its base class, so it keeps its own view and its own driving
// loop.
class DeathKindTest : public game_tables::GameTablesTest {
 protected:
  void SetUp() override {
    // This override replaces the base SetUp, so the base version has to be called by hand before
    // the view is prepared.
    GameTablesTest::SetUp();
    view.motion_lengths[{kUnit, "DEAD"}] = kDeadLength;
  }

  void WriteKind(std::uint32_t flags) {
    // Starts from a ready-made record for the kind and changes just its first flag word, then
    // writes it as the table's single row.
    velkor::info::unitinf_t record = game_tables::Race(kKind, 1);
    record.flags1 = flags;
    Write("btUnit", std::vector{record});
  }

  // When the actor was taken off.
  double DeadAt() {
    // The latest removal expected is at 0.5 + 1.25 + 0.5 = 2.25 s, so eight seconds leave ample
    // room and still end the loop if something never finishes.
    while (view.now < 8.0) {
      view.now += act_test::kFrame;
      // Both drivers are driven before their answers are combined; calling them inside the
      // condition could skip the second whenever the first still had work.
      const bool first = view.first_driver().drive(act_test::kFrame);
      const bool second = view.second_driver().drive(act_test::kFrame);
      if (!first && !second) break;
    }
    for (const act_test::played_t& played : view.played)
      if (played.command == "dead") return played.start;
    // No expected time is negative, so a removal that never came fails the comparison.
    return -1.0;
  }

  // Must stay ahead of the view, which is constructed from it.
  velkor::advancer::container_t advancers;
  act_test::timed_view_t view{advancers};
};

TEST_F(DeathKindTest, TheKindsFlagsSetTheMotionWaitAndOnlyTheOrdersTakeTheExactLength) {
  struct Case {
    std::uint32_t flags;
    double order;      // dead_to_hide_t and dead_to_hide_like_t
    double suborder;   // from moment 8 at 0.5
  };
  // The third row tells the forms apart: with both flags the orders drop the half second and
  // remove at 1.25 s, while the suborder keeps it and removes at 2.25 s. The last row shows that
  // the exact flag does nothing without the wait.
  for (const Case& c : {Case{0, 0.0, 0.5}, Case{kWaitForMotion, kDeadLength + 0.5, 0.5 + kDeadLength + 0.5},
                        Case{kWaitForMotion | kExactLength, kDeadLength, 0.5 + kDeadLength + 0.5},
                        Case{kExactLength, 0.0, 0.5}}) {
    SCOPED_TRACE(c.flags);
    WriteKind(c.flags);
    // Forms 0 and 1 are the two orders, played from time zero; form 2 is the suborder, which first
    // waits for moment 8.
    for (int form = 0; form < 3; ++form) {
      SCOPED_TRACE(form);
      view.now = 0.0;
      view.played.clear();
      if (form == 0) {
        auto order = std::make_shared<act::dead_to_hide_t>(kUnit);
        order->race = kKind;
        act::play_orders(&view, {order});
      } else if (form == 1) {
        auto order = std::make_shared<act::dead_to_hide_like_t>(kUnit, kKind, 1, 0.0);
        // A vanishing unit would skip the motion wait, and the kind's flags would then make no
        // difference.
        order->vanish = 0;
        act::play_orders(&view, {order});
      } else {
        act::anchor_pair_t chains{act::anchor_chain_t(&view, view.wait_time(view.first_driver(), 0.0)),
                                  act::anchor_chain_t(&view, view.wait_time(view.second_driver(), 0.0))};
        act::timing_t timing;
        timing.moments[8] = 0.5;
        act::dead_to_hide_like_so(kUnit, kKind, 1, 0).run(&view, chains, timing);
      }
      EXPECT_NEAR(DeadAt(), form == 2 ? c.suborder : c.order, kSlack);
    }
  }
}

}  // namespace
