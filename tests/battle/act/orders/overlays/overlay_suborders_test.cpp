// The overlay suborders: each switches its overlay at its moment of the second chain, and the
// time stop is kept by the battle's running stop only.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/act/orders/overlays/floor_effect_suborders.h"
#include "battle/act/orders/overlays/floor_timer_orders.h"
#include "battle/core/system.h"
#include "tests/battle/act/suborder_chains_fixture.h"
#include "tests/battle/battle_system_fixture.h"

namespace {

namespace act = velkor::battle::act;
using velkor::Interface::played_command_t;

// Runs single overlay suborders on a pair of chains and checks what reaches the recording view.
// The suborder hangs its commands while the start nodes still hold the chains back; only then are
// the starts let go, and each logged command is flattened to one string of operation, numbers and
// waited seconds. A second fixture pairs a view with a battle system, because the view watches its
// time stop weakly and the stop's holder survives only if the battle's record takes a share.
class OverlaySuborderTest : public act_test::SuborderChainsTest {
 protected:
  std::vector<std::string> Played() const {
    return PlayedAfterWaits([](const played_command_t& command, double wait) {
      std::string line = command.operation;
      // std::to_string writes six decimals, so a flag of true reads 1.000000 and
      // show_dark_so(0.25f, 7) gives "show_dark 0.250000 7.000000" before its " @1.500000".
      for (double number : command.numbers) line += " " + std::to_string(number);
      return line + " @" + std::to_string(wait);
    });
  }
};

TEST_F(OverlaySuborderTest, EachSwitchesItsOverlayAtItsMoment) {
  struct case_t {
    const char* name;
    std::shared_ptr<act::suborder_t> suborder;
    std::string expected;
  };
  const case_t cases[] = {
      {"alert on", std::make_shared<act::show_alert_so>(true), "show_alert 1.000000 @1.500000"},
      {"alert off", std::make_shared<act::show_alert_so>(false), "show_alert 0.000000 @1.500000"},
      {"silence on", std::make_shared<act::show_anacoustic_so>(true), "show_anacoustic 1.000000 @1.500000"},
      {"loss hides the readouts", std::make_shared<act::show_loss_so>(true),
       "show_loss 1.000000 0.000000 @1.500000"},
      {"keyed darkness", std::make_shared<act::show_dark_so>(0.25f, 7), "show_dark 0.250000 7.000000 @1.500000"},
      {"time stop at moment 3", std::make_shared<act::the_world_so>(nullptr), "the_world @2.500000"},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    // A line left from the case before would break the comparison with a one-element list.
    view.play_log.clear();
    // Waits are shared per chain: each case gets chains of its own.
    first_start = std::make_shared<velkor::driver::node_t>();
    second_start = std::make_shared<velkor::driver::node_t>();
    chains = {{&view, view.first_driver().push(first_start)}, {&view, view.second_driver().push(second_start)}};
    c.suborder->run(&view, chains, timing);
    Start();
    EXPECT_EQ(Played(), std::vector<std::string>{c.expected});
  }
}

TEST_F(OverlaySuborderTest, NothingIsMadeWithoutAView) {
  act::show_dark_so dark(0.5f, 1);
  act::the_world_so world(nullptr);
  // Only the view argument is null here; chains and timing are the fixture's, and nothing may be
  // hung on them.
  dark.run(nullptr, chains, timing);
  world.run(nullptr, chains, timing);
  Start();
  EXPECT_TRUE(view.play_log.empty());
}

class TimeStopSuborderTest : public battle_test::BattleSystemTest {
 protected:
  // Declared before the view, which is built on it and so must be destroyed first.
  velkor::advancer::container_t advancers_;
  velkor::Interface::recording_view_t view_{advancers_};
};

TEST_F(TimeStopSuborderTest, OnlyARunningStopKeepsTheViewsHolder) {
  velkor::battle::system_t& system = StartBattle();
  for (const bool running : {false, true}) {
    SCOPED_TRACE(running);
    // Both passes use one system: the record is dropped so that the first runs without a stop, and
    // the second gets a fresh one whose held the suborder must fill.
    system.conditions.stw.reset();
    if (running) system.conditions.stw = std::make_unique<velkor::battle::combined_flags_t::stw_t>();
    auto start = std::make_shared<velkor::driver::node_t>();
    act::anchor_pair_t chains{{&view_, view_.first_driver().push(start)},
                              {&view_, view_.second_driver().push(start)}};
    act::timing_t timing;
    act::the_world_so(&system).run(&view_, chains, timing);
    start->finish();
    for (int frame = 0; frame < 4; ++frame) view_.second_driver().drive(0.0);
    ASSERT_FALSE(view_.play_log.empty());
    EXPECT_EQ(view_.play_log.back().operation, "the_world") << "the stop starts either way";
    if (running) {
      // An expired holder would lock to null and match a record whose held is null, so the holder
      // must be known to live before the two are compared.
      ASSERT_FALSE(view_.time_stop.expired());
      EXPECT_EQ(system.conditions.stw->held, view_.time_stop.lock());
    } else {
      EXPECT_TRUE(view_.time_stop.expired()) << "nobody keeps the stop";
      EXPECT_FALSE(system.conditions.stw) << "no record is made for a stop that is not running";
    }
  }
}

}  // namespace
