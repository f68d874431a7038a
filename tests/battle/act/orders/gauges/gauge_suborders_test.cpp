// The gauge and cockpit suborders and the HP-change step, run on an action's chains of the
// recording view.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/act/anchor_chain.h"
#include "battle/act/orders/views/display_suborders.h"
#include "battle/act/snapshots/hp_ex.h"
#include "battle/act/snapshots/hp_presentation.h"
#include "battle/act/orders.h"
#include "battle/act/orders/deaths/removal_orders.h"
#include "battle/act/orders/deaths/reward_orders.h"
#include "battle/act/timing.h"
#include "battle/act/orders/gauges/unit_display_orders.h"
#include "battle/core/recording_view.h"
#include "tests/battle/act/suborder_chains_fixture.h"
#include "scene/node/advancer.h"

namespace {

namespace act = velkor::battle::act;
using velkor::Interface::played_command_t;

// Runs display suborders, and the HP-change step directly, on the fixture's chains and compares
// the resulting commands as lines of text. Running a suborder only queues work at points in time
// on the chains; Start() then plays it and Played() renders the log. Each loop pass therefore
// clears the play log and the second chain's anchors first, then runs, starts and compares.
// Leaving either in place would mix one case's commands into the next.
constexpr std::int32_t kUnit = 9;
constexpr velkor::battle::grid_rect_t kArea{2, 3, 3, 4};

// Moment i is at 1 + i / 2 seconds; Played() names each command with the last wait before it.
class GaugeSuborderTest : public act_test::SuborderChainsTest {
 protected:
  // Each line is the operation, the unit, the numbers and the wait. std::to_string writes six
  // decimals, so MP 3 of 7 at moment 0 reads "show_mp 0 3.000000 7.000000 @1.000000".
  std::vector<std::string> Played() const {
    return PlayedAfterWaits([](const played_command_t& command, double wait) {
      std::string line = command.operation + " " + std::to_string(command.serial);
      for (double number : command.numbers) line += " " + std::to_string(number);
      return line + " @" + std::to_string(wait);
    });
  }
};

// Formats the wait with the same std::to_string as Played(), so expected and recorded suffixes
// match character for character.
std::string At(double seconds) { return " @" + std::to_string(seconds); }

TEST_F(GaugeSuborderTest, TheConsumedValuesShowOnlyWhatWasSetAtMomentZero) {
  struct case_t {
    const char* name;
    void (*fill)(act::show_consumed_t&);
    std::vector<std::string> expected;
  };
  // Moment 0 is at 1.0 s and moment 3 at 1 + 3 / 2 = 2.5 s, so cues a quarter second later come at
  // 2.75. The DP case sets no maximum and shows 0 for it. The player's HP gauge carries unit 0,
  // while the TP gauge carries the unit's own number.
  const case_t cases[] = {
      {"only MP: one command", [](act::show_consumed_t& s) { s.mp = 3, s.max_mp = 7; },
       {"show_mp 0 3.000000 7.000000" + At(1.0)}},
      {"DP truncated toward zero", [](act::show_consumed_t& s) { s.dp = 7.9f; },
       {"show_dp 0 7.000000 0.000000" + At(1.0)}},
      {"HP and TP", [](act::show_consumed_t& s) { s.hp = 12.5, s.max_hp = 40.0, s.tp = 50, s.max_tp = 100; },
       {"show_pc_hp 0 12.500000 40.000000 0.000000" + At(1.0),
        "show_tp 9 50.000000 100.000000 0.000000" + At(1.0)}},
      {"cues a quarter second after moment 3",
       [](act::show_consumed_t& s) { s.cues = std::make_shared<std::vector<velkor::sound::voice_t>>(); },
       {"se_speak 0" + At(2.75)}},
      {"nothing set", [](act::show_consumed_t&) {}, {}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    view.play_log.clear();
    chains.second.anchors.clear();
    // A new suborder for each case keeps the fields that the case doesn't fill at their unset
    // values, which is what decides that a gauge is left out.
    auto shown = std::make_unique<act::show_consumed_t>(kUnit);
    c.fill(*shown);
    Run(*shown);
    Start();
    std::vector<std::string> played = Played();
    // The cue command's own numbers are the view's; only its time matters here.
    for (std::string& line : played)
      if (line.starts_with("se_speak")) line = "se_speak 0" + line.substr(line.find(" @"));
    EXPECT_EQ(played, c.expected);
  }
}

TEST_F(GaugeSuborderTest, AnHpSuborderPrefersThePlayersGaugeAndAlwaysUpdatesTheFooter) {
  struct case_t {
    std::uint8_t target, immediate;
    std::vector<std::string> expected;
  };
  // The footer takes the maximum before the current HP, 40 then 12, the reverse of the two gauges
  // below.
  const std::string footer = "footer_hp 9 1.000000 40.000000 12.000000";
  // Target 3 shows the player's gauge and not the companion's as well, 2 shows the companion's,
  // and 0 shows neither. The ordinary time is moment 8, 1 + 8 / 2 = 5.0 s; the immediate case
  // comes at 0.0 instead.
  const case_t cases[] = {
      {3, 0, {"show_pc_hp 0 12.000000 40.000000 0.000000" + At(5.0), footer + At(5.0)}},
      {2, 0, {"show_valet_hp 9 12.000000 40.000000" + At(5.0), footer + At(5.0)}},
      {0, 1, {footer + At(0.0)}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.target));
    view.play_log.clear();
    chains.second.anchors.clear();
    act::show_hp_t shown;
    shown.target = c.target;
    shown.serial = kUnit;
    shown.hp = 12.0;
    shown.max_hp = 40.0;
    shown.extra = 1;
    shown.immediate = c.immediate;
    Run(shown);
    Start();
    EXPECT_EQ(Played(), c.expected);
  }
}

TEST_F(GaugeSuborderTest, ALevelUpShowsLevelThenHpAndTheMarkOnlyForLevelsGained) {
  // A gain of -1 is treated like 0: level and HP are still shown, without a mark.
  for (const std::int32_t gain : {0, -1, 2}) {
    SCOPED_TRACE(gain);
    view.play_log.clear();
    chains.second.anchors.clear();
    act::show_levelup_t shown;
    shown.target = 2;
    shown.serial = kUnit;
    shown.area = kArea;
    shown.level = 6;
    shown.hp = 30.0;
    shown.max_hp = 45.0;
    shown.gain = gain;
    Run(shown);
    Start();
    std::vector<std::string> expected{"show_valet_level 9 6.000000" + At(5.0),
                                      "show_valet_hp 9 30.000000 45.000000" + At(5.0)};
    // The numbers are the area's four edges and a closing 1. The leading 2 is the area's first
    // edge, not the gain of 2.
    if (gain > 0) expected.push_back("pop_level_up 9 2.000000 3.000000 3.000000 4.000000 1.000000" + At(5.0));
    EXPECT_EQ(Played(), expected);
  }
}

TEST_F(GaugeSuborderTest, TheCompanionPanelComesAtMomentSixAndATurnChangePushesNothing) {
  // The values are distinct where it matters, so a swapped pair shows in the line: companion 4,
  // level 3, HP 20 of 25, turn key 2, turn flag 1. Unit 9 is the command's unit and not one of its
  // numbers.
  act::valet_cockpit_fields_t fields;
  fields.valet = 4;
  fields.level = 3;
  fields.hp = 20.0;
  fields.max_hp = 25.0;
  fields.serial = kUnit;
  fields.turn_key = 2;
  fields.turn_flag = 1;
  act::add_valet_cockpit_so panel(fields);
  act::show_valet_turn_t turn(5, 1, 2);
  Run(panel);
  // The turn change runs on the same chains as the panel, so anything it pushed would appear as an
  // extra line below.
  Run(turn);
  Start();
  EXPECT_EQ(Played(), (std::vector<std::string>{
                          "add_valet_cockpit 9 4.000000 3.000000 20.000000 25.000000 2.000000 1.000000" + At(4.0)}));
}

TEST_F(GaugeSuborderTest, AnHpChangeDropsTheFractionLeftByTheSeparateValueAndPopsItLater) {
  // The last field tells whether the step answers the very node it was given or a different one.
  struct case_t {
    const char* name;
    bool record;
    double hp_value;
    std::vector<std::string> expected;
    bool answers_node;
  };
  // These are the first two lines in every case with a record. Both take 50 of 60 from it, and the
  // footer also opens with the record's last value, 4.
  const std::string gauge = "show_pc_hp 0 50.000000 60.000000 0.000000 @1.000000";
  const std::string footer = "footer_hp 9 4.000000 60.000000 50.000000 @1.000000";
  const std::string area = " 2.000000 3.000000 3.000000 4.000000 ";
  // The record's change is 30. Less 29.8 it leaves 0.2, under half a point, so only 29.8 pops;
  // less 12 it leaves 18, which pops first and 12 after it. The suffix is the length of the last
  // wait and not a time on the clock, so 0.4 after 1.0 means a further wait. The given node comes
  // back unless the record's own part was popped.
  const case_t cases[] = {
      {"30 less 29.8 leaves under half a point", true, 29.8,
       {gauge, footer, "pop_hp_number 9" + area + "29.800000 0.000000 @0.400000"}, true},
      {"30 less 12 pops the rest first", true, 12.0,
       {gauge, footer, "pop_hp_number 9" + area + "18.000000 1.000000 @1.000000",
        "pop_hp_number 9" + area + "12.000000 0.000000 @0.400000"},
       false},
      {"the record alone", true, 0.0, {gauge, footer, "pop_hp_number 9" + area + "30.000000 1.000000 @1.000000"},
       false},
      {"no record", false, 12.0, {"pop_hp_number 9" + area + "12.000000 0.000000 @0.400000"}, true},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    view.play_log.clear();
    chains.second.anchors.clear();
    const act::hp_ex healed(20.0, 50.0, 60.0, 30.0, 4);
    // The step hangs its work on this one-second wait, and the node is kept to compare with the
    // one answered.
    const auto node = act::cached_wait_time(chains.second, 1.0);
    // A null record leaves out the gauge, the footer and the record's pop; only the separate value
    // is shown.
    const auto answered =
        act::present_hp_change(view, node, kUnit, 1, kArea, kArea, c.record ? &healed : nullptr, true, c.hp_value);
    Start();
    EXPECT_EQ(Played(), c.expected);
    EXPECT_EQ(answered == node, c.answers_node);
  }
}

}  // namespace
