// What scripts put on the battle floor: any object by information id and a copy of the
// selected item, in script coordinates, and the selected item given to an enemy to carry.
#include "battle/core/placement/script_placements.h"

#include <gtest/gtest.h>

#include <cstring>

#include "battle/core/system.h"
#include "battle/unit/enemy.h"
#include "battle/unit/player.h"
#include "data/items/item_list.h"
#include "data/sections/dungeon_state.h"
#include "tests/battle/battle_system_fixture.h"
#include "tests/battle/test_unit.h"
#include "vlib/records/info_lookups.h"

namespace {

namespace unit = velkor::battle::unit;
using velkor::battle::add_any_unit;
using velkor::battle::add_selected_item;
using velkor::battle::carry_selected_item;
using velkor::battle::grid_point_t;
using velkor::battle::system_t;

// The smallest 32-bit integer stands for a coordinate the script left out.
constexpr std::int32_t kNone = static_cast<std::int32_t>(0x80000000u);
// The ids from kEnemy + 1 to kEnemy + 5 are records of other kinds, set up in the fixture.
constexpr std::int32_t kEnemy = 0x21000020;
constexpr std::int32_t kHerb = 0x23000001;
constexpr std::int32_t kPlayer = 0x21000001;

// The sub kind is written as four raw bytes at offset 0x14 of the record.
velkor::info::unitinf_t Kind(std::int32_t id, std::int32_t kind, std::int32_t sub_kind = 0) {
  auto record = battle_test::UnitInfo(id);
  record.kind = kind;
  std::memcpy(reinterpret_cast<std::uint8_t*>(&record) + 0x14, &sub_kind, 4);
  return record;
}

class ScriptPlacementsTest : public battle_test::BattleSystemTest {
 protected:
  // The order matters: the records are written before the battle starts, and the floor is loaded
  // into the running battle. The map has two rooms, so tests can ask for one or the other by
  // index.
  void SetUp() override {
    BattleSystemTest::SetUp();
    Write<velkor::info::unitinf_t>("btUnit", {Kind(kEnemy, 1), Kind(kEnemy + 1, 0), Kind(kEnemy + 2, 2),
                                              Kind(kEnemy + 3, 13), Kind(kEnemy + 4, 3, 1), Kind(kEnemy + 5, 12, 2),
                                              battle_test::UnitInfo(kPlayer),
                                              game_tables::Item(kHerb, 6, 0x00)});
    system_ = &StartBattle();
    LoadFloor({
        "############",
        "#11111.2222#",
        "#11111.2222#",
        "#11111.2222#",
        "#11111.2222#",
        "############",
    });
  }
  // The selection is global data and would leak into the next test if it were not reset. system_
  // is dereferenced here, so a test that ends its battle must start another.
  void TearDown() override {
    velkor::data::selected_item_cursor().reset();
    system_->units.clear();
    system_->lowers.entries.clear();
    BattleSystemTest::TearDown();
  }
  // Standing units are searched first, then the objects on the floor. A unit gives the first
  // corner of its area. An unknown serial, including the 0 of a failed placement, gives the
  // invalid point.
  grid_point_t CellOf(std::int32_t serial) {
    if (auto found = system_->units.find(serial); found != system_->units.end())
      return {found->second->area.x0, found->second->area.z0};
    for (const auto& entry : system_->lowers.entries)
      if (entry.object->serial == serial) return entry.object->point;
    return velkor::battle::kInvalidPoint;
  }

  system_t* system_ = nullptr;
};

// Script coordinates are two less than grid cells: script 3, 2 becomes cell 5, 4. Options 0, 1 and
// 2 lead to the types 0x100, 0x200 and 0xC00.
TEST_F(ScriptPlacementsTest, AGivenPointIsUsedTwoCellsFurtherIn) {
  const std::int32_t serial = add_any_unit(kEnemy, 3, 2, 2, 7, 0);
  ASSERT_NE(serial, 0);
  const auto& unit = system_->units.at(serial);
  EXPECT_EQ(CellOf(serial), (grid_point_t{5, 4}));
  EXPECT_EQ(unit->dir, 2);
  EXPECT_EQ(unit->type, 0x100);
  EXPECT_EQ(static_cast<unit::enemy_unit_t&>(*unit).get_npc_status().stored_level, 7) << "the value is the level";
  EXPECT_EQ(system_->units.at(add_any_unit(kEnemy, 0, 0, 2, 7, 1))->type, 0x200) << "option bit 0: second table";
  EXPECT_EQ(system_->units.at(add_any_unit(kEnemy, 1, 0, 2, 7, 2))->type, 0xC00) << "option bit 1: special";
}

// Only x is missing, while z 4 would become 6; the cell must still be a real one inside a room.
// Direction 8 lies outside 0 to 7, so one is drawn.
TEST_F(ScriptPlacementsTest, AMissingCoordinateChoosesACellInTheRoomsAndARandomDirection) {
  const std::uint64_t before = system_->rng_locate.state();
  const std::int32_t serial = add_any_unit(kEnemy, kNone, 4, 8, 1, 0);
  ASSERT_NE(serial, 0);
  const grid_point_t cell = CellOf(serial);
  EXPECT_GE(system_->stratum->structure->room_index_at(cell), 0) << "in a room";
  EXPECT_NE(cell, (grid_point_t{kNone, 6})) << "x is chosen, not kept missing";
  // The unsigned cast makes a negative direction fail as well, since it turns into a huge number.
  EXPECT_LE(static_cast<std::uint32_t>(system_->units.at(serial)->dir), 7u);
  EXPECT_NE(system_->rng_locate.state(), before);
}

TEST_F(ScriptPlacementsTest, TheRecordKindDecidesWhatIsMade) {
  struct Case {
    const char* what;
    std::int32_t id;
    bool made;
  } cases[] = {
      {"kind 0 makes nothing", kEnemy + 1, false},
      {"kind 2 makes nothing", kEnemy + 2, false},
      {"an unknown id makes nothing", 0x21FFFFFF, false},
      {"kind 13 lies on the floor", kEnemy + 3, true},
      {"kind 3 is a trap", kEnemy + 4, true},
  };
  // x moves on for every case, made or not, so the trap as fifth case gets script x 6 and lies at
  // cell 8, 3.
  std::int32_t x = 2;
  for (const Case& c : cases) EXPECT_EQ(add_any_unit(c.id, x++, 1, 4, 9, 0) != 0, c.made) << c.what;
  ASSERT_EQ(system_->lowers.entries.size(), 2u);
  auto trap = std::dynamic_pointer_cast<unit::ltrap_t>(system_->lowers.entries.back().object);
  ASSERT_TRUE(trap);
  EXPECT_EQ(trap->no, 9) << "the value is the trap's count";
  EXPECT_EQ(trap->point, (grid_point_t{8, 3}));
  EXPECT_TRUE(system_->units.empty());
}

// The player is built by hand and entered in the unit map, because the placement rules depend on
// where the player stands.
TEST_F(ScriptPlacementsTest, ExitsLeaveThePlayersRoomAndOtherTrapsKeepTheirDistance) {
  unit::object_args_t args;
  args.owner = system_;
  args.serial = unit::take_serial(*system_->next_serial);
  args.info = velkor::info::find_unitinf(kPlayer);
  args.cell = {2, 2};
  args.type = 1;
  auto player = std::make_shared<unit::player_unit_t>(args);
  system_->units[player->serial] = player;
  // The cells are drawn at random, so several rounds are run to make a broken rule likely to show.
  for (int i = 0; i < 5; ++i) {
    const grid_point_t exit = CellOf(add_any_unit(kEnemy + 5, kNone, kNone, 4, 0, 0));
    EXPECT_EQ(system_->stratum->structure->room_index_at(exit), 1) << "never in the player's room";
    const grid_point_t trap = CellOf(add_any_unit(kEnemy + 4, kNone, kNone, 4, 0, 0));
    EXPECT_GE(trap.x, 8) << "at least five cells from the player";
  }
}

TEST_F(ScriptPlacementsTest, NoPlaceEvenNextToThePlayerGivesZero) {
  // This replaces the fixture's floor with two rooms of only six cells each.
  LoadFloor({
      "#########",
      "#111.222#",
      "#111.222#",
      "#########",
  });
  EXPECT_EQ(add_any_unit(kEnemy + 4, kNone, kNone, 4, 0, 0), 0) << "too few room cells";
  EXPECT_TRUE(system_->lowers.entries.empty());
}

// The floor receives a copy: stack and place are checked on it, while its identification bits
// change to 0x10 and those of the selection stay at 0x08.
TEST_F(ScriptPlacementsTest, TheSelectedItemIsCopiedOntoTheFloorAndStaysSelected) {
  EXPECT_FALSE(add_selected_item(1, 1)) << "nothing selected";
  velkor::data::item_t herb;
  herb.init(velkor::info::find_unitinf(kHerb), 1);
  herb.stack_count = 4;
  velkor::data::selected_item_cursor().own_copy = std::make_unique<velkor::data::item_t>(herb);
  // The kind must be known before the item is placed, because the copy's identification is decided
  // from this entry.
  velkor::data::dungeon_state_for_write().known_kinds_for_write()[kHerb] = {2, true};
  ASSERT_TRUE(add_selected_item(1, 1));
  ASSERT_EQ(system_->lowers.entries.size(), 1u);
  auto item = std::dynamic_pointer_cast<unit::litem_t>(system_->lowers.entries[0].object);
  ASSERT_TRUE(item);
  EXPECT_EQ(item->point, (grid_point_t{3, 3}));
  EXPECT_EQ(item->item.stack_count, 4);
  EXPECT_EQ(item->item.flags & 0x18u, 0x10u) << "mode 2 identifies a known kind";
  ASSERT_NE(velkor::data::selected_item_cursor().selected(), nullptr);
  EXPECT_EQ(velkor::data::selected_item_cursor().selected()->flags & 0x18u, 0x08u) << "the selection is untouched";

  ASSERT_TRUE(add_selected_item(kNone, kNone));
  EXPECT_GE(system_->stratum->structure->room_index_at(system_->lowers.entries.back().object->point), 0);

  velkor::data::selected_item_cursor().own_copy->id = 0x23FFFFFF;
  EXPECT_FALSE(add_selected_item(1, 1)) << "an id without a record";
}

TEST_F(ScriptPlacementsTest, AnEnemyCarriesACopyOfTheSelectionAndOnlyABossCarriesMore) {
  auto& cursor = velkor::data::selected_item_cursor();
  // A successful carry ends the selection, so each further attempt needs a fresh one; the stack
  // size tells the copies apart.
  const auto select = [&cursor](std::int32_t stack) {
    velkor::data::item_t herb;
    herb.init(velkor::info::find_unitinf(kHerb), 1);
    herb.stack_count = stack;
    cursor.own_copy = std::make_unique<velkor::data::item_t>(herb);
  };
  const auto carried = [this](std::int32_t serial) {
    return std::dynamic_pointer_cast<unit::enemy_unit_t>(system_->units.at(serial))->get_npc_status().carried;
  };
  // Both enemies come from the same record. Only the last option differs, and its bit 0 makes the
  // second one the boss that may carry more.
  const std::int32_t plain = add_any_unit(kEnemy, 1, 1, 2, 1, 0);
  const std::int32_t boss = add_any_unit(kEnemy, 3, 1, 2, 1, 1);
  const std::int32_t trap = add_any_unit(kEnemy + 4, 5, 1, 2, 0, 0);
  ASSERT_NE(plain, 0);
  ASSERT_NE(boss, 0);
  ASSERT_NE(trap, 0);
  EXPECT_FALSE(carry_selected_item(plain)) << "nothing selected";

  select(2);
  // The first serial belongs to nothing, and the trap lies among the floor objects instead of the
  // units, so both are refused.
  for (std::int32_t serial : {0x20FFFFFF, trap}) EXPECT_FALSE(carry_selected_item(serial)) << "no enemy";
  ASSERT_NE(cursor.selected(), nullptr) << "a refusal keeps the selection";
  ASSERT_TRUE(carry_selected_item(plain));
  EXPECT_EQ(cursor.selected(), nullptr) << "the selection ends";
  ASSERT_EQ(carried(plain).size(), 1u);
  EXPECT_EQ(carried(plain).front().id, kHerb);
  select(3);
  EXPECT_FALSE(carry_selected_item(plain)) << "an ordinary enemy carries one item";
  EXPECT_NE(cursor.selected(), nullptr);

  // No new selection is needed here: the stack of 3 that the ordinary enemy refused is still
  // selected. The stack of 5 follows and ends up in front.
  EXPECT_TRUE(carry_selected_item(boss));
  select(5);
  EXPECT_TRUE(carry_selected_item(boss));
  ASSERT_EQ(carried(boss).size(), 2u);
  EXPECT_EQ(carried(boss).front().stack_count, 5) << "the newest first";
  EXPECT_EQ(carried(boss).back().stack_count, 3);
}

// An item is selected first, so the refusals can come only from the missing battle.
TEST_F(ScriptPlacementsTest, WithoutABattleNothingIsPlaced) {
  velkor::data::selected_item_cursor().own_copy = std::make_unique<velkor::data::item_t>();
  velkor::data::selected_item_cursor().own_copy->id = kHerb;
  system_->units.clear();
  EndBattle();
  // EndBattle leaves the old pointer useless, so it is cleared; the battle started at the end
  // gives TearDown a valid system to empty.
  system_ = nullptr;
  EXPECT_EQ(add_any_unit(kEnemy, 1, 1, 2, 1, 0), 0);
  EXPECT_FALSE(add_selected_item(1, 1));
  EXPECT_FALSE(carry_selected_item(0x20000001));
  system_ = &StartBattle();
}

}  // namespace
