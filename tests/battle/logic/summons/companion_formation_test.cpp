// The companion repositioning search: the ring placement, the return to saved places, the
// formations by facing and as a chain, what it saves and what it puts back.
#include "battle/logic/summons/companion_formation.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/core/placement/free_cell.h"
#include "battle/core/system.h"
#include "battle/logic/movement/combine_actions.h"
#include "battle/logic/targets/skill_targets.h"
#include "battle/unit/player.h"
#include "battle/unit/valet.h"
#include "data/sections/dungeon_state.h"
#include "tests/battle/logic/npc_units.h"
#include "tests/battle/logic/rules_fixture.h"
#include "vlib/records/info_lookups.h"

namespace companion_formation_test {

using namespace velkor::battle;
using placements_t = logic::companion_placements_t;

// Floor gives this race to the player; it lies just below the companions' range, so no companion
// index can collide with it.
constexpr std::int32_t kPlayerRace = 0x21000b00;
// Companion n has race kFirstValet + n. SetUp registers eight of them, so n must stay within 0 to
// 7 for the race to be found in btUnit.
constexpr std::int32_t kFirstValet = 0x21000b01;
constexpr std::int32_t kSkill = 0x10000b01;

// A kind-55 record: offset 32 the mode or range, 36 the formation rule.
velkor::info::skillinf_t Record(std::int32_t mode, std::int32_t rule = 0) {
  auto record = rules_test::Effect(kSkill, 55);
  record.params[0] = mode;
  record.params[1] = rule;
  return record;
}

// The low corner of the area stands for the cell, which is enough because the units here cover a
// single cell.
grid_point_t At(const unit::unit_t& unit) { return {unit.area.x0, unit.area.z0}; }

// Each test calls Floor first, which starts a battle and sets player_, then adds companions with
// Valet and blockers with Place, and only then runs the search. Placements come back keyed by
// serial as facing, x, z. The saved places are keyed by race instead, so they can be looked up
// without the unit.
class CompanionFormationTest : public rules_test::RulesTest {
 protected:
  void SetUp() override {
    rules_test::RulesTest::SetUp();
    std::vector<velkor::info::unitinf_t> kinds{battle_test::UnitInfo(kPlayerRace)};
    for (std::int32_t i = 0; i < 8; ++i) kinds.push_back(battle_test::UnitInfo(kFirstValet + i));
    Write<velkor::info::unitinf_t>("btUnit", kinds);
    // The triples are global dungeon state that outlives a test, so a copy is taken before any
    // formation can write its places, and TearDown puts it back.
    saved_triples_ = velkor::data::dungeon_state().triples;
  }
  void TearDown() override {
    velkor::data::dungeon_state_for_write().triples = saved_triples_;
    // Tests that loop over several battles end each one themselves, so there may be no system left
    // to clear here.
    if (current_system() != nullptr) current_system()->units.clear();
    rules_test::RulesTest::TearDown();
  }
  void Floor(const std::vector<std::string>& rows, grid_point_t player_cell, std::int32_t facing) {
    StartBattle();
    LoadFloor(rows);
    player_ = AddPlayer(kPlayerRace, player_cell, 50.0);
    // The area is half open: a player at (2, 2) gets {2, 2, 3, 3}. Rows are indexed by z and
    // characters by x, so {0, 3} is the left end of the fourth row.
    player_->area = {player_cell.x, player_cell.z, player_cell.x + 1, player_cell.z + 1};
    player_->dir = facing;
  }
  // The n-th companion (0 first) in party order n.
  std::shared_ptr<unit::valet_unit_t> Valet(std::int32_t n, grid_point_t cell, std::int32_t facing = 4) {
    system_t& system = *current_system();
    auto valet = rules_test::AddValet(system, kFirstValet + n, cell);
    valet->dir = facing;
    // The two indexes have to agree: valet_order finds the unit by key, valet_key_by_serial finds
    // the key by serial. The number n makes the keys distinct; using it twice on one floor would
    // replace the earlier companion in the order.
    const valet_order_key key{static_cast<std::uint32_t>(n), false};
    system.valet_order[key] = valet;
    system.valet_key_by_serial[valet->serial] = key;
    return valet;
  }
  logic::companion_placement_t PlacementOf(const placements_t& placements, const unit::unit_t& unit) {
    const auto found = placements.find(unit.serial);
    // A unit without a placement yields -1 in all three fields, which equals no expected
    // placement, so a missing entry fails the comparison instead of dereferencing the end
    // iterator.
    return found != placements.end() ? found->second : logic::companion_placement_t{-1, -1, -1};
  }

  // Replaced by every call of Floor, and empty before the first one.
  std::shared_ptr<unit::player_unit_t> player_;
  std::map<std::int32_t, std::pair<std::uint32_t, std::int32_t>> saved_triples_;
};

TEST(ChainWeightsTest, TheNeighboursPenaltiesAreTheSquaredQuarterSteps) {
  // Each value is 0.25625 times the square of the number of steps turned away from straight ahead:
  // 1, 4, 9 and 16 times give 0.25625, 1.025, 2.30625 and 4.1. One to three steps appear twice,
  // once for either side; straight ahead and straight back appear once.
  const double expected[8] = {0.0, 0.25625, 0.25625, 1.025, 1.025, 2.30625, 2.30625, 4.1};
  for (std::size_t k = 0; k < 8; ++k) EXPECT_DOUBLE_EQ(logic::kChainStepWeights[k], expected[k]) << k;
}

TEST_F(CompanionFormationTest, TheRingPlacementTakesTheInnermostRingThenTheCellNearestTheReference) {
  // In the first case the centre (2, 1) is free, yet (2, 0) is expected: the search starts at
  // radius 1. In the second, (4, 2) is the reference itself but lies on ring 2, so (3, 2) on ring
  // 1 wins at distance 1. In the last, the only other open cell is nine columns away, beyond the
  // seventh ring.
  struct Case {
    const char* name;
    std::vector<std::string> floor;
    std::vector<grid_point_t> blockers;
    grid_point_t centre;
    grid_point_t reference;
    bool placed;
    grid_point_t cell;
  } cases[] = {
      {"the first of equal distances in row order",
       {"11111", "11111", "11111"},
       {},
       {2, 1},
       {2, 1},
       true,
       {2, 0}},
      {"nearest the reference within the ring",
       {"11111", "11111", "11111"},
       {},
       {2, 1},
       {4, 2},
       true,
       {3, 2}},
      {"radius 1 even when radius 2 lies nearer",
       {"1111111", "1111111", "1111111"},
       {},
       {1, 1},
       {6, 1},
       true,
       {2, 1}},
      {"a blocked inner ring gives the next",
       {"11111", "11111", "11111", "11111", "11111"},
       {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {3, 2}, {1, 3}, {2, 3}, {3, 3}},
       {2, 2},
       {0, 0},
       true,
       {0, 0}},
      {"no farther than seven rings", {"1########1"}, {}, {0, 0}, {9, 0}, false, {0, 0}},
  };
  for (const Case& c : cases) {
    Floor(c.floor, {0, static_cast<std::int32_t>(c.floor.size()) - 1}, 0);
    // Floor has just put the player on the floor. Dropping it leaves the listed blockers as the
    // only units that can occupy a candidate cell.
    current_system()->units.clear();
    for (grid_point_t cell : c.blockers) Place(cell, 0x100);
    // The mover waits far off the floor, so it blocks no candidate itself and a refused placement
    // shows as an unchanged position.
    auto mover = Place({-50, -50}, 0x02);
    logic::ring_placement_entry_t entry{mover, true};
    // The reference comes before the centre in the argument list. Both are grid points, so
    // swapping them would still compile and only change the chosen cell.
    EXPECT_EQ(logic::place_in_ring_cell(*current_system(), entry, 5, c.reference, c.centre), c.placed)
        << c.name;
    if (c.placed) {
      EXPECT_EQ(At(*mover), c.cell) << c.name;
      EXPECT_EQ(mover->dir, 5) << c.name;
      EXPECT_FALSE(entry.pending) << c.name;
    } else {
      EXPECT_EQ(At(*mover), (grid_point_t{-50, -50})) << c.name;
      // A refused entry stays pending, so the caller can tell it from one that was placed.
      EXPECT_TRUE(entry.pending) << c.name;
    }
    EndBattle();
  }
}

TEST_F(CompanionFormationTest, RestoreModeUsesTheSavedCellThenItsSpiralThenThePlayers) {
  Floor({"111111", "111111", "111111", "111111"}, {0, 3}, 2);
  auto home = Valet(0, {5, 3}, 4);
  auto taken = Valet(1, {4, 3}, 4);
  auto unsaved = Valet(2, {3, 3}, 4);
  // This unit occupies the cell saved for the second companion, which forces the search around it.
  Place({2, 2}, 0x100);
  // The third companion is left out on purpose, so one call covers all three sources of a cell.
  // The saved facings 6 and 7 differ from the companions' own 4 and the player's 2, so each result
  // shows where its facing came from.
  logic::store_saved_places(
      {{kFirstValet, {to_grid_no({1, 1}), 6}}, {kFirstValet + 1, {to_grid_no({2, 2}), 7}}});
  placements_t placements;
  ASSERT_TRUE(logic::reposition_companions(placements, *player_, Record(logic::kRestoreSavedPlaces)));
  EXPECT_EQ(PlacementOf(placements, *home), (logic::companion_placement_t{6, 1, 1}));
  const grid_point_t spiral = velkor::battle::ring_offset(1, 0);
  EXPECT_EQ(PlacementOf(placements, *taken), (logic::companion_placement_t{7, 2 + spiral.x, 2 + spiral.z}))
      << "the first free point of the spiral around the taken cell";
  // The player stands in the corner (0, 3), so the expectation holds only while the first spiral
  // point leads from there to a free cell of the floor.
  const grid_point_t around_player = velkor::battle::ring_offset(1, 0);
  EXPECT_EQ(PlacementOf(placements, *unsaved),
            (logic::companion_placement_t{2, around_player.x, 3 + around_player.z}))
      << "no saved place: around the player, with the player's facing";
  EXPECT_EQ(At(*home), (grid_point_t{5, 3})) << "every unit stands where it stood";
  EXPECT_EQ(At(*taken), (grid_point_t{4, 3}));
  EXPECT_EQ(home->dir, 4);
}

TEST_F(CompanionFormationTest, ASavedCellBeyondTheFloorFallsBackToThePlayersSpiral) {
  Floor({"111111", "111111", "111111", "111111"}, {0, 3}, 2);
  auto valet = Valet(0, {5, 3}, 4);
  // The floor has 6 x 4 = 24 cells, so numbers counted from 0 end at 23. The second value is -16
  // when read as a signed 32-bit number, which covers the other end of the range.
  for (const std::uint32_t cell : {24u, 0xfffffff0u}) {
    logic::store_saved_places({{kFirstValet, {static_cast<velkor::stratum::grid_no>(cell), 5}}});
    placements_t placements;
    ASSERT_TRUE(logic::reposition_companions(placements, *player_, Record(logic::kRestoreSavedPlaces)));
    const grid_point_t around_player = velkor::battle::ring_offset(1, 0);
    // Only the cell is given up: the facing is still the saved 5, not the player's 2 as for a
    // companion with nothing saved.
    EXPECT_EQ(PlacementOf(placements, *valet),
              (logic::companion_placement_t{5, around_player.x, 3 + around_player.z}))
        << cell;
  }
}

TEST_F(CompanionFormationTest, AHuggingCompanionKeepsItsCellAndGetsNoPlacement) {
  Floor({"111111", "111111", "111111", "111111"}, {2, 2}, 2);
  auto holder = Valet(0, {4, 0});
  auto free_one = Valet(1, {5, 3});
  auto held = Place({5, 0}, 0x100);
  unit::begin_hug(*holder, *held);
  // The plain formation runs first and saves the places, so the restore run after it has saved
  // cells to work from. The last record asks for the chain.
  for (const auto& record : {Record(logic::kRangeWholeFloor), Record(logic::kRestoreSavedPlaces),
                             Record(logic::kRangeWholeFloor, 1)}) {
    placements_t placements;
    ASSERT_TRUE(logic::reposition_companions(placements, *player_, record));
    EXPECT_EQ(placements.count(holder->serial), 0u);
    // The free companion is placed in every mode, which shows that the holder is skipped alone and
    // does not stop the search.
    EXPECT_EQ(placements.count(free_one->serial), 1u);
    EXPECT_EQ(At(*holder), (grid_point_t{4, 0}));
  }
}

TEST_F(CompanionFormationTest, AFacingFormationTakesTheFirstCellsOfTheFacingsOrder) {
  struct Case {
    std::int32_t facing;
    std::vector<grid_point_t> cells;
  } cases[] = {
      // Facing 2: z ascending, in row order among equal keys; the player's own cell is taken.
      {2, {{0, 0}, {1, 0}, {2, 0}}},
      // Facing 6: z descending.
      {6, {{0, 3}, {1, 3}, {2, 3}}},
      // Facing 4: x descending.
      {4, {{4, 0}, {4, 1}, {4, 2}}},
  };
  for (const Case& c : cases) {
    Floor({"11111", "11111", "11111", "11111"}, {2, 2}, c.facing);
    std::vector<std::shared_ptr<unit::valet_unit_t>> valets;
    for (std::int32_t i = 0; i < 3; ++i) valets.push_back(Valet(i, {i, 1}));
    placements_t placements;
    ASSERT_TRUE(logic::reposition_companions(placements, *player_, Record(logic::kRangeWholeFloor)));
    // The map runs in serial order, and which companion gets which cell is not the point here, so
    // both lists are sorted the same way and compared as sets of cells.
    std::vector<grid_point_t> got;
    for (const auto& [serial, place] : placements) got.push_back({place.x, place.z});
    std::sort(got.begin(), got.end(), z_then_x);
    std::vector<grid_point_t> expected = c.cells;
    std::sort(expected.begin(), expected.end(), z_then_x);
    EXPECT_EQ(got, expected) << c.facing;
    for (const auto& [serial, place] : placements) EXPECT_EQ(place.facing, c.facing);
    EndBattle();
  }
}

TEST_F(CompanionFormationTest, ATakenFormationCellSendsItsCompanionToTheNeighbourNearestThePlayer) {
  Floor({"11111", "11111", "11111", "11111"}, {2, 2}, 2);
  auto valet = Valet(0, {4, 3});
  // With facing 2 the first formation cell is (0, 0). The search does not move on to the next cell
  // in the order, (1, 0); it keeps the taken cell as centre and looks at its neighbours, where (1,
  // 1) has squared distance 2 from the player against 5 for (1, 0).
  Place({0, 0}, 0x100);
  placements_t placements;
  ASSERT_TRUE(logic::reposition_companions(placements, *player_, Record(logic::kRangeWholeFloor)));
  // (1, 0) and (0, 1) come first in the neighbour order but lie two cells from the player.
  EXPECT_EQ(PlacementOf(placements, *valet), (logic::companion_placement_t{2, 1, 1}));
}

TEST_F(CompanionFormationTest, TheChainFollowsThePlayersFacingAndStepsAsideAroundATakenCell) {
  Floor({"111111", "111111", "111111", "111111"}, {1, 1}, 2);
  auto first = Valet(0, {0, 3});
  auto second = Valet(1, {5, 3});
  placements_t placements;
  // Each link starts from the cell of the one before it: from the player at (1, 1) facing 2 leads
  // to (2, 1), and from there to (3, 1).
  ASSERT_TRUE(logic::reposition_companions(placements, *player_, Record(logic::kRangeWholeFloor, 1)));
  EXPECT_EQ(PlacementOf(placements, *first), (logic::companion_placement_t{2, 2, 1}));
  EXPECT_EQ(PlacementOf(placements, *second), (logic::companion_placement_t{2, 3, 1}));

  // With facing 2 the side steps f + 7 and f + 1 are the facings 1 and 3 modulo 8, which lead to
  // (2, 0) and (2, 2), one row to either side of the line z = 1.
  Place({2, 1}, 0x100);
  ASSERT_TRUE(logic::reposition_companions(placements, *player_, Record(logic::kRangeWholeFloor, 1)));
  // f + 7 and f + 1 tie at 1 + 0.25625; the first found wins. From (2, 0) the cell back on the
  // line (3, 1) at 0.25625 beats the one straight ahead (3, 0) at 1.
  EXPECT_EQ(PlacementOf(placements, *first), (logic::companion_placement_t{2, 2, 0}));
  EXPECT_EQ(PlacementOf(placements, *second), (logic::companion_placement_t{2, 3, 1}));
}

TEST_F(CompanionFormationTest, TheFirstFormationSavesThePlacesBeforeAnythingMovesAndLaterOnesKeepThem) {
  Floor({"111111", "111111", "111111", "111111"}, {2, 2}, 2);
  auto first = Valet(0, {5, 3}, 1);
  auto second = Valet(1, {4, 3}, 3);
  // The test means something only if no places are saved yet; otherwise the first formation would
  // keep the old ones.
  ASSERT_FALSE(logic::has_saved_places());
  placements_t placements;
  ASSERT_TRUE(logic::reposition_companions(placements, *player_, Record(logic::kRangeWholeFloor)));
  ASSERT_TRUE(logic::has_saved_places());
  auto saved = logic::find_saved_place(kFirstValet);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->cell, to_grid_no({5, 3}));
  EXPECT_EQ(saved->facing, 1);
  // Moving the companion between the runs makes a second save visible: it would record (0, 3) in
  // place of (5, 3).
  first->area = {0, 3, 1, 4};
  ASSERT_TRUE(logic::reposition_companions(placements, *player_, Record(logic::kRangeWholeFloor)));
  EXPECT_EQ(logic::find_saved_place(kFirstValet)->cell, to_grid_no({5, 3})) << "saved once per floor";
  EXPECT_EQ(logic::find_saved_place(kFirstValet + 1)->facing, 3);
  (void)second;
}

TEST_F(CompanionFormationTest, AFormationWithoutCellsAnswersFalseAndPlacesNobody) {
  Floor({"111111", "111111"}, {2, 1}, 2);
  Valet(0, {5, 1});
  // The stale entry for serial 99 shows that a failing call empties the map, so a caller cannot
  // act on placements of an earlier one.
  placements_t placements{{99, {1, 1, 1}}};
  EXPECT_FALSE(logic::reposition_companions(placements, *player_, Record(0x22000999)));
  EXPECT_TRUE(placements.empty());
  // Saving is left undone when no cell is found, so the next formation that succeeds still counts
  // as the first.
  EXPECT_FALSE(logic::has_saved_places());
}

TEST_F(CompanionFormationTest, TwoRunsOnTheSameFloorGiveTheSamePlacements) {
  for (const auto& record : {Record(logic::kRangeWholeFloor), Record(logic::kRangeWholeFloor, 1),
                             Record(logic::kRestoreSavedPlaces)}) {
    std::vector<placements_t> runs;
    for (int run = 0; run < 2; ++run) {
      // Without this the places saved by the first run would feed the second, and the two would
      // start from different states.
      velkor::data::dungeon_state_for_write().triples = saved_triples_;
      Floor({"1111111", "1111111", "1111111", "1111111", "1111111"}, {3, 2}, 3);
      for (std::int32_t i = 0; i < 5; ++i) Valet(i, {i, 4});
      for (grid_point_t cell : {grid_point_t{4, 3}, grid_point_t{2, 1}, grid_point_t{4, 1}})
        Place(cell, 0x100);
      placements_t placements;
      ASSERT_TRUE(logic::reposition_companions(placements, *player_, record));
      // Serials start over in a new battle: compare by party order.
      placements_t by_order;
      std::int32_t order = 0;
      for (const auto& [serial, place] : placements) by_order[order++] = place;
      runs.push_back(by_order);
      EndBattle();
    }
    // Two empty results would be equal too, so the count makes sure that all five companions were
    // placed.
    EXPECT_EQ(runs[0].size(), 5u);
    EXPECT_EQ(runs[0], runs[1]);
  }
}

TEST_F(CompanionFormationTest, TheActionMovesTheTargetsItPlacedAndStampsEveryCompanion) {
  Floor({"111111", "111111", "111111", "111111"}, {1, 1}, 2);
  auto first = Valet(0, {0, 3});
  auto stranger = Place({5, 0}, 0x100);
  const auto record = Record(logic::kRangeWholeFloor, 1);
  logic::target_entry_t user_entry(player_);
  act::action_t act;
  // The action is given addresses of act, user_entry and record, so these locals are declared
  // before it and outlive it.
  logic::repos_valet_t action(&act, &user_entry, nullptr, nullptr, &record, nullptr);
  // This step only computes the placements; the units move later, one by one, in apply.
  ASSERT_TRUE(action.before_compute({}));
  ASSERT_EQ(action.placements.size(), 1u);

  act::subject_t subject;
  logic::target_entry_t moved(first);
  EXPECT_TRUE(action.apply(subject, moved));
  // The chain from the player at (1, 1) with facing 2 has its first link at (2, 1). The subject
  // then carries the new area and facing, not those from before the move.
  EXPECT_EQ(At(*first), (grid_point_t{2, 1}));
  EXPECT_EQ(subject.hit_level, 2);
  EXPECT_EQ(subject.area, first->area);
  EXPECT_EQ(subject.facing, 2);
  act::subject_t untouched;
  logic::target_entry_t other(stranger);
  EXPECT_TRUE(action.apply(untouched, other)) << "a unit without a placement still answers true";
  EXPECT_EQ(untouched.hit_level, 0);

  current_system()->turn.player_turns = 12;
  auto& state = velkor::data::dungeon_state_for_write();
  // Both flags are cleared first, so whatever after_compute sets is its own doing.
  logic::repositioned_mark(state) = false;
  velkor::data::companions_recalled(state) = false;
  action.after_compute({}, 2);
  EXPECT_EQ(first->get_controller().history_clear_turn, 12);
  // The stamp goes to companions alone, whether or not they were among the targets; this unit
  // keeps the -1 it had.
  EXPECT_EQ(stranger->get_controller().history_clear_turn, -1);
  EXPECT_TRUE(logic::repositioned_mark(state));
  EXPECT_FALSE(velkor::data::companions_recalled(state)) << "the summons' recall flag is a byte of its own";
  logic::repositioned_mark(state) = false;

  // The player is held by the unit table and by the cache, so both are emptied before the lookup
  // is expected to find nobody.
  current_system()->units.erase(player_->serial);
  current_system()->player_cache.reset();
  EXPECT_FALSE(action.before_compute({})) << "no player on the floor";
  EXPECT_TRUE(action.placements.empty());
}

}  // namespace companion_formation_test
