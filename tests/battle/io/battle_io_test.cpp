/*
 * Checks what the battle's interface reports about the player, the menus, the floor and the
 * blocker cells. The tests create the interface once and then change the system, the game
 * variables or the player's status, so they also show that its answers follow the current state.
 * Creation itself depends on the top node being alive. The fixture puts the process-wide switch
 * back and empties the interface makers after each test.
 */
#include "battle/io/battle_io.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "battle/act/order.h"
#include "battle/core/combined_flags.h"
#include "battle_records/game_mode_state.h"
#include "battle/logic/targets/blocker_cells.h"
#include "battle/unit/player.h"
#include "camp/camp_io.h"
#include "data/io_factory.h"
#include "data/party/player_status_record.h"
#include "data/sections/game_variables.h"
#include "data/sections/saving_switch.h"
#include "tests/battle/io/battle_io_fixture.h"

namespace battle_io_test {

namespace unit = velkor::battle::unit;
using velkor::battle::io_t;

class BattleIoTest : public battle_test::BattleIoFixture {
 protected:
  void SetUp() override {
    BattleIoFixture::SetUp();
    saved_switch_ = velkor::data::saving_switch();
  }
  void TearDown() override {
    velkor::data::saving_switch() = saved_switch_;
    // Empty makers leave nothing installed for the next test, which the fallback test relies on in
    // its first expectation.
    velkor::data::install_battle_io_maker({});
    velkor::data::install_camp_io_maker({});
    BattleIoFixture::TearDown();
  }
  velkor::data::player_status_t& Status() { return velkor::data::player_status().get_for_write(); }

  std::int32_t saved_switch_ = 0;
};

TEST_F(BattleIoTest, CreationNeedsTheLiveTopNodeAndRaisesTheEventSerial) {
  // The serial is shared by the process and may have any value by now, so the test compares
  // against its starting point.
  const std::int64_t before = velkor::battle::act::event_serial();
  const auto io = io_t::create();
  ASSERT_TRUE(io);
  EXPECT_EQ(velkor::battle::act::event_serial(), before + 1);
  EXPECT_EQ(io->system, system_);
  EXPECT_TRUE(io->in_battle());
  EXPECT_EQ(io->get_battle_view(), system_->view.get());

  // The fixture's node and the system's controller are both released; after that no interface can
  // be created, and the failed attempt must leave the serial alone.
  node_.reset();
  system_->controller.reset();
  EXPECT_FALSE(io_t::create());
  EXPECT_EQ(velkor::battle::act::event_serial(), before + 1) << "no interface, no serial";
}

TEST_F(BattleIoTest, MakeIoPrefersTheBattleAndFallsBackToTheCamp) {
  EXPECT_FALSE(velkor::data::make_io()) << "nothing installed";
  velkor::battle::install_battle_io();
  velkor::camp::install_camp_io();
  // Both makers are installed at this point, so getting a battle interface shows that the battle
  // is asked first.
  auto io = velkor::data::make_io();
  ASSERT_TRUE(io);
  EXPECT_TRUE(io->in_battle());
  node_.reset();
  system_->controller.reset();
  io = velkor::data::make_io();
  ASSERT_TRUE(io);
  EXPECT_FALSE(io->in_battle());
  EXPECT_NE(dynamic_cast<velkor::camp::camp_io_t*>(io.get()), nullptr);
}

TEST_F(BattleIoTest, WithoutAPlayerQueriesAnswerTheCampValues) {
  Status().hp = 80.0;
  Status().mp = 10;
  // The 25 must not show up in the gauge result below: without a player the pair is 0 and the
  // status record's 10.
  velkor::data::set_ivalue(14, 25);
  const auto io = io_t::create();
  ASSERT_TRUE(io);
  EXPECT_FALSE(io->has_player_unit());
  EXPECT_EQ(io->get_player_hp(), (std::pair<double, double>{0.0, 80.0}));
  EXPECT_EQ(io->get_player_gauge14(), (std::pair<int32_t, int32_t>{0, 10}));
  EXPECT_FALSE(io->player_has_condition_37());
  EXPECT_FALSE(io->player_has_condition_107());
  EXPECT_TRUE(io->get_player_skills().empty());
  EXPECT_TRUE(io->get_player_devil_skills().empty());
  EXPECT_FALSE(io->can_call_valet(0x21000002));
  // A negative stored value is reported as 0, so the camp's figure never appears below zero.
  Status().hp = -5.0;
  EXPECT_EQ(io->get_player_hp(), (std::pair<double, double>{0.0, 0.0}));
}

TEST_F(BattleIoTest, PlayerHpIsZeroBelowOneAndCappedAtTheMaximum) {
  auto player = AddRealPlayer();
  const auto io = io_t::create();
  ASSERT_TRUE(io);
  const double maximum = player->get_max_hp();
  struct Case {
    double raw, current;
  };
  // Half a point counts as nothing left, exactly 1 is kept, and 100 above the maximum is cut back
  // to the maximum.
  for (const Case& c : {Case{0.5, 0.0}, Case{1.0, 1.0}, Case{maximum + 100.0, maximum}}) {
    player->store_hp(c.raw);
    EXPECT_EQ(io->get_player_hp(), (std::pair<double, double>{c.current, maximum})) << c.raw;
  }
}

TEST_F(BattleIoTest, GaugeFourteenWithAPlayerNeverTakesANegativeCap) {
  AddRealPlayer();
  const auto io = io_t::create();
  struct Case {
    int32_t gauge, cap, first;
  };
  // The first number is the gauge limited by the cap, the second the raw gauge. A gauge of 12
  // under a cap of 10 gives 10 and 12. A cap of -4 counts as 0, so 3 becomes 0, but a gauge of -2
  // stays -2 because only the cap is raised to zero.
  for (const Case& c : {Case{5, 10, 5}, Case{12, 10, 10}, Case{3, -4, 0}, Case{-2, 5, -2}}) {
    velkor::data::set_ivalue(14, c.gauge);
    Status().mp = c.cap;
    EXPECT_EQ(io->get_player_gauge14(), (std::pair<int32_t, int32_t>{c.first, c.gauge}))
        << c.gauge << " " << c.cap;
  }
}

TEST_F(BattleIoTest, MenusAreAllowedUnderTheSavingSwitchWhateverTheBattleForbids) {
  const auto io = io_t::create();
  struct Case {
    int32_t on;
    bool forbidden, allowed;
  };
  // With the switch at 0 the battle's own ban decides; with it at 1 the ban has no effect.
  for (const Case& c :
       {Case{0, false, true}, Case{0, true, false}, Case{1, true, true}, Case{1, false, true}}) {
    velkor::data::saving_switch() = c.on;
    system_->save_disabled = c.forbidden;
    EXPECT_EQ(io->is_menu_allowed(), c.allowed) << c.on << " " << c.forbidden;
  }
  system_->save_disabled = false;
}

TEST_F(BattleIoTest, InputIsHeldOnlyDuringTheLossCountdown) {
  const auto io = io_t::create();
  EXPECT_TRUE(io->is_input_free());
  // With the countdown present, here at 3, input is held; without one it is free.
  system_->conditions.loss = std::make_unique<std::int32_t>(3);
  EXPECT_FALSE(io->is_input_free());
  system_->conditions.loss.reset();
}

TEST_F(BattleIoTest, FloorFlagAndKeyComeFromTheFloorSetUp) {
  const auto io = io_t::create();
  // This state outlives the test, so a copy is taken and written back before the floor key is
  // checked.
  const velkor::battle::game_mode_state_t saved = velkor::battle::game_mode_state();
  velkor::battle::game_mode_state().floor_flag = true;
  EXPECT_TRUE(io->get_battle_global_flag());
  velkor::battle::game_mode_state() = saved;
  ASSERT_TRUE(system_->floor_state);
  system_->floor_state->floor_key = 2005;
  EXPECT_EQ(io->get_floor_number(), 2005);
}

TEST_F(BattleIoTest, BlockerCellsLiveOnlyInTheReturnedHandle) {
  const auto io = io_t::create();
  auto handle = io->register_blocker_cells();
  ASSERT_TRUE(handle);
  auto& registry = velkor::battle::logic::blocker_cell_registry::instance();
  auto live = registry.live();
  ASSERT_FALSE(live.empty());
  EXPECT_EQ(live.back().get(), handle.get());
  EXPECT_EQ(live.back()->value, 1);
  // The list holds owning pointers of its own. Unless it is emptied first, the cells would survive
  // the reset of the handle and the watch would not expire.
  live.clear();
  const std::weak_ptr<void> watch = handle;
  handle.reset();
  EXPECT_TRUE(watch.expired());
}

TEST_F(BattleIoTest, MeddlingCellsJoinTheSameRegistryAsTreatmentOneWhileHeld) {
  using velkor::stratum::grid_no;
  auto& registry = velkor::battle::logic::blocker_cell_registry::instance();
  // Cell 9 is given twice and out of order; the set keeps it once, leaving 4 and 9.
  auto cells = velkor::battle::logic::make_meddling_cells({grid_no{9}, grid_no{4}, grid_no{9}});
  ASSERT_FALSE(registry.live().empty());
  EXPECT_EQ(registry.live().back(), cells);
  EXPECT_EQ(cells->value, 1);
  EXPECT_EQ(cells->cells, (std::set<std::int32_t>{4, 9}));
  const std::weak_ptr<void> watch = cells;
  cells.reset();
  EXPECT_TRUE(watch.expired()) << "the registry only watches";
}

}  // namespace battle_io_test
