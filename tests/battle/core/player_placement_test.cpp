// Placing the player and its companions, the services around the player unit and the settling
// of the party, as the recording view plays them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <string>
#include <vector>

#include "battle/core/recording_view.h"
#include "battle/core/system.h"
#include "battle/unit/creation.h"
#include "battle/unit/player.h"
#include "battle/unit/valet.h"
#include "data/party/player_status_record.h"
#include "data/passives/passive_table.h"
#include "data/sections/game_sections.h"
#include "data/sections/game_variables.h"
#include "platform/clock/clock.h"
#include "platform/clock/elapsed_time.h"
#include "tests/battle/battle_system_fixture.h"
#include "tests/battle/test_unit.h"
#include "vlib/records/info_lookups.h"

namespace {

using velkor::Interface::played_command_t;
using velkor::Xorshift::xorshift_t;
using velkor::battle::grid_point_t;
using velkor::battle::kInvalidCoordinate;
using velkor::battle::system_t;
namespace data = velkor::data;
namespace unit = velkor::battle::unit;

constexpr std::int32_t kPlayer = 0x21000001;
// A second form for the player with 50 HP against 10, which makes visible whose maximum limits the
// HP that is carried over.
constexpr std::int32_t kForm = 0x21000002;
constexpr std::int32_t kValetA = 0x21000010;
constexpr std::int32_t kValetB = 0x21000011;

// Both player forms are created with flag 0x20, and the companions leave it unset.
velkor::info::unitinf_t Character(std::int32_t id, float max_hp, std::uint8_t flag_a = 0) {
  auto record = battle_test::UnitInfo(id, 1, max_hp, flag_a);
  record.kind = 1;
  return record;
}

// Bit 0x02 marks a condition that survives settling. Settling removes a condition without it from
// a unit on the floor.
velkor::info::conditioninf_t ConditionRecord(std::int32_t id, bool lasting) {
  auto record = game_tables::Zeroed<velkor::info::conditioninf_t>();
  record.id = id;
  record.flags_50 = lasting ? 0x02 : 0x00;
  return record;
}

// The entry keeps the pointer to the record and not a copy, so the record has to outlive the held
// set. A test that only needs the id leaves it null.
void Hold(data::condition_map_t& map, std::int32_t id, const velkor::info::conditioninf_t* record = nullptr,
          double remaining = 3.0) {
  map.append(data::passive_kind(1), data::condition_entry_t{id, 0, nullptr, record, remaining});
}

// The appearance line's globals are process-wide; a test puts them back.
struct SavedAppearLine {
  // The values are read when the object is created, so it must come before the test's first change
  // to them. The destructor writes them back even when an assertion ends the test early.
  std::int32_t speaker = velkor::battle::last_appear_speaker();
  double time = velkor::battle::last_appear_speech_time();
  ~SavedAppearLine() {
    velkor::battle::last_appear_speaker() = speaker;
    velkor::battle::last_appear_speech_time() = time;
  }
};

class PlayerPlacementTest : public battle_test::BattleSystemTest {
 protected:
  void SetUp() override {
    BattleSystemTest::SetUp();
    WriteLevelTable();
    // The table is read for every placement by id, so an id that is missing here, such as
    // 0x21000099, serves as the unknown unit.
    Write<velkor::info::unitinf_t>("btUnit", {Character(kPlayer, 10.0f, 0x20), Character(kForm, 50.0f, 0x20),
                                              Character(kValetA, 30.0f), Character(kValetB, 30.0f)});
    system_ = &StartBattle();
  }
  velkor::Interface::recording_view_t& View() {
    return static_cast<velkor::Interface::recording_view_t&>(*system_->view);
  }
  // Placements only queue their view commands, so a test calls this before it reads the log. Eight
  // rounds of 0.5 advance each driver by 4.0, and alternating between them lets a command on one
  // release a wait on another.
  void Drive() {
    for (int i = 0; i < 8; ++i) {
      system_->view->first_driver().drive(0.5);
      system_->view->second_driver().drive(0.5);
      system_->view->root().drive(0.5);
    }
  }
  // The log is not cleared between calls, so later checks in a test count everything played since
  // the battle began.
  std::vector<played_command_t> Played(const std::string& operation) {
    std::vector<played_command_t> found;
    for (const played_command_t& command : View().play_log)
      if (command.operation == operation) found.push_back(command);
    return found;
  }
  std::shared_ptr<unit::player_unit_t> Player() { return system_->get_player(); }

  system_t* system_ = nullptr;
};

TEST_F(PlayerPlacementTest, AMissingCoordinateComesFromARoomDrawnWithoutSteppingTheGenerator) {
  LoadFloor({
      "1111#2222#3333",
      "1111#2222#3333",
      "1111#2222#3333",
  });
  // The room is the next draw modulo 3, but it is taken without moving the generator. The copy
  // therefore predicts the room, and both placements below land in the same one.
  const std::uint64_t state = system_->rng_locate.state();
  xorshift_t<64> peek(state);
  const std::uint32_t room = peek.next() % 3;
  // Each room is four cells wide, and half the sum of its start and its end gives the centre:
  // columns 5 to 8 give (5 + 9) / 2 = 7. All three rooms have their centre row at 1, so the z
  // check holds for whichever room is drawn.
  const int centre_x[3] = {2, 7, 12};

  auto first = system_->set_player(kPlayer, {1, kInvalidCoordinate}, -1, true);
  ASSERT_TRUE(first.ok);
  EXPECT_EQ(first.player->area.x0, 1) << "the given x is kept";
  EXPECT_EQ(first.player->area.z0, 1);
  // The direction -1 is not valid and is replaced by 4.
  EXPECT_EQ(first.player->dir, 4);
  EXPECT_EQ(system_->rng_locate.state(), state);

  auto second = system_->set_player(kPlayer, velkor::battle::kInvalidPoint, 2, true);
  ASSERT_TRUE(second.ok);
  EXPECT_EQ(second.player->area.x0, centre_x[room]) << "the same room again";
  EXPECT_EQ(second.player->area.z0, 1);
  EXPECT_EQ(system_->rng_locate.state(), state);
  // The cell number is z times the width plus x, here 1 times 14 plus the centre column.
  EXPECT_EQ(system_->general.player_cell, centre_x[room] + 14);
  EXPECT_EQ(system_->units.size(), 1u) << "the old player unit is gone";
  EXPECT_EQ(system_->get_player(), second.player);
  EXPECT_EQ(system_->get_player_serial(), second.player->serial);
  EXPECT_EQ(data::get_signed(0), kPlayer);
}

// The floor is all corridor, so there is no room to supply a missing coordinate. With both
// coordinates given no room is needed, and a corridor cell is accepted.
TEST_F(PlayerPlacementTest, AFloorWithoutRoomsFailsOnlyWhenARoomMustBeDrawn) {
  LoadFloor({"......", "......"});
  EXPECT_FALSE(system_->set_player(kPlayer, {kInvalidCoordinate, 1}, 4, true).ok);
  EXPECT_TRUE(system_->units.empty());
  EXPECT_TRUE(system_->set_player(kPlayer, {2, 1}, 4, true).ok);
  EXPECT_FALSE(system_->set_player(0x21000099, {2, 1}, 4, true).ok) << "no unit record";
  EXPECT_EQ(system_->units.size(), 1u) << "a failed placement keeps the player";
}

// The carried HP is limited by what the replaced unit could have, not by the new unit's maximum,
// so a change to the 50 HP form still gives 10. Without a previous unit the stored 25 is ignored.
TEST_F(PlayerPlacementTest, HpCarriesOverCappedByThePreviousPlayer) {
  LoadFloor({"1111", "1111"});
  struct Case {
    double stored;
    bool previous;
    std::int32_t replacement;
    double expected;
  };
  const Case cases[] = {
      {25.0, true, kForm, 10.0},   // the old form's maximum caps a new form's larger HP
      {0.4, true, kForm, 1.0},     // a previous player below 1 HP reads 0: at least 1
      {25.0, false, kPlayer, 10.0},  // no previous player: the new unit's own HP
  };
  for (const Case& c : cases) {
    // The map and the cache are both emptied, so that a case without a previous player really
    // finds none.
    system_->units.clear();
    system_->player_cache.reset();
    if (c.previous) {
      ASSERT_TRUE(system_->place_player_unit(kPlayer, {0, 0}, 4, 5).unit);
    }
    // Written after the previous unit is placed, because that placement sets the stored HP itself
    // and would overwrite the case's value.
    data::player_status().get_for_write().hp = c.stored;
    ASSERT_TRUE(system_->place_player_unit(c.replacement, {1, 0}, 4, 5).unit);
    EXPECT_EQ(data::player_status().get().hp, c.expected) << c.stored << " " << c.previous;
  }
}

TEST_F(PlayerPlacementTest, TheAppearanceLineWaitsFiveSecondsForTheSameUnitAndThreeForAnother) {
  SavedAppearLine saved;
  platform::clock::ManualSource source;
  platform::clock::ScopedSource scoped{&source};
  // The clock is restarted under the manual source, so time moves only through source.advance.
  platform::clock::ProcessClock().restart();
  // Puts the last line infinitely long ago for practical purposes, so the first step is not held
  // back by any wait.
  velkor::battle::last_appear_speech_time() = -DBL_MAX;
  velkor::battle::last_appear_speaker() = 0;
  LoadFloor({"1111", "1111"});

  struct Step {
    double advance;
    std::int32_t id;
    std::int32_t mode;
    bool spoken;
  };
  // The line is spoken at 0, 5.5 and 8.75. At 3.0 the same unit is still within its five seconds.
  // At 8.5 the other form is exactly three seconds after the last line, which is not yet enough,
  // and a quarter second later it speaks. The last two steps have waited long enough, but modes 5
  // and 1 speak no line.
  const Step steps[] = {
      {0.0, kPlayer, 2, true},   {3.0, kPlayer, 0, false}, {2.5, kPlayer, 2, true},
      {3.0, kForm, 2, false},    {0.25, kForm, 2, true},   {20.0, kPlayer, 5, false},
      {0.0, kPlayer, 1, false},
  };
  double now = 0.0;
  for (const Step& step : steps) {
    source.advance(step.advance);
    now += step.advance;
    // A line is recognised by the stored time changing. That works because no two spoken steps in
    // the list share the same moment.
    const double before = velkor::battle::last_appear_speech_time();
    ASSERT_TRUE(system_->place_player_unit(step.id, {1, 1}, 4, step.mode).unit);
    EXPECT_EQ(velkor::battle::last_appear_speech_time() != before, step.spoken) << now;
    if (step.spoken) {
      EXPECT_EQ(velkor::battle::last_appear_speaker(), step.id);
    }
  }
  Drive();
  const auto spoken = Played("speak");
  ASSERT_EQ(spoken.size(), 3u);
  EXPECT_EQ(spoken[2].numbers, (std::vector<double>{kForm, 1.0}));
  platform::clock::ProcessClock().restart();
}

// The conditions are added as 11, 35 and 20 in their last digits and come out in ascending order
// in the composed change, so the order of holding must not matter.
TEST_F(PlayerPlacementTest, HeldFormConditionsShowTheirMarkersInTheChange) {
  LoadFloor({"1111", "1111"});
  data::condition_map_t& held = data::player_status().get_for_write().passives;
  Hold(held, 0x24000011);
  Hold(held, 0x24000035);
  Hold(held, 0x24000020);
  ASSERT_TRUE(system_->place_player_unit(kPlayer, {1, 1}, 4, 5).unit);
  Drive();
  const auto composed = Played("compose_change_orders");
  ASSERT_EQ(composed.size(), 1u);
  EXPECT_EQ(composed[0].numbers,
            (std::vector<double>{0x24000020, -1, 0x24000011, 0x24000020, 0x24000035, 0x24800001, 0x24800003}));

  data::player_status().get_for_write().passives.clear();
  ASSERT_TRUE(system_->place_player_unit(kPlayer, {1, 1}, 4, 5).unit);
  Drive();
  // The log still contains the first change, so a count of 1 means that the second placement added
  // none.
  EXPECT_EQ(Played("compose_change_orders").size(), 1u) << "no such condition: no change";
}

// The unit map changes at once, while the old actor's removal is queued in the view. Before the
// drive the battle therefore already knows only the new unit, although the old actor has not yet
// been erased.
TEST_F(PlayerPlacementTest, ASwapUnderAHoldWaitsBeforeTheOldActorGoes) {
  LoadFloor({"1111", "1111"});
  auto old = system_->place_player_unit(kPlayer, {0, 0}, 4, 5);
  auto swapped = system_->place_player_unit(kForm, {1, 0}, 4, 1);
  ASSERT_TRUE(swapped.unit);
  EXPECT_EQ(system_->units.size(), 1u);
  EXPECT_EQ(system_->get_player(), swapped.unit);
  Drive();
  const auto erased = Played("erase_actor");
  ASSERT_EQ(erased.size(), 1u);
  EXPECT_EQ(erased[0].serial, old.unit->serial);
  // Gives the position of the first such command, or the length of the log if there was none.
  // Since erase_actor is known to be present, the two comparisons below can only hold when release
  // and wait_watch were played as well.
  const auto order = [&](const char* operation) {
    const auto& log = View().play_log;
    return std::find_if(log.begin(), log.end(), [&](const played_command_t& c) { return c.operation == operation; }) -
           log.begin();
  };
  EXPECT_LT(order("release"), order("wait_watch")) << "the hold's wait ends when the sequence lets go";
  EXPECT_LT(order("wait_watch"), order("erase_actor"));
  EXPECT_EQ(Played("hide").size(), 1u);
  EXPECT_EQ(Played("swap").at(0).serial, old.unit->serial);
  EXPECT_EQ(Played("refresh_markers").size(), 2u);
}

// Companion A is active and gets placed together with the player, while B only has a saved status.
// B loses even a lasting condition, because its whole set is cleared.
TEST_F(PlayerPlacementTest, SettlingRefreshesThePartyAndClearsTheSetsOfCompanionsOffTheFloor) {
  LoadFloor({"11111", "11111", "11111"});
  const auto lasting = ConditionRecord(0x24000040, true);
  const auto passing = ConditionRecord(0x24000041, false);
  data::player_status_t& status = data::player_status().get_for_write();
  Hold(status.passives, lasting.id, &lasting);
  Hold(status.passives, passing.id, &passing);
  Hold(status.valet(kValetA).get_for_write().passives, lasting.id, &lasting);
  Hold(status.valet(kValetB).get_for_write().passives, lasting.id, &lasting);
  // Must be set before set_player, which places the active companions next to the player and
  // returns them with it.
  data::active_valets_section().modify().insert(kValetA);
  data::set_ivalue(22, 1);

  auto result = system_->set_player(kPlayer, {2, 1}, 4, true);
  ASSERT_TRUE(result.ok);
  ASSERT_EQ(result.valets.size(), 1u);
  unit::valet_unit_t* valet = result.valets.begin()->first;
  EXPECT_EQ(valet->valet_id, kValetA);
  system_->settle_party(result.handle, result.valets);

  // Settling uses up the value set above and leaves -1 behind, so a second settling has nothing to
  // apply.
  EXPECT_EQ(data::get_signed(22), -1);
  EXPECT_EQ(result.player->get_condition_ids(), (std::vector<std::int32_t>{lasting.id}));
  EXPECT_FALSE(data::player_status().get().valets.at(kValetA)->get().passives.empty()) << "on the floor: kept";
  EXPECT_TRUE(data::player_status().get().valets.at(kValetB)->get().passives.empty()) << "off the floor: cleared";
  Drive();
  const auto shown = Played("conditions");
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back().serial, result.player->serial);

  system_->settle_party(nullptr, {});
  EXPECT_EQ(data::get_signed(22), -1) << "the transformation is not applied again";
}

TEST_F(PlayerPlacementTest, CompanionsAreRefreshedWithoutAPlayer) {
  LoadFloor({"11111", "11111"});
  const auto passing = ConditionRecord(0x24000041, false);
  // The condition goes into the saved status before the unit is made, and the new unit picks it up
  // from there.
  Hold(data::player_status().get_for_write().valet(kValetA).get_for_write().passives, passing.id, &passing);
  unit::valet_args_t args;
  // Only the base part of the arguments is assigned, so the fields that belong to valet_args_t
  // keep their defaults.
  static_cast<unit::object_args_t&>(args) = velkor::battle::make_object_args(
      system_, *system_->next_serial, velkor::info::find_unitinf(kValetA), {1, 1}, 4, system_->seeds, 2, nullptr);
  auto valet = velkor::battle::make_valet_unit(args);
  // A companion made by hand has to be registered twice, in the party's list and in the unit map.
  system_->add_valet(valet);
  system_->units[valet->serial] = valet;
  ASSERT_TRUE(valet->has_condition(passing.id));
  system_->settle_party(nullptr, {});
  EXPECT_FALSE(valet->has_condition(passing.id));
}

// A call is refused without a player, without a unit record and for a companion already on the
// floor. The refusals leave no trace in the order, so the two that succeed get 0 and 1.
TEST_F(PlayerPlacementTest, ACompanionIsCalledOnceBesideThePlayerInOrder) {
  LoadFloor({"11111", "11111", "11111"});
  EXPECT_FALSE(system_->can_call_valet(kValetA)) << "no player";
  EXPECT_FALSE(system_->add_valet_unit(kValetA, 0, false).unit);
  ASSERT_TRUE(system_->set_player(kPlayer, {2, 1}, 4, true).ok);
  EXPECT_FALSE(system_->can_call_valet(0x21000099)) << "no record";

  // Plain shared pointers stand in as handles. The test keeps its own references, which lets it
  // decide when a command waiting for a handle may go on.
  auto show = std::make_shared<int>(0);
  auto cockpit = std::make_shared<int>(0);
  auto first = system_->add_valet_unit(kValetA, 5, false, show, std::nullopt, cockpit);
  ASSERT_TRUE(first.unit);
  EXPECT_FALSE(system_->can_call_valet(kValetA)) << "already on the floor";
  EXPECT_FALSE(system_->add_valet_unit(kValetA, 0, false).unit);
  // The point (0, 0) is two columns from the player and would fail the check for being beside it,
  // so a fixed point bypasses that search.
  auto second = system_->add_valet_unit(kValetB, 0, true, {}, std::nullopt, {}, grid_point_t{0, 0});
  ASSERT_TRUE(second.unit);
  EXPECT_EQ(second.unit->area.x0, 0) << "a fixed point is taken as given";
  EXPECT_EQ(static_cast<unit::valet_unit_t&>(*first.unit).order_key.order, 0u);
  EXPECT_EQ(static_cast<unit::valet_unit_t&>(*second.unit).order_key.order, 1u);
  EXPECT_EQ(data::player_status().get().valets.at(kValetA)->get().value, 5);
  const grid_point_t at{first.unit->area.x0, first.unit->area.z0};
  EXPECT_LE(std::max(std::abs(at.x - 2), std::abs(at.z - 1)), 1) << "beside the player";

  Drive();
  EXPECT_EQ(Played("show").size(), 1u);
  // The second companion passed no cockpit handle and may already have played its command, so only
  // the increase after the release is compared.
  const std::size_t before = Played("add_valet_cockpit").size();
  cockpit.reset();
  Drive();
  EXPECT_EQ(Played("add_valet_cockpit").size(), before + 1) << "the cockpit waits for its handle";
}

// The sink receives a command only when a battle is passed. Without one the call still succeeds,
// and the count of handed commands stays at 1.
TEST_F(PlayerPlacementTest, ActorRebuildsAndEnemyStatusNeedTheirBattleAndSink) {
  LoadFloor({"1111"});
  auto placed = system_->place_player_unit(kPlayer, {1, 0}, 4, 5);
  ASSERT_TRUE(placed.unit);
  int handed = 0;
  const system_t::actor_command_sink_t sink = [&handed](const std::shared_ptr<velkor::driver::node_t>& command) {
    EXPECT_TRUE(command);
    ++handed;
  };
  EXPECT_TRUE(system_t::rebuild_actor_callback(system_, *placed.unit, sink));
  EXPECT_EQ(handed, 1);
  EXPECT_TRUE(system_t::rebuild_actor_callback(nullptr, *placed.unit, sink)) << "a copy comes back";
  EXPECT_EQ(handed, 1) << "no battle, no command";

  unit::enemy_args_t args;
  static_cast<unit::object_args_t&>(args) = velkor::battle::make_object_args(
      system_, *system_->next_serial, velkor::info::find_unitinf(kValetA), {2, 0}, 4, system_->seeds, 0x200, nullptr);
  auto enemy = velkor::battle::make_enemy_unit(args);
  auto& first = system_->view->first_driver();
  // A missing enemy and a missing driver are both ignored without a command, so only the third
  // call shows up in the log.
  system_->post_enemy_status(nullptr, &first);
  system_->post_enemy_status(enemy, nullptr);
  system_->post_enemy_status(enemy, &first);
  Drive();
  const auto shown = Played("enemy_status");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].serial, enemy->serial);
  // The numbers are the danger flag as 1 or 0, the current HP and the maximum HP, read from the
  // unit itself so that the test does not repeat the danger rule.
  EXPECT_EQ(shown[0].numbers,
            (std::vector<double>{enemy->is_in_danger() ? 1.0 : 0.0, enemy->get_npc_status().hp, enemy->get_max_hp()}));
}

}  // namespace
