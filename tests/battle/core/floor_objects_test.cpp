// Floor objects and items held by the battle system: which class a record makes, the trap
// fields, the identification of dropped items, the stop and flagged-cell caches and the exit
// trap search.
#include <gtest/gtest.h>

#include <cstring>

#include "battle/core/recording_view.h"
#include "battle/core/system.h"
#include "data/sections/dungeon_state.h"
#include "tests/battle/battle_system_fixture.h"
#include "tests/battle/test_unit.h"
#include "vlib/records/info_lookups.h"

namespace {

namespace unit = velkor::battle::unit;
using velkor::battle::grid_point_t;
using velkor::battle::system_t;
using velkor::Interface::played_command_t;
using velkor::Interface::recording_view_t;

// Adds objects, items and units directly to a started battle on a grid six cells wide and three
// deep, then checks what the battle makes of them. Records go in through add_lower or add_item,
// which append to the entries of lowers; the stop and exit trap queries then search those entries.
// Since the tests look at list sizes, the last entry or the search order, they empty the lists
// when done.
constexpr std::int32_t kStop = 0x210003F7;  // 1015 in the low 24 bits
constexpr std::int32_t kOtherStop = 0x210003F8;
constexpr std::int32_t kHerb = 0x23000001;

// A floor-object record: kind, sub-kind (0x14), count (0x20), limit (0x28), flag byte B (0x47).
velkor::info::unitinf_t Lower(std::int32_t id, std::int32_t kind, std::int32_t sub_kind = 0, std::int32_t count = 0,
                              std::int32_t limit = 0, std::uint8_t flag_b = 0) {
  // Starts from zeros, so fields not named here read as 0. The rest is written at fixed byte
  // offsets, which the compiler cannot check: if the record's layout changes, these offsets must
  // change with it.
  auto record = game_tables::Zeroed<velkor::info::unitinf_t>();
  record.id = id;
  record.kind = kind;
  auto* bytes = reinterpret_cast<std::uint8_t*>(&record);
  std::memcpy(bytes + 0x14, &sub_kind, 4);
  std::memcpy(bytes + 0x20, &count, 4);
  std::memcpy(bytes + 0x28, &limit, 4);
  bytes[0x47] = flag_b;
  return record;
}

class FloorObjectsTest : public battle_test::BattleSystemTest {
 protected:
  void SetUp() override {
    BattleSystemTest::SetUp();
    system_ = &StartBattle();
    LoadFloor({
        "111111",
        "111111",
        "111111",
    });
  }
  // The cast is unchecked and holds only while the fixture's battle runs on a recording view.
  recording_view_t& View() { return static_cast<recording_view_t&>(*system_->view); }
  // Gives null both when add_lower refuses the record and when it makes an object that is not a
  // trap, so callers must check before relying on it. The shared pointer keeps the trap alive
  // after the entries are cleared.
  std::shared_ptr<unit::ltrap_t> Trap(const velkor::info::unitinf_t& record, grid_point_t at, std::int32_t count = 0,
                                      std::int32_t reveal = 0) {
    return std::dynamic_pointer_cast<unit::ltrap_t>(system_->add_lower(record, at, count, reveal).object);
  }

  system_t* system_ = nullptr;
};

// Kinds 6, 7 and 11 are refused outright, while 0, 2 and 13 make an object that is not a trap. A
// refusal must leave both the serial counter and the list as they were.
TEST_F(FloorObjectsTest, TheRecordKindDecidesTheObjectClass) {
  struct Case {
    std::int32_t kind;
    bool made;
    bool trap;
  } cases[] = {{0, true, false}, {2, true, false},  {3, true, true},   {4, true, true},   {5, true, true},
               {6, false, false}, {7, false, false}, {11, false, false}, {12, true, true}, {13, true, false}};
  for (const Case& c : cases) {
    const auto record = Lower(0x21000100 + c.kind, c.kind);
    const std::int32_t serial_before = *system_->next_serial;
    const std::size_t objects_before = system_->lowers.entries.size();
    const system_t::added_lower_t added = system_->add_lower(record, {1, 1}, 0, 0);
    EXPECT_EQ(added.object != nullptr, c.made) << c.kind;
    EXPECT_EQ(dynamic_cast<unit::ltrap_t*>(added.object.get()) != nullptr, c.trap) << c.kind;
    EXPECT_EQ(*system_->next_serial, serial_before + (c.made ? 1 : 0)) << c.kind << ": a refusal takes no serial";
    EXPECT_EQ(system_->lowers.entries.size(), objects_before + (c.made ? 1 : 0)) << c.kind;
    if (added.object) {
      EXPECT_EQ(added.object->point, (grid_point_t{1, 1}));
    }
  }
  // The objects point at their records; drop them before the records go.
  system_->lowers.entries.clear();
}

TEST_F(FloorObjectsTest, TrapsTakeTheirCountLimitAndHiddenFlagFromTheRecord) {
  // Sub-kind 5, count 7, limit 3 and the hidden flag. The plain record has the same count and
  // limit but sub-kind 4 and no flag, so differences in the remaining count come from the
  // sub-kind.
  const auto limited = Lower(0x21000201, 4, 5, 7, 3, 0x01);
  const auto plain = Lower(0x21000202, 12, 4, 7, 3);
  auto trap = Trap(limited, {0, 0});
  ASSERT_TRUE(trap);
  EXPECT_EQ(trap->rem, 3) << "sub-kind 5 shows its limit";
  EXPECT_EQ(trap->no, 7) << "count 0 takes the record's";
  EXPECT_TRUE(trap->ext);
  trap = Trap(plain, {1, 0}, 9);
  // The record's limit of 3 is ignored, because its sub-kind is not 5.
  EXPECT_EQ(trap->rem, unit::kNoRemainingCount);
  // A count passed in wins over the record's 7.
  EXPECT_EQ(trap->no, 9);
  EXPECT_FALSE(trap->ext);

  // A reveal above 0 shows the trap; 0 and below leave it to the record's flag.
  struct Reveal {
    std::int32_t reveal;
    bool hidden;
  } reveals[] = {{1, false}, {5, false}, {0, true}, {-1, true}};
  for (const Reveal& r : reveals) EXPECT_EQ(Trap(limited, {2, 0}, 0, r.reveal)->ext, r.hidden) << r.reveal;
  EXPECT_FALSE(Trap(plain, {2, 1}, 0, -1)->ext) << "a record without the flag never hides";
  system_->lowers.entries.clear();
}

TEST_F(FloorObjectsTest, AStopAddedAfterAQueryIsSeenByTheNext) {
  const auto stop = Lower(kStop, 13);
  const auto other = Lower(kOtherStop, 13);
  const auto marker = Lower(0x210003F6, 13);
  // Shares its cell with the stop added next, so the later hit must come from the id and not from
  // the cell being occupied.
  system_->add_lower(marker, {1, 1}, 0, 0);
  // This query comes before any stop exists and gives the cache an empty answer to hold. If
  // add_lower did not make that answer out of date, the next query would still say no.
  EXPECT_FALSE(system_->touches_stop({1, 1, 2, 2})) << "1014 is no stop";
  system_->add_lower(stop, {1, 1}, 0, 0);
  EXPECT_TRUE(system_->touches_stop({1, 1, 2, 2}));
  // Rectangles leave out their far edges: {2, 1, 3, 2} is the single cell (2, 1), next to the
  // stop.
  EXPECT_FALSE(system_->touches_stop({2, 1, 3, 2}));
  system_->add_lower(other, {4, 2}, 0, 0);
  EXPECT_TRUE(system_->touches_stop({3, 1, 5, 3})) << "a wider rectangle is searched cell by cell";
  // Covers x 2 to 3 and z 0 to 2, so it ends just before the stop at (4, 2). The rectangle above
  // reaches x 4 and finds it.
  EXPECT_FALSE(system_->touches_stop({2, 0, 4, 3}));
  system_->add_lower(stop, {-1, 0}, 0, 0);
  // The rectangle does cover (-1, 0), where a stop was just added, and still reports nothing.
  EXPECT_FALSE(system_->touches_stop({-3, 0, 0, 1})) << "cells outside the grid never hit";
  system_->lowers.entries.clear();
}

// In the item flags 0x08 stands for unidentified and 0x10 for identified. The mode decides whether
// what the dungeon knows may replace the item's own state.
TEST_F(FloorObjectsTest, DroppedItemsAreIdentifiedByModeAndWhatTheDungeonKnows) {
  Write<velkor::info::unitinf_t>("btUnit", {game_tables::Item(kHerb, 6, 0x00), game_tables::Item(kHerb + 1, 6, 0x01)});
  // Only the first herb is entered as known, and for certain. The second has no entry until the
  // end of the test.
  velkor::data::dungeon_state_for_write().known_kinds_for_write()[kHerb] = {2, true};
  const velkor::info::unitinf_t& herb = *velkor::info::find_unitinf(kHerb);
  struct Case {
    const char* what;
    std::int32_t id;
    std::uint32_t flags;
    std::int32_t mode;
    std::uint32_t flags_after;
  } cases[] = {
      {"mode 1 keeps it unidentified", kHerb, 0x08, 1, 0x08},
      {"mode 0 identifies a known kind", kHerb, 0x08, 0, 0x10},
      {"as do modes 2 to 4", kHerb, 0x08, 4, 0x10},
      {"mode 5 keeps a state", kHerb, 0x08, 5, 0x08},
      {"mode 5 without a state identifies", kHerb, 0x00, 5, 0x10},
      {"modes above 5 keep", kHerb, 0x08, 6, 0x08},
      {"an unknown kind stays", kHerb + 1, 0x08, 0, 0x08},
      {"a kind identified by default keeps its open state", kHerb + 1, 0x00, 0, 0x00},
  };
  for (const Case& c : cases) {
    velkor::data::item_t item;
    item.id = c.id;
    item.info = velkor::info::find_unitinf(c.id);
    item.flags = c.flags;
    item.stack_count = 3;
    // Every case passes the first herb's record, even for items of the second kind. The unknown
    // kind keeps 0x08, so the item's own id decides and not this record.
    const system_t::added_item_t added = system_->add_item(herb, {2, 1}, c.mode, item);
    ASSERT_TRUE(added.item) << c.what;
    EXPECT_EQ(added.item->item.flags, c.flags_after) << c.what;
    EXPECT_EQ(added.item->item.stack_count, 3) << c.what;
  }
  // An entry alone is not enough; its second value must be true for the item to be identified.
  velkor::data::dungeon_state_for_write().known_kinds_for_write()[kHerb + 1] = {2, false};
  velkor::data::item_t item;
  item.id = kHerb + 1;
  item.flags = 0x08;
  EXPECT_EQ(system_->add_item(herb, {2, 1}, 0, item).item->item.flags, 0x08u) << "known, but not for certain";

  const std::int32_t version = system_->lowers.version;
  system_->add_item(herb, {-4, 1}, 1, item);
  EXPECT_EQ(system_->lowers.entries.back().cell, velkor::stratum::outside_grid);
  EXPECT_NE(system_->lowers.version, version);
  // Adding one to -1 would give 0, so the counter goes on to 1.
  system_->lowers.version = -1;
  system_->add_item(herb, {0, 0}, 1, item);
  EXPECT_EQ(system_->lowers.version, 1) << "0 is skipped";
  system_->lowers.entries.clear();
}

// The traps are searched in the order they were added. Code 1 is held while the search goes on for
// a 2, codes such as 5 and 7 end it at once, and 4 is passed over. For 1, 5, 2 the answer is
// therefore 5, and the 2 behind it is not reached.
TEST_F(FloorObjectsTest, TheExitTrapPrefersTwoOverOneAndStopsAtTheOthers) {
  const auto exit_record = Lower(0x21000301, 3, 2);
  const auto other_record = Lower(0x21000302, 3, 1);
  struct Case {
    std::vector<std::uint32_t> codes;
    std::int32_t dir;
    std::uint32_t code;
    std::size_t trap_index;  // of the trap returned; 9 none
  } cases[] = {
      {{0x80000001u, 0x80000002u}, 4, 0x80000002u, 1},
      {{0x80000002u, 0x80000001u}, 4, 0x80000002u, 0},
      {{0x80000001u, 0x80000005u, 0x80000002u}, 4, 0x80000005u, 1},
      {{0x80000004u, 0x80000007u}, 4, 0x80000007u, 1},
      {{0x80000004u, 12u}, -1, 0u, 9},
  };
  for (const Case& c : cases) {
    system_->lowers.entries.clear();
    std::vector<std::shared_ptr<unit::ltrap_t>> traps;
    // The code travels as the trap's count. It is never 0 here, so the record's own count does not
    // replace it.
    for (std::uint32_t code : c.codes) traps.push_back(Trap(exit_record, {0, 0}, static_cast<std::int32_t>(code)));
    const system_t::exit_trap_t found = system_->find_exit_trap_default();
    EXPECT_EQ(found.dir, c.dir) << c.codes.size();
    EXPECT_EQ(static_cast<std::uint32_t>(found.code), c.code) << c.codes.size();
    // Index 9 lies past the end of every list, which turns into an expected null.
    EXPECT_EQ(found.trap, c.trap_index < traps.size() ? traps[c.trap_index] : nullptr) << c.codes.size();
  }
  system_->lowers.entries.clear();
  // Code 5 would end the search on an exit trap, so only the sub-kind can be the reason it is
  // ignored here.
  Trap(other_record, {0, 0}, static_cast<std::int32_t>(0x80000005u));
  // With no trap found, these four values come back unchanged.
  const system_t::exit_trap_t found = system_->find_exit_trap({2, 7, 11, 1});
  EXPECT_EQ(found.trap, nullptr) << "only sub-kind 2 ends the floor";
  EXPECT_EQ(found.dir, 2);
  EXPECT_EQ(found.code, 7);
  EXPECT_EQ(found.extra, 11);
  EXPECT_EQ(found.flag, 1);
  system_->lowers.entries.clear();
}

TEST_F(FloorObjectsTest, AGivenHandleHidesAndShowsTheNewActorAndTakesTheSequence) {
  const auto record = Lower(0x21000401, 13);
  system_->setup_hold.reset();
  // Drops what the set-up played, so that entry 0 below is the first command of this add.
  View().play_log.clear();
  system_t::command_handle_t handle;
  const system_t::added_lower_t added = system_->add_lower(record, {3, 1}, 0, 0, &handle);
  ASSERT_TRUE(added.object);
  EXPECT_EQ(handle, added.handle);
  const std::int32_t serial = added.object->serial;
  // Guards the reads of the first and the last two entries below.
  ASSERT_GE(View().play_log.size(), 3u);
  EXPECT_EQ(View().play_log[0].operation, "add_actor");
  // In a hide command 1.0 hides and 0.0 shows. The actor is hidden first and shown last, so it
  // ends up visible.
  EXPECT_EQ(View().play_log[View().play_log.size() - 2], (played_command_t{"after", "hide", serial, {1.0}, ""}));
  EXPECT_EQ(View().play_log.back(), (played_command_t{"after", "hide", serial, {0.0}, ""}));

  View().play_log.clear();
  system_->show_lower_actor(*added.object, handle);
  EXPECT_EQ(View().play_log, (std::vector<played_command_t>{{"A", "hide", serial, {0.0}, ""}}));
  system_->lowers.entries.clear();
}

TEST_F(FloorObjectsTest, FlaggedCellsAreTheSortedCornersOfFlaggedUnits) {
  const auto flagged = battle_test::UnitInfo(0x21000501, 1, 50.0f, 0x02);
  const auto plain = battle_test::UnitInfo(0x21000502);
  std::int32_t counter = 100;
  // The cell that sorts last is added first, so the expected order cannot come from the order of
  // adding.
  for (grid_point_t at : {grid_point_t{4, 2}, grid_point_t{1, 0}}) {
    auto unit = battle_test::MakeUnit(system_, flagged, at, counter);
    unit->area = {at.x, at.z, at.x + 1, at.z + 1};
    system_->units[unit->serial] = unit;
  }
  // Stands at (0, 0), which would sort before both others if units without the flag were counted.
  auto other = battle_test::MakeUnit(system_, plain, {0, 0}, counter);
  system_->units[other->serial] = other;
  EXPECT_EQ(system_->get_flagged_cells(),
            (std::vector<velkor::stratum::grid_no>{velkor::battle::to_grid_no({1, 0}), velkor::battle::to_grid_no({4, 2})}));
  system_->units.clear();
}

}  // namespace
