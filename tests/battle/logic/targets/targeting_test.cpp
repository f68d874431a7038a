// Ranges placed on drawn floors, the target tests and the resolution of a use's targets.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "battle/core/system.h"
#include "battle/core/turn_memory.h"
#include "battle/core/unit_places.h"
#include "battle/logic/targets/range_placement.h"
#include "battle/logic/targets/skill_targets.h"
#include "battle/logic/targets/target_tests.h"
#include "tests/battle/battle_system_fixture.h"
#include "tests/battle_records/range_writer.h"
#include "tests/battle/test_unit.h"
#include "vlib/random/random_draws.h"

namespace {

namespace logic = velkor::battle::logic;
namespace unit = velkor::battle::unit;
using battle_test::RangeWriter;
using velkor::battle::grid_point_t;
using velkor::battle::grid_rect_t;
using Cells = std::vector<grid_point_t>;

// The range tables installed here are keyed from this id, with kRange + 1 and kRange + 2 as
// further entries. No test installs an entry for kRange + 3, so it can stand for an area that has
// to be replaced.
constexpr std::int32_t kRange = 0x22000100;

// Floor has to run before Place, because Place takes the system from current_system(). Range
// tables go in through RangeWriter after any Write call, and Resolve then reads the user's
// direction, so a test sets user->dir before it resolves.
class TargetingTest : public battle_test::BattleSystemTest {
 protected:
  // The range table is dropped here as well as by the base class's own clean-up, so that a table
  // installed by one test is not read by the next.
  void TearDown() override {
    logic::drop_range_table();
    battle_test::BattleSystemTest::TearDown();
  }
  // Each string is one row: its index is z and the position of a character in it is x. A test that
  // needs another floor calls this again, takes the new reference and places new units.
  velkor::battle::system_t& Floor(const std::vector<std::string>& rows) {
    velkor::battle::system_t& system = StartBattle();
    LoadFloor(rows);
    return system;
  }
  // A living unit; `type` holds the side bytes (one low, two above it); `flag_a` is byte 70.
  std::shared_ptr<battle_test::TestUnit> Place(grid_point_t cell, std::int32_t type, std::int32_t size = 1,
                                               std::uint8_t flag_a = 0) {
    // The pointer is dereferenced unchecked, so a battle must have been started by Floor.
    velkor::battle::system_t& system = *velkor::battle::current_system();
    const velkor::info::unitinf_t& info =
        infos_.emplace_back(battle_test::UnitInfo(0x21000100, size, 50.0f, flag_a));
    auto made = battle_test::MakeUnit(&system, info, cell, *system.next_serial);
    made->type = type;
    made->size = size;
    // The area is half open: a unit of size 2 at (3, 1) gets {3, 1, 5, 3} and covers x 3 to 4 and
    // z 1 to 2.
    made->area = {cell.x, cell.z, cell.x + size, cell.z + size};
    made->dir = 0;
    // The map is keyed by serial and not by cell, so two units may stand in the same cell, as a
    // holder and the unit it holds do.
    system.units[made->serial] = made;
    return made;
  }
  // All fields not set here stay zero. In flags_84 the tests pass 0x20 to reach the other side,
  // 0x10 to reach the user's own side and 0x30 for both. Every record gets the same id,
  // 0x22000500, which is also the id the passives in these tests refer to.
  static velkor::info::skillinf_t Head(std::int32_t range_id, std::int32_t area_id, std::uint8_t flags_84,
                                       std::uint8_t flags_80 = 0x04) {
    auto record = game_tables::Zeroed<velkor::info::skillinf_t>();
    record.id = 0x22000500;
    record.attack_id = range_id;
    record.area_id = area_id;
    record.flags_84 = flags_84;
    record.flags_80 = flags_80;
    return record;
  }
  // Runs one resolution into a fresh list, with the direction taken from user.dir and an empty
  // range key. `forced` asks for a result even where no unit qualifies; `passive132` stands for
  // that passive being in effect, without the unit having to own it.
  static logic::skill_targets_t Resolve(const velkor::info::skillinf_t& head, unit::unit_t& user, bool forced,
                                        bool passive132 = false,
                                        const logic::area_selector_t& selector = logic::area_selector_t{}) {
    logic::skill_targets_t targets;
    logic::area_selector_t chosen = selector;
    // An id of 0 means that the caller chose no area, so the record's own is used. The random-area
    // tests set the id themselves, and it is kept.
    if (chosen.area_id == 0) chosen.area_id = head.area_id;
    logic::compute_skill_targets(targets, head, logic::range_key_t{}, logic::sight_flag(head), user, user.dir,
                                 forced, passive132, false, chosen);
    return targets;
  }
  // The order of the units is kept, since the hug tests check that the held unit comes before its
  // holder.
  static std::vector<std::int32_t> Serials(const logic::skill_target_t& target) {
    std::vector<std::int32_t> serials;
    for (const auto& unit : target.units) serials.push_back(unit->serial);
    return serials;
  }

  // A deque does not move its elements when it grows at the end, so the references that Place and
  // the tests take to earlier records stay valid as more units are added.
  std::deque<velkor::info::unitinf_t> infos_;
};

// ---- placement

TEST_F(TargetingTest, FloorFiltersRunOnlyWithFlags200Or800) {
  velkor::battle::system_t& world = Floor({"#######", "#.....#", "#.....#", "#######"});
  // The user stands on (1, 2), so the three offsets land on (1, 0), (1, 1) and (2, 2); only the
  // first is a wall on this floor.
  const grid_rect_t user{1, 2, 2, 3};
  const Cells offsets = {{0, -2}, {0, -1}, {1, 0}};  // a wall two cells away, the next cell, a floor cell
  const struct {
    std::uint32_t flags;
    Cells cells;
  } cases[] = {
      {0x8000, {{1, 0}, {1, 1}, {2, 2}}},  // no filter at all: the wall stays
      {0x0200, {{1, 1}, {2, 2}}},
      {0x0200 | 0x8000, {{1, 1}, {2, 2}}},  // only walls next to the user stay
  };
  for (const auto& c : cases) {
    logic::rangeinf_t entry;
    entry.flags = c.flags;
    EXPECT_EQ(logic::place_range(&entry, offsets, &world, nullptr, user, 0, 1), c.cells)
        << std::hex << c.flags;
  }
  // Now (1, 1) itself is a wall, directly above the user. The same flags that dropped the wall at
  // (1, 0) must keep this one, which shows that distance decides and not the kind of cell alone.
  velkor::battle::system_t& walled = Floor({"#######", "###...#", "#.....#", "#######"});
  logic::rangeinf_t entry;
  entry.flags = 0x0200 | 0x8000;
  EXPECT_EQ(logic::place_range(&entry, {{0, -1}, {1, 0}}, &walled, nullptr, user, 0, 1),
            (Cells{{1, 1}, {2, 2}}))
      << "a wall next to the user stays";
}

// From (1, 1) the offsets reach x 2 to 6. With the wall at x 3 the cells 4 to 6 are lost too,
// although they are floor: the walk stops at the wall and does not merely skip it.
TEST_F(TargetingTest, TheSupportWalkCutsAStraightCorridorBeforeTheWall) {
  velkor::battle::system_t& world = Floor({"########", "#..#...#", "########"});
  logic::rangeinf_t entry;
  entry.flags = 0x0800;
  const Cells line = {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}};
  EXPECT_EQ(logic::place_range(&entry, line, &world, nullptr, {1, 1, 2, 2}, 0, 1), (Cells{{2, 1}}));
  velkor::battle::system_t& open = Floor({"########", "#......#", "########"});
  EXPECT_EQ(logic::place_range(&entry, line, &open, nullptr, {1, 1, 2, 2}, 0, 1),
            (Cells{{2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}}));
}

TEST_F(TargetingTest, TheRoomFilterKeepsTheUsersRoomOrFallsBackToTheConnectionFill) {
  // Digits in a row mark room cells. Row 1 is room 1 and rows 2 and 3 are floor without a room.
  velkor::battle::system_t& world = Floor({"#######", "#11111#", "#.....#", "#.....#", "#######"});
  logic::rangeinf_t entry;
  entry.flags = 0x0200 | 0x0400;
  // Around the 2 by 2 user at (2, 1) these land on (1, 1), (4, 1), (1, 2), (4, 2), (2, 3) and (3,
  // 3). Only the first two lie in room 1, so the floor cells are dropped even where they touch the
  // user.
  const Cells around = {{-1, 0}, {2, 0}, {-1, 1}, {2, 1}, {0, 2}, {1, 2}};
  EXPECT_EQ(logic::place_range(&entry, around, &world, nullptr, {2, 1, 4, 3}, 0, 1), (Cells{{1, 1}, {4, 1}}))
      << "the upper row stands in room 1";
  // One row lower the user touches no room, so connection decides. (2, 1) and (1, 2) border the
  // user, while (5, 2) could only be reached over (4, 2), which is not in the range. The result
  // lists (2, 1) first although its offset comes second, so the order is not that of the offsets.
  EXPECT_EQ(logic::place_range(&entry, {{-1, 0}, {0, -1}, {3, 0}}, &world, nullptr, {2, 2, 4, 4}, 0, 1),
            (Cells{{2, 1}, {1, 2}}))
      << "(5, 2) is not connected through range cells";
}

TEST_F(TargetingTest, AHuggingUserGetsItsPartnersCellEvenWithoutOffsets) {
  velkor::battle::system_t& world = Floor({"######", "#....#", "######"});
  auto holder = Place({1, 1}, 0x100);
  auto partner = Place({2, 1}, 0x1);
  // The hug is one-sided: the first argument becomes the hugging unit, and is_hugging stays false
  // for the second.
  unit::begin_hug(*holder, *partner);
  ASSERT_TRUE(logic::is_hugging(*holder));
  ASSERT_FALSE(logic::is_hugging(*partner));
  EXPECT_EQ(logic::place_range(nullptr, {}, &world, holder.get(), holder->area, 1, 1), (Cells{{2, 1}}));
  // The last argument switches the partner's cell on; with 0 and no offsets nothing is left.
  EXPECT_TRUE(logic::place_range(nullptr, {}, &world, holder.get(), holder->area, 1, 0).empty());
  // Offset (1, 0) already lands on the partner's cell (2, 1). (1, 2) is a wall but stays, since
  // without a range entry there are no flags that would ask for a floor filter.
  EXPECT_EQ(logic::place_range(nullptr, {{1, 0}, {0, 1}}, &world, holder.get(), holder->area, 1, 1),
            (Cells{{2, 1}, {1, 2}}))
      << "not inserted twice";
}

// ---- target tests

TEST_F(TargetingTest, RelationCodesBySideAndSpecial) {
  Floor({"######", "#....#", "######"});
  auto user = Place({1, 1}, 0x1);
  auto ally = Place({2, 1}, 0x2);
  auto foe = Place({3, 1}, 0x100);
  auto other = Place({4, 1}, 0);
  // Per code: ally, ally special, foe, foe special, other, other special.
  const struct {
    std::int32_t code;
    bool expected[6];
  } cases[] = {
      {0, {false, false, false, false, false, false}}, {1, {true, false, false, false, false, false}},
      {2, {false, true, true, true, false, true}},     {3, {true, true, true, true, true, true}},
      {4, {true, true, false, true, false, true}},     {5, {false, false, true, false, false, false}},
      {6, {true, false, true, false, true, false}},    {7, {false, true, false, true, false, true}},
      {8, {false, false, true, true, false, false}},   {9, {false, false, false, false, false, false}},
  };
  // Each unit fills two columns of the table: at / 2 picks the unit and at % 2 the special flag,
  // so column 3 is the foe asked as special.
  const unit::unit_t* targets[3] = {ally.get(), foe.get(), other.get()};
  for (const auto& c : cases)
    for (int at = 0; at < 6; ++at)
      EXPECT_EQ(logic::relation_allows(*user, *targets[at / 2], c.code, at % 2 == 1), c.expected[at])
          << "code " << c.code << " case " << at;
}

TEST_F(TargetingTest, AnInactiveTargetIsSeenOnlyThroughTheCurrentSightRecord) {
  Floor({"######", "#....#", "######"});
  auto user = Place({1, 1}, 0x1);
  auto foe = Place({3, 1}, 0x100);
  // Relation code 3 accepts everyone, so from here on only the inactive state can make the test
  // with code 3 fail.
  foe->inactive = true;
  EXPECT_FALSE(logic::relation_visible(*user, *foe, 3));
  {
    // The returned handle keeps the record on the stack, so it has to be held in a variable for as
    // long as the record should count.
    const auto listed = logic::push_cell_sight_record({1 * 1 + 3});
    EXPECT_FALSE(logic::relation_visible(*user, *foe, 3)) << "cell 4 is not the foe's";
    // Pushed above the first record, this one becomes the current one and is the one consulted. It
    // lists the cell the foe stands on.
    const auto listing = logic::push_cell_sight_record({velkor::battle::to_grid_no({3, 1})});
    EXPECT_TRUE(logic::relation_visible(*user, *foe, 3));
    EXPECT_FALSE(logic::relation_visible(*user, *foe, 1)) << "the relation still holds";
  }
  EXPECT_EQ(logic::current_sight_record(), nullptr) << "released records leave the stack";
  // An open record names no cells and lets the inactive foe be seen wherever it stands. Pushing a
  // second one while the first is held hands back the same record.
  const auto open = logic::push_open_sight_record();
  EXPECT_EQ(logic::push_open_sight_record(), open);
  EXPECT_TRUE(logic::relation_visible(*user, *foe, 2));
}

TEST_F(TargetingTest, TheRangeTestAndCorridorSight) {
  Floor({"#######", "#.....#", "#.#...#", "#.....#", "#######"});
  auto user = Place({1, 1}, 0x1);
  // These cells cover both floors of this test, the second being 9 wide and 4 high. The range
  // therefore never rules a target out while `all` is used, and only sight can make the answer
  // false.
  Cells all;
  for (std::int32_t z = 0; z < 5; ++z)
    for (std::int32_t x = 0; x < 9; ++x) all.push_back({x, z});
  const struct {
    grid_rect_t target;
    bool seen;
  } cases[] = {
      {{5, 1, 6, 2}, true},   // the same row
      {{1, 3, 2, 4}, true},   // the same column
      {{3, 3, 4, 4}, false},  // the diagonal crosses the wall at (2, 2)
      {{4, 3, 5, 4}, false},  // no band, no diagonal
      {{2, 2, 3, 3}, true},   // adjacent
  };
  for (const auto& c : cases) {
    EXPECT_EQ(logic::in_range(*user, c.target, true, all), c.seen) << c.target.x0 << "," << c.target.z0;
    // The same targets without the sight test: each is in range, so the false answers above come
    // from sight alone.
    EXPECT_TRUE(logic::in_range(*user, c.target, false, all));
  }
  // From (3, 1) the diagonal to (5, 3) passes over (4, 2), which is floor here, unlike (2, 2) on
  // the way from (1, 1) to (3, 3).
  auto open_user = Place({3, 1}, 0x1);
  EXPECT_TRUE(logic::in_range(*open_user, {5, 3, 6, 4}, true, all)) << "an open diagonal";
  EXPECT_TRUE(logic::in_range(*user, {4, 2, 6, 4}, false, Cells{{5, 3}})) << "one cell of four in the range";
  // The target covers x 4 to 5 and z 2 to 3, so (3, 3) lies just outside its left edge.
  EXPECT_FALSE(logic::in_range(*user, {4, 2, 6, 4}, false, Cells{{3, 3}}));
  // (1, 1) is in room 1 and (7, 2) in room 2. They share no row, column or diagonal and are not
  // adjacent, so only the rule for rooms can make the sight test succeed.
  Floor({"#########", "#11#.#22#", "#11...22#", "#########"});
  auto left = Place({1, 1}, 0x1);
  EXPECT_TRUE(logic::in_range(*left, {7, 2, 8, 3}, true, all)) << "two units in rooms see each other";
}

TEST_F(TargetingTest, TheReachRadiusIsTheWholeFloorForOneWholeFloorSkill) {
  Floor({"######", "#....#", "######"});
  auto user = Place({1, 1}, 0x1);
  auto records = std::vector<velkor::info::skillinf_t>{Head(kRange, 0, 0), Head(kRange + 1, 0, 0)};
  records[0].id = 0x22000601;
  records[1].id = 0x22000602;
  // This range id gets no entry in the table installed below; the reach of 10 comes from the id
  // itself.
  auto whole = Head(0x220000f0, 0, 0);
  whole.id = 0x22000603;
  records.push_back(whole);
  Write("btSkill", records);  // the reset behind it drops the range table: install it after
  // The numbers are x, z pairs. The first entry holds (0, -2) and (1, 1), whose greatest reach is
  // 2 and is raised to 3; the second holds (0, 4), which reaches 4.
  RangeWriter().entry(kRange, 1, 0, {{0, -2, 1, 1}}).entry(kRange + 1, 1, 0, {{0, 4}}).install();
  const std::int32_t near[] = {0x22000601};
  const std::int32_t far[] = {0x22000601, 0x22000602};
  // The greatest reach in the list wins: 3 from the near skill and 10 from the whole-floor one
  // give 10.
  const std::int32_t all[] = {0x22000601, 0x22000603};
  EXPECT_EQ(logic::skill_reach_radius(near, *user), 3) << "2 does not reach the least radius";
  EXPECT_EQ(logic::skill_reach_radius(far, *user), 4);
  EXPECT_EQ(logic::skill_reach_radius(all, *user), 10);
  auto foe = Place({2, 1}, 0x100);
  EXPECT_EQ(logic::skill_reach_radius(all, *foe), 3) << "side two only counts records of byte 84 bit 5";
}

// A turn step keeps the answers by what they read of the unit and the game: units of either side
// asking of one list get their own answers, and a table put in place after the step is read by
// the next.
TEST_F(TargetingTest, TheReachRadiusKeptDuringATurnStepFollowsTheUnitAndEndsWithTheStep) {
  Floor({"######", "#....#", "######"});
  auto user = Place({1, 1}, 0x1);
  auto foe = Place({2, 1}, 0x100);
  // Only the first record has bit 5 of byte 84, so the user's and the foe's answers for the same
  // list differ: 4 from both records against 3 from the first.
  auto records = std::vector<velkor::info::skillinf_t>{Head(kRange, 0, 0x20), Head(kRange + 1, 0, 0)};
  records[0].id = 0x22000601;
  records[1].id = 0x22000602;
  Write("btSkill", records);
  RangeWriter().entry(kRange, 1, 0, {{0, -2, 1, 1}}).entry(kRange + 1, 1, 0, {{0, 4}}).install();
  const std::int32_t both[] = {0x22000601, 0x22000602};
  const std::int32_t near[] = {0x22000601};
  {
    // The turn step lasts as long as this object, hence the inner block: the kept answers must be
    // gone before the table is exchanged.
    const velkor::battle::running_turn_t running(user->owner);
    // The first round measures and the second must give the same values. Switching between user
    // and foe and between the two lists would expose an answer kept under the list alone or under
    // the unit alone.
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round == 0 ? "measured" : "kept");
      EXPECT_EQ(logic::skill_reach_radius(both, *user), 4);
      EXPECT_EQ(logic::skill_reach_radius(both, *foe), 3) << "side two counts only the first record";
      EXPECT_EQ(logic::skill_reach_radius(near, *user), 3) << "a shorter list";
    }
  }
  // The near skill now reaches 5 cells. An answer kept from the first step would still say 3.
  RangeWriter().entry(kRange, 1, 0, {{0, -5}}).entry(kRange + 1, 1, 0, {{0, 4}}).install();
  const velkor::battle::running_turn_t running(user->owner);
  EXPECT_EQ(logic::skill_reach_radius(near, *user), 5) << "the table put in place after the step";
}

// ---- resolution

TEST_F(TargetingTest, PassivesReplaceTheRangeAndTheAreaButNotTheStandardAttacksKey) {
  // Owner 0x21000a00: kind 106 names the skill with range kRange + 1 and all cells, kind 104
  // names it with the area kRange + 2 (area selection 1).
  auto range_passive = game_tables::Passive(0x21000a00, 106, 0x22000500);
  auto area_passive = game_tables::Passive(0x21000a00, 104, 0x22000500);
  // The two fields are written at bytes 20 and 24: the id that replaces the skill's own, then 1
  // for the range passive, where it stands for all cells, and 0 for the area passive.
  for (auto* passive : {&range_passive, &area_passive}) {
    const std::int32_t second = passive == &range_passive ? kRange + 1 : kRange + 2;
    const std::int32_t third = passive == &range_passive ? 1 : 0;
    std::memcpy(reinterpret_cast<std::uint8_t*>(passive) + 20, &second, 4);
    std::memcpy(reinterpret_cast<std::uint8_t*>(passive) + 24, &third, 4);
  }
  // The passive table has to be written before AddPassivesOf reads it, and before the range table
  // is installed, because the reset behind Write drops range tables.
  Write("btPassive", std::vector<velkor::info::passiveinf_t>{range_passive, area_passive});
  Floor({"#######", "#.....#", "#.....#", "#######"});
  auto user = Place({1, 1}, 0x1);
  user->AddPassivesOf(0x21000a00);
  // Direction 2 turns an offset (x, z) into (-z, x). (0, -1) becomes (1, 0) and (1, -2) becomes
  // (2, 1), so a user at (1, 1) reaches (2, 1) and (3, 2).
  user->dir = 2;
  RangeWriter()
      .entry(kRange, 1, 0, {{0, -1}, {}})
      .entry(kRange + 1, 1, 0, {{0, -1, 1, -2}, {}})  // (1, -2) is off the eight lines
      .entry(kRange + 2, 1, 0, {{0, -1}, {}})
      .entry(static_cast<std::int32_t>(0x220000f1), 1, 0, {{0, -2}, {}})
      .install();
  // Byte 80 bit 3: line cells, unless the key says all cells.
  const logic::skill_targets_t replaced = Resolve(Head(kRange, kRange + 3, 0x20, 0x08), *user, true);
  EXPECT_EQ(replaced.cells, (Cells{{2, 1}, {3, 2}})) << "range kRange + 1 turned to direction 2, all cells";
  ASSERT_EQ(replaced.targets.size(), 1u);
  EXPECT_EQ(replaced.targets[0].rect, (grid_rect_t{2, 1, 3, 2})) << "no unit: the nearest cell";
  // The area's offset (0, -1) is turned as well, to (1, 0), and counted from the target cell (2,
  // 1). The record's own area kRange + 3 has no entry and plays no part.
  EXPECT_EQ(replaced.targets[0].area, (Cells{{3, 1}})) << "the offsets of area kRange + 2 placed at it";
  // This record has the id both passives name, yet its range stays its own: (0, -2) turned to (2,
  // 0) gives (3, 1), where kRange + 1 would have given (2, 1).
  const logic::skill_targets_t standard = Resolve(Head(logic::kStandardAttackRange, 0, 0x20), *user, true);
  EXPECT_EQ(standard.cells, (Cells{{3, 1}})) << "the standard attack's range 0x220000f1, not kRange + 1";
}

TEST_F(TargetingTest, AForcedUseWithoutUnitsGetsExactlyTheAimEntry) {
  Floor({"######", "#....#", "######"});
  auto user = Place({1, 1}, 0x1);
  RangeWriter().entry(kRange, 1, 0x200, {{1, 0}}).install();
  const logic::skill_targets_t forced = Resolve(Head(kRange, 0, 0x20), *user, true);
  ASSERT_EQ(forced.targets.size(), 1u);
  // The aim entry stands on the user's own cell, although the range covers only (2, 1). The
  // entry's rectangle therefore can't be assumed to lie in the range cells.
  EXPECT_EQ(forced.targets[0].rect, (grid_rect_t{1, 1, 2, 2}));
  EXPECT_EQ(forced.targets[0].area, (Cells{{1, 1}}));
  EXPECT_TRUE(forced.targets[0].units.empty());
  EXPECT_EQ(forced.cells, (Cells{{2, 1}}));
  EXPECT_TRUE(forced.fixed_shape);
  // The same use without `forced` has no unit to hit and yields no entry at all.
  EXPECT_TRUE(Resolve(Head(kRange, 0, 0x20), *user, false).targets.empty());
}

TEST_F(TargetingTest, AProjectileStopsAtTheFirstUnitInTheWay) {
  Floor({"#######", "#.....#", "#######"});
  auto user = Place({1, 1}, 0x1);
  user->dir = 2;
  auto ally = Place({3, 1}, 0x2);
  auto foe = Place({5, 1}, 0x100);
  // Turned to direction 2 the line runs over x 2 to 5, so it meets the ally at 3 before the foe at
  // 5. The three resolutions below share this table and record and differ only in the two flags.
  RangeWriter().entry(kRange, 1, 0x102 | 0x200, {{0, -1, 0, -2, 0, -3, 0, -4}, {}}).install();
  const auto head = Head(kRange, 0, 0x20 | 0x40);
  const logic::skill_targets_t blocked = Resolve(head, *user, false);
  EXPECT_TRUE(blocked.unit_pick);
  EXPECT_TRUE(blocked.targets.empty()) << "the friend blocks a foe-only skill";
  const logic::skill_targets_t forced = Resolve(head, *user, true);
  ASSERT_EQ(forced.targets.size(), 1u);
  EXPECT_EQ(forced.targets[0].rect, ally->area) << "the use lands on the blocking unit";
  // The ally is no valid target of this skill, so the entry gives a place to land but no unit to
  // hit.
  EXPECT_TRUE(forced.targets[0].units.empty());
  // With passive 132 the friend is a candidate like the foe behind it; the execution chooses.
  const logic::skill_targets_t through = Resolve(head, *user, false, true);
  ASSERT_EQ(through.targets.size(), 2u);
  EXPECT_EQ(Serials(through.targets[0]), std::vector<std::int32_t>{ally->serial});
  EXPECT_EQ(Serials(through.targets[1]), std::vector<std::int32_t>{foe->serial});
}

TEST_F(TargetingTest, APathEndsBeforeTheFirstBlockedCell) {
  Floor({"########", "#..#...#", "########"});
  auto user = Place({1, 1}, 0x1);
  user->dir = 2;
  // The line runs over x 2 to 6 and the wall stands at 3. The floor cells 4 to 6 behind it are not
  // taken up again, and the forced use aims at the last cell before the wall.
  RangeWriter().entry(kRange, 1, 0x4000, {{0, -1, 0, -2, 0, -3, 0, -4, 0, -5}, {}}).install();
  const logic::skill_targets_t path = Resolve(Head(kRange, 0, 0x20), *user, true);
  EXPECT_TRUE(path.path);
  EXPECT_EQ(path.cells, (Cells{{2, 1}}));
  ASSERT_EQ(path.targets.size(), 1u);
  EXPECT_EQ(path.targets[0].rect, (grid_rect_t{2, 1, 3, 2}));
}

TEST_F(TargetingTest, TheRandomCellPrefersUnitsAndRepeatsWithTheSameSelector) {
  Floor({"#########", "#.......#", "#########"});
  auto user = Place({1, 1}, 0x1);
  auto foe = Place({6, 1}, 0x100);
  // Byte 70 is set to 0x02 for this unit, which is what keeps its cell out of the choice of unit
  // cells.
  auto special = Place({3, 1}, 0x100, 1, 0x02);
  RangeWriter().entry(kRange, 1, 0, {{1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0}}).install();
  logic::area_selector_t selector;
  selector.area_id = logic::kAreaRandomUnitCell;
  // With one plain unit in range there is a single candidate cell, so the expected result does not
  // depend on this state. The random-cell part below does.
  selector.generator.set_state(12345);
  const auto head = Head(kRange, logic::kAreaRandomUnitCell, 0x30);
  const logic::skill_targets_t first = Resolve(head, *user, false, false, selector);
  EXPECT_EQ(first.cells, (Cells{{6, 1}})) << "the cell under the plain foe, not the special one";
  ASSERT_EQ(first.targets.size(), 1u);
  EXPECT_EQ(Serials(first.targets[0]), std::vector<std::int32_t>{foe->serial});

  // Here any cell of the range may be drawn, units or not. Both calls take the selector by const
  // reference and work on a copy of its generator, so they must agree.
  auto random_head = Head(kRange, logic::kAreaRandomCell, 0x30);
  selector.area_id = logic::kAreaRandomCell;
  const logic::skill_targets_t once = Resolve(random_head, *user, false, false, selector);
  const logic::skill_targets_t again = Resolve(random_head, *user, false, false, selector);
  EXPECT_EQ(selector.generator.state(), 12345u) << "the selector is not advanced";
  ASSERT_EQ(once.targets.size(), 1u);
  EXPECT_EQ(once.targets[0].rect, again.targets[0].rect);
  EXPECT_EQ(once.cells, again.cells);
  // The pick: a copy advanced by four steps, then a draw below the count.
  velkor::Xorshift::xorshift_t<64> copy(12345);
  copy.discard(4);
  // The six range cells in order. The drawn cell changes places with the first one and the others
  // stay: a draw of 3 would give x 5, 3, 4, 2, 6, 7, and a draw of 0 changes nothing. The target
  // is built on the cell in front.
  Cells expected = {{2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}};
  std::swap(expected[0], expected[static_cast<std::size_t>(velkor::draw_uniform_int_from(copy, 0, 5))]);
  EXPECT_EQ(once.cells, expected);
  EXPECT_NE(special, nullptr);
}

TEST_F(TargetingTest, UnitsInRangeGetOneEntryEachAndAHugOneForThePair) {
  Floor({"#######", "#.....#", "#######"});
  auto user = Place({1, 1}, 0x1);
  auto holder = Place({3, 1}, 0x100);
  auto held = Place({3, 1}, 0x100);  // held in the holder's cell
  auto other = Place({5, 1}, 0x100);
  // Both units already stand on (3, 1); the hug is what joins them into one entry.
  unit::begin_hug(*holder, *held);
  RangeWriter().entry(kRange, 1, 0, {{0, 0, 1, 0, 2, 0, 3, 0, 4, 0}}).install();
  const logic::skill_targets_t foes = Resolve(Head(kRange, 0, 0x20), *user, false);
  ASSERT_EQ(foes.targets.size(), 2u);
  // The held unit comes first although it was placed later and has the higher serial, so this is
  // not the order of the unit map.
  EXPECT_EQ(Serials(foes.targets[0]), (std::vector<std::int32_t>{held->serial, holder->serial}));
  EXPECT_EQ(foes.targets[0].rect, holder->area);
  EXPECT_EQ(Serials(foes.targets[1]), std::vector<std::int32_t>{other->serial});

  const logic::skill_targets_t friends = Resolve(Head(kRange, 0, 0x10), *user, false);
  ASSERT_EQ(friends.targets.size(), 1u);
  EXPECT_EQ(Serials(friends.targets[0]), std::vector<std::int32_t>{user->serial})
      << "the user's own cell is in range";
  // With passive 132 the user drops out although its own cell is in range, in contrast to the
  // friendly skill above.
  const logic::skill_targets_t everyone = Resolve(Head(kRange, 0, 0x20), *user, false, true);
  std::vector<std::int32_t> hit;
  for (const auto& target : everyone.targets)
    for (std::int32_t serial : Serials(target)) hit.push_back(serial);
  // Only who is hit matters here, not in which entry. A unit hit twice would still fail, as the
  // sorted list would be longer.
  std::sort(hit.begin(), hit.end());
  EXPECT_EQ(hit, (std::vector<std::int32_t>{holder->serial, held->serial, other->serial}))
      << "all but the user";
}

// A list the AI resolves again and again keeps its entries' room: nothing of an earlier
// resolution (an entry, a cell of its area, a unit) may be left in it, nor in a copy made into it.
TEST_F(TargetingTest, AListResolvedAgainOrCopiedIntoHoldsNothingOfItsEarlierEntries) {
  Floor({"#######", "#.....#", "#######"});
  auto user = Place({1, 1}, 0x1);
  auto holder = Place({3, 1}, 0x100);
  auto held = Place({3, 1}, 0x100);
  Place({5, 1}, 0x100);
  unit::begin_hug(*holder, *held);
  RangeWriter().entry(kRange, 1, 0, {{0, 0, 1, 0, 2, 0, 3, 0, 4, 0}}).install();
  // Every part of the result is compared, because a leftover may sit in an entry's area or units
  // while the number of entries is right. Units are compared as pointers, so they have to be the
  // same objects.
  const auto same = [](const logic::skill_targets_t& a, const logic::skill_targets_t& b) {
    if (a.targets.size() != b.targets.size() || a.cells != b.cells || a.unit_pick != b.unit_pick ||
        a.path != b.path || a.fixed_shape != b.fixed_shape)
      return false;
    for (std::size_t i = 0; i < a.targets.size(); ++i)
      if (!(a.targets[i].rect == b.targets[i].rect) || a.targets[i].area != b.targets[i].area ||
          a.targets[i].units != b.targets[i].units)
        return false;
    return true;
  };
  const velkor::info::skillinf_t foes = Head(kRange, 0, 0x20);
  const velkor::info::skillinf_t friends = Head(kRange, 0, 0x10);
  logic::skill_targets_t reused = Resolve(foes, *user, false);
  ASSERT_EQ(reused.targets.size(), 2u);
  // The list shrinks from two foe entries, the first holding a pair, to one entry with the user
  // alone. An entry reused without being emptied would still show the held unit.
  logic::compute_skill_targets(reused, friends, logic::range_key_t{}, logic::sight_flag(friends), *user, user->dir,
                               false, false, false, logic::area_selector_t{});
  const logic::skill_targets_t fresh = Resolve(friends, *user, false);
  ASSERT_EQ(fresh.targets.size(), 1u);
  EXPECT_TRUE(same(reused, fresh));

  // The same shrinking through assignment: the copy holds two entries of its own before it takes
  // over the single one.
  logic::skill_targets_t copy = Resolve(foes, *user, false);
  copy = reused;
  EXPECT_TRUE(same(copy, fresh));
  // Now the list grows back from one entry to two, so the second entry is taken into use again and
  // must be filled anew.
  logic::compute_skill_targets(reused, foes, logic::range_key_t{}, logic::sight_flag(foes), *user, user->dir, false,
                               false, false, logic::area_selector_t{});
  copy = reused;
  EXPECT_TRUE(same(copy, Resolve(foes, *user, false))) << "two entries, the first of the pair";
}

// The AI's resolutions kept for a run of unit-place queries: a skill of other sides, another
// direction or facing must resolve anew, the kept units go when the run ends, and a unit that
// moved between two runs is found where it stands.
TEST_F(TargetingTest, ResolutionsKeptForARunFollowTheirInputsAndEndWithTheRun) {
  velkor::battle::system_t& world = Floor({"#######", "#.....#", "#.....#", "#.....#", "#.....#", "#######"});
  auto user = Place({1, 4}, 0x100);
  auto ally = Place({1, 3}, 0x100);
  auto foe = Place({1, 1}, 0x2);
  // Three cells ahead, turned with the direction.
  RangeWriter().entry(kRange, 1, 0, {{0, -1, 0, -2, 0, -3}, {1, -1, 2, -2, 3, -3}}).install();
  const velkor::info::skillinf_t foes = Head(kRange, 0, 0x20);
  const velkor::info::skillinf_t friends = Head(kRange, 0, 0x10);
  // Keys, resolver and result are built anew on each call and gone when it returns. Whatever one
  // call leaves for the next can therefore only be held by the run that is open at the time.
  const auto in_run = [&](const velkor::info::skillinf_t& head, std::int32_t direction) {
    logic::area_selector_t selector;
    selector.area_id = logic::kAreaDefault;
    logic::use_keys_t keys;
    logic::use_keys_into(keys, head, logic::range_key_t{}, *user, selector);
    // Only the targets are read below, so the keys ask for nothing else.
    keys.targets_only = true;
    logic::skill_targets_t targets;
    logic::run_resolutions_t(head, keys, logic::sight_flag(head), *user, false, false, selector)
        .resolve(targets, direction);
    std::vector<std::int32_t> hit;
    for (const auto& target : targets.targets)
      for (std::int32_t serial : Serials(target)) hit.push_back(serial);
    return hit;
  };
  using Serials_t = std::vector<std::int32_t>;
  // Taken before the run starts, so that references the run holds show up as a higher count and
  // their release as a return to this number.
  const long foe_references = foe.use_count();
  {
    const velkor::battle::unit_places_run_t run(&world, *user, 4);
    EXPECT_EQ(in_run(foes, 0), Serials_t{foe->serial});
    EXPECT_EQ(in_run(friends, 0), Serials_t{ally->serial}) << "another relation, the same range";
    EXPECT_EQ(in_run(foes, 0), Serials_t{foe->serial}) << "asked again";
    // Direction 4 points the other way, to the wall at (1, 5) and beyond the floor, where nobody
    // stands. A kept answer for direction 0 would return the foe.
    EXPECT_EQ(in_run(foes, 4), Serials_t{}) << "another direction";
    EXPECT_GT(foe.use_count(), foe_references) << "the run keeps what it resolved";
  }
  EXPECT_EQ(foe.use_count(), foe_references) << "the run's end lets the units go";
  // The foe now stands on (2, 1), beside the column the range covers. The move is made while no
  // run is open, and the next run has to read the new place.
  foe->area = {2, 1, 3, 2};
  const velkor::battle::unit_places_run_t run(&world, *user, 4);
  EXPECT_EQ(in_run(foes, 0), Serials_t{}) << "moved off the range between two runs";
}

TEST_F(TargetingTest, TheObjectCentreIsTheTruncatedMeanOfTheObjectsCells) {
  velkor::battle::system_t& world = Floor({"#########", "#.......#", "#.......#", "#.......#", "#########"});
  auto user = Place({1, 1}, 0x1);
  auto& stone = infos_.emplace_back(battle_test::UnitInfo(0x21000777));
  for (grid_point_t cell : {grid_point_t{1, 1}, grid_point_t{4, 3}, grid_point_t{6, 2}}) {
    unit::trap_args_t args;
    // Objects draw their serials from the same counter as units, so no two of them share one.
    args.owner = &world;
    args.serial = unit::take_serial(*world.next_serial);
    args.info = &stone;
    args.cell = cell;
    world.lowers.add(std::make_shared<unit::ltrap_t>(args));
  }
  // The passive's owner is the skill id that Head writes and not a unit's id, so the user needs no
  // AddPassivesOf call. Byte 20 takes the id of the objects to average, which must match that of
  // the stone record.
  auto passive = game_tables::Passive(0x22000500, 164, 0);
  const std::int32_t object_id = 0x21000777;
  const std::int32_t one = 1;
  std::memcpy(reinterpret_cast<std::uint8_t*>(&passive) + 20, &object_id, 4);
  std::memcpy(reinterpret_cast<std::uint8_t*>(&passive) + 24, &one, 4);
  Write("btPassive", std::vector<velkor::info::passiveinf_t>{passive});
  auto head = Head(logic::kRangeObjectCentre, 0, 0x30);
  head.flags_78 = 0x08;
  // The centre (3, 2) holds no object and no unit, so the forced use gets an entry of that single
  // cell.
  const logic::skill_targets_t centre = Resolve(head, *user, true);
  EXPECT_EQ(centre.cells, (Cells{{3, 2}})) << "(11 / 3, 6 / 3) truncated";
  ASSERT_EQ(centre.targets.size(), 1u);
  EXPECT_EQ(centre.targets[0].rect, (grid_rect_t{3, 2, 4, 3}));
}

TEST_F(TargetingTest, TheAiTestKeyMapsTheRandomAndObjectAreasToTheWholeFloor) {
  EXPECT_EQ(logic::base_skill_id(logic::kAreaRandomCell), logic::kRangeWholeFloor);
  EXPECT_EQ(logic::base_skill_id(logic::kAreaRandomUnitCell), logic::kRangeWholeFloor);
  EXPECT_EQ(logic::base_skill_id(logic::kRangeObjectCentre), logic::kRangeWholeFloor);
  // An id that is neither a random area nor the object centre comes back unchanged.
  EXPECT_EQ(logic::base_skill_id(logic::kRangeKeyUnits), logic::kRangeKeyUnits);
  velkor::Xorshift::xorshift_t<64> shared(77);
  // The selector takes the state the shared generator had before its step. It can repeat its own
  // draw from that, while the next selector starts from a different state.
  EXPECT_EQ(logic::make_area_selector(logic::kAreaRandomCell, shared).generator.state(), 77u);
  EXPECT_NE(shared.state(), 77u) << "the shared generator advances one step";
  // Area ids that are not random do not take the shared state: no area gives state 0 and a plain
  // area the generator's default seed.
  EXPECT_EQ(logic::make_area_selector(0, shared).generator.state(), 0u);
  EXPECT_EQ(logic::make_area_selector(kRange, shared).generator.state(),
            velkor::Xorshift::xorshift_t<64>::kDefaultSeed);
}

}  // namespace
