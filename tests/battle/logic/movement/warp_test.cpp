// Warps: the candidate filters, the choice on the warp stream, the fall-back, the party and the
// hug follow; units put back; floor objects removed.
#include <gtest/gtest.h>

#include <algorithm>

#include "battle/core/system.h"
#include "battle/logic/actions/rule_hooks.h"
#include "battle/logic/context/rule_streams.h"
#include "battle/logic/movement/warp.h"
#include "tests/battle/logic/rules_fixture.h"
#include "vlib/records/info_lookups.h"

namespace {

using namespace velkor::battle;
using logic::rule_stream_t;
using rules_test::Effect;

// Builds warps on shared act_, touched_ and context_ and applies them either directly or, for the
// party, through the phases. Begin has to come first: it starts the battle, lays the floor and
// seeds the streams with a fixed value. Tests that need a drawn result copy the warp stream's
// state beforehand and work out the same draw themselves.
class WarpTest : public rules_test::RulesTest {
 protected:
  void Begin(const std::vector<std::string>& rows) {
    StartBattle();
    LoadFloor(rows);
    SeedStreams(0xC0FFEEu);
  }
  // The action receives the addresses of the record and the entry, so both must be named variables
  // that outlive it. The call also makes this user the one noted in act_.
  std::unique_ptr<logic::warp_t> Make(const velkor::info::skillinf_t& record, logic::target_entry_t& user) {
    act_.user.serial = user.unit->serial;
    return std::make_unique<logic::warp_t>(&act_, &user, &touched_, &context_, &record, nullptr);
  }
  // The mode sits in the second parameter; the tests that expect a landing on a kind 4 trap use
  // mode 2.
  static velkor::info::skillinf_t Warp(std::int32_t mode) {
    auto record = Effect(0x108000a0, 7);
    record.params[1] = mode;
    return record;
  }

  velkor::info::skillinf_t skill_ = Effect(0x100000a0, 1);
  logic::use_context_t context_{&skill_, 0, {}, 0};
  act::action_t act_;
  logic::touched_items_t touched_;
};

// These filters work on plain values, so the test needs no battle. With a candidate at distance 9,
// the one at 5 is dropped too; without it, 5 is the farthest and stays. If nothing lies beyond 3,
// the list is left alone rather than emptied.
TEST(WarpFilterTest, DistanceKeepsTheFarthestBandAndThePartitionSwapsFromTheBack) {
  const grid_rect_t area{0, 0, 1, 1};
  std::vector<grid_point_t> three{{2, 0}, {5, 0}, {9, 0}};
  logic::filter_by_distance(three, area);
  EXPECT_EQ(three, (std::vector<grid_point_t>{{9, 0}}));
  std::vector<grid_point_t> two{{2, 0}, {5, 0}};
  logic::filter_by_distance(two, area);
  EXPECT_EQ(two, (std::vector<grid_point_t>{{5, 0}}));
  std::vector<grid_point_t> near{{1, 0}, {2, 1}};
  logic::filter_by_distance(near, area);
  EXPECT_EQ(near.size(), 2u) << "none beyond 3: all stay";

  std::vector<int> values{1, 10, 2, 20, 30, 3};
  // From the front 1 is the first rejected, from the back 30 is the last kept, and they swap; then
  // 2 swaps with 20. This gives 30, 10, 20 and the rest is cut off. The order matters because the
  // warp picks by index.
  logic::keep_partition(values, [](int v) { return v >= 10; });
  EXPECT_EQ(values, (std::vector<int>{30, 10, 20})) << "the first rejected swaps with the last kept";
}

TEST_F(WarpTest, TheChoiceIsTheBiasedRemainderOfOneWarpDraw) {
  Begin({"111111111111"});
  std::vector<grid_point_t> candidates{{3, 0}, {6, 0}, {9, 0}};
  // A copy started from the stored state predicts the next word without advancing the real stream.
  xorshift32_t stream(StreamWord(rule_stream_t::warp));
  const std::uint32_t w = stream.next();
  // The lowest bit is dropped before the remainder is taken. The 31 bits left do not divide evenly
  // by 3, hence the slight bias.
  EXPECT_EQ(logic::choose_warp_cell(candidates), candidates[(w >> 1) % 3]);
  // Equal states prove that exactly one word was drawn.
  EXPECT_EQ(StreamWord(rule_stream_t::warp), stream.state());
  const std::uint32_t before = StreamWord(rule_stream_t::warp);
  EXPECT_EQ(logic::choose_warp_cell({{4, 0}}), (grid_point_t{4, 0}));
  // Drawing here would shift all later results of this stream, so a single candidate must leave it
  // untouched.
  EXPECT_EQ(StreamWord(rule_stream_t::warp), before) << "one candidate draws nothing";
}

TEST_F(WarpTest, WarpsToKind4TrapsFarEnoughAway) {
  Begin({"111111111111"});
  auto unit = Place({0, 0}, 0x0100);
  LayTrap({2, 0}, 4);
  LayTrap({8, 0}, 4);
  LayTrap({10, 0}, 4);
  // A trap of another kind on the farthest cell: it must not become a candidate, although distance
  // alone would favour it.
  LayTrap({11, 0}, 3);
  logic::target_entry_t entry(unit);
  const auto record = Warp(2);
  auto warp = Make(record, entry);
  std::vector<grid_point_t> far{{8, 0}, {10, 0}};
  xorshift32_t stream(StreamWord(rule_stream_t::warp));
  // The word is predicted before apply, which advances the stream.
  const std::uint32_t w = stream.next();
  // The partition keeps {10, 8} or {8, 10}: the kept cells as the swaps leave them.
  std::vector<grid_point_t> kept{{2, 0}, {8, 0}, {10, 0}};
  // The expected list goes through the same filter, since the index points into the order that the
  // swaps leave. It has to be done now, while the area is still the one the unit warps from.
  logic::filter_by_distance(kept, unit->area);
  act::subject_t subject;
  subject.serial = unit->serial;
  subject.hit_level = 0;
  EXPECT_TRUE(warp->apply(subject, entry)) << "the hit level is not consulted";
  EXPECT_EQ((grid_point_t{unit->area.x0, unit->area.z0}), kept[(w >> 1) % kept.size()]);
  EXPECT_EQ(subject.area, unit->area);
  EXPECT_TRUE(subject.moved);
  EXPECT_EQ(act_.log_suborders.size(), 1u);
}

TEST_F(WarpTest, DeadUnitsAndTrappedTargetsStayAndAClosedCellKeepsItsUnit) {
  // Walls leave just two open cells, x 1 and x 3, so one blocker is enough to close every way out.
  Begin({"#####", "#1#1#", "#####"});
  auto unit = Place({1, 1}, 0x0100);
  logic::target_entry_t entry(unit);
  const auto record = Warp(2);
  auto warp = Make(record, entry);
  act::subject_t subject;
  entry.kind5_trap = 1;
  EXPECT_FALSE(warp->apply(subject, entry));
  // Each reason for refusal is taken back before the next is tried, so that every false answer has
  // a single cause.
  entry.kind5_trap = 0;
  unit->raw_hp = 0.5;
  EXPECT_FALSE(warp->apply(subject, entry));
  unit->raw_hp = 20.0;
  auto blocker = Place({3, 1}, 0x0100);
  // Unlike the refusals, a warp that finds no place still answers true; the unit simply ends where
  // it began.
  EXPECT_TRUE(warp->apply(subject, entry));
  EXPECT_EQ((grid_point_t{unit->area.x0, unit->area.z0}), (grid_point_t{1, 1})) << "no candidate, no free cell";
}

TEST_F(WarpTest, APlayerLeftInPlaceLooksUnderItselfAgain) {
  Begin({"#####", "#1#1#", "#####"});
  system_t& system = *current_system();
  auto player = Place({1, 1}, 0x0001);
  Place({3, 1}, 0x0100);
  // The remembered cell is set to the one the player stands on, so that the reset is visible even
  // though the player does not move.
  system.general.player_cell = to_grid_no({1, 1});
  logic::target_entry_t entry(player);
  const auto record = Warp(2);
  auto warp = Make(record, entry);
  act::subject_t subject;
  EXPECT_TRUE(warp->apply(subject, entry));
  EXPECT_EQ(player->area, (grid_rect_t{1, 1, 2, 2}));
  EXPECT_EQ(system.general.player_cell, velkor::stratum::outside_grid);
}

TEST_F(WarpTest, AMovedEnemyRefreshesItsAwareness) {
  Begin({"111111111111"});
  const auto record = Warp(2);
  auto enemy = Place({0, 0}, 0x0100);
  enemy->aware_enabled = true;
  enemy->aware_state = -1;
  // This is the only candidate, so the landing on x 9 needs no predicted draw.
  LayTrap({9, 0}, 4);
  logic::target_entry_t enemy_entry(enemy);
  auto enemy_warp = Make(record, enemy_entry);
  act::subject_t enemy_subject;
  // The list is shared by all battles, so the test compares it with its earlier size and takes its
  // own enemy out again at the end.
  auto& aware = unit::npc_unit_t::aware_npcs();
  const std::size_t aware_before = aware.size();
  EXPECT_TRUE(enemy_warp->apply(enemy_subject, enemy_entry));
  EXPECT_EQ(enemy->area.x0, 9);
  EXPECT_EQ(enemy->aware_state, 1) << "the moved enemy's awareness ran";
  EXPECT_EQ(aware.size(), aware_before + 1);
  aware.erase(std::remove(aware.begin(), aware.end(), enemy), aware.end());
  EXPECT_EQ(act_.awareness_counters.size(), 1u);
}

TEST_F(WarpTest, HugsEndedByAWarpOrAReservationAreLogged) {
  constexpr std::int32_t kHug = 0x24000007;
  Write<velkor::info::passiveinf_t>("btPassive", {game_tables::Passive(kHug, 99)});
  Write<velkor::info::conditioninf_t>("btCondition", {rules_test::Condition(kHug)});
  Begin({"111111111111"});
  // The hooks are global. The replacement refers to variables of this test, so the saved set must
  // be back in place before they go out of scope.
  const logic::rule_hooks_t saved = logic::rule_hooks();
  std::vector<std::int32_t> logged;
  logic::rule_hooks().compose_change_log = [&](act::action_t&, const unit::unit_t& unit,
                                               const std::vector<std::int32_t>&,
                                               const std::vector<std::int32_t>& after, std::int32_t) {
    // The list after the change must no longer contain the hug: the log is composed once the
    // condition has been removed.
    EXPECT_EQ(std::count(after.begin(), after.end(), kHug), 0);
    logged.push_back(unit.serial);
  };
  auto holder = Place({0, 0}, 0x0100);
  auto partner = Place({1, 0}, 0x0001);
  unit::begin_hug(*holder, *partner);
  const auto& hug = *velkor::info::find_conditioninf(kHug);
  partner->add_condition(hug, 5.0);
  LayTrap({9, 0}, 4);
  logic::target_entry_t entry(holder);
  const auto record = Warp(2);
  auto warp = Make(record, entry);
  act::subject_t subject;
  EXPECT_TRUE(warp->apply(subject, entry));
  // The warp has ended the hug on the partner's side. The holder now gets the condition itself, so
  // that parking it has something to end and to log.
  holder->add_condition(hug, 5.0);
  act_.world = current_system();
  logic::park_user(act_, entry);
  logic::rule_hooks() = saved;
  EXPECT_EQ(logged, (std::vector<std::int32_t>{partner->serial, holder->serial})) << "the hugged unit, then the parked";
  EXPECT_EQ(holder->area.x0, -100) << "parked";
}

TEST_F(WarpTest, HugPartnersFollowOntoTheNearestCellOfTheArea) {
  Begin({"11111111", "11111111", "11111111", "11111111"});
  auto small = Place({0, 0}, 0x0100);
  auto held = Place({1, 0}, 0x0001);
  unit::begin_hug(*small, *held);
  // Only the holder is moved here; the partner stays behind on x 1 until hug_follow fetches it.
  logic::move_area_to(*small, {4, 1});
  std::vector<std::int32_t> moved;
  logic::hug_follow(*small, [&](unit::unit_t& partner, const grid_rect_t&) { moved.push_back(partner.serial); });
  EXPECT_EQ((grid_point_t{held->area.x0, held->area.z0}), (grid_point_t{4, 1})) << "onto a one-cell unit's cell";
  EXPECT_EQ(moved, std::vector<std::int32_t>{held->serial});

  auto large = Place({0, 2}, 0x0100, 2);
  auto other = Place({6, 3}, 0x0001);
  unit::begin_hug(*large, *other);
  // The large unit covers x 0 to 1 and z 2 to 3. From x 6, z 3 the nearest of these cells is x 1,
  // z 3: x is drawn in to the edge and z already fits. The empty callback shows that a caller need
  // not listen.
  logic::hug_follow(*large, {});
  EXPECT_EQ((grid_point_t{other->area.x0, other->area.z0}), (grid_point_t{1, 3})) << "the area's nearest cell";
}

TEST_F(WarpTest, PutBackUsesTheSpiralAndFallsBackToTheWantedCell) {
  Begin({"111", "111", "111"});
  system_t& system = *current_system();
  // The follow-ups hold the wanted cell, here the centre of the 3x3 floor.
  system.follow_ups.relocation_x = 1;
  system.follow_ups.relocation_z = 1;
  auto lifted = Place({0, 0}, 0x0002);
  logic::remembered_areas_t remembered;
  logic::lift_off_floor(remembered, lifted);
  EXPECT_EQ(lifted->area, (grid_rect_t{-1, -1, 0, 0}));
  // Placed only after the other unit was lifted, so that the wanted cell is taken by the time that
  // one comes back.
  auto centre = Place({1, 1});
  auto result = logic::put_back(system, *lifted, nullptr);
  EXPECT_TRUE(result.placed);
  EXPECT_FALSE(lifted->area == centre->area) << "the wanted cell is taken: a spiral cell";
  EXPECT_GE(lifted->area.x0, 0);

  // Fills the seven cells that are still free, leaving out the centre and the cell the first unit
  // was put on.
  for (std::int32_t z = 0; z < 3; ++z)
    for (std::int32_t x = 0; x < 3; ++x)
      if (!(x == 1 && z == 1) && !(x == lifted->area.x0 && z == lifted->area.z0)) Place({x, z});
  auto last = Place({0, 0}, 0x0002);
  logic::lift_off_floor(remembered, last);
  logic::put_back(system, *last, nullptr);
  // With no free cell left, sharing the wanted one is accepted: the unit must not stay off the
  // floor.
  EXPECT_EQ(last->area, (grid_rect_t{1, 1, 2, 2})) << "every cell taken: the wanted cell";

  const auto on_floor = logic::put_back(system, *centre, nullptr);
  EXPECT_FALSE(on_floor.placed) << "a unit on the floor stays";
}

TEST_F(WarpTest, FloorObjectsAreRemovedByRecordId) {
  Begin({"11111"});
  LayTrap({1, 0}, 4);
  LayTrap({2, 0}, 4);
  LayTrap({3, 0}, 5);
  system_t& system = *current_system();
  // Set after the traps are laid, so that the removal is what changes the version from this value.
  system.lowers.version = -1;
  act::orders_t orders;
  auto removed = logic::remove_floor_objects_with_orders(system, 0x21000904, orders);
  EXPECT_TRUE(removed.removed);
  // Two of the three traps carry this record id; the third, of another kind, stays.
  EXPECT_EQ(removed.serials.size(), 2u);
  EXPECT_EQ(orders.size(), 2u);
  EXPECT_EQ(system.lowers.version, 1) << "-1 wraps to 1";
  // Nothing with this id is left, and the second call has to say so.
  EXPECT_FALSE(logic::remove_floor_objects(system, 0x21000904).removed);
}

TEST_F(WarpTest, ThePartyJoinsInItsOrderAndFollowsTheFirstMovedMember) {
  Begin({"111111111111", "111111111111", "111111111111"});
  system_t& system = *current_system();
  auto user = Place({0, 1}, 0x0100);
  auto enemy = Place({1, 0}, 0x0100);
  auto first = Place({0, 0}, 0x0002);
  auto second = Place({0, 2}, 0x0002);
  system.valet_order[{1, false}] = first;
  system.valet_order[{2, false}] = second;
  // The only kind 4 trap, so the first member's landing cell is certain.
  LayTrap({11, 1}, 4);
  logic::target_entry_t user_entry(user);
  logic::target_entry_t enemy_entry(enemy);
  logic::target_entry_t first_entry(first);
  logic::use_t use;
  use.act = &act_;
  use.user = &user_entry;
  use.context = &context_;
  // The second companion is left out of the targets and the enemy is put first, so both the
  // joining and the reordering can be seen.
  use.targets = {&enemy_entry, &first_entry};
  const auto record = Warp(2);
  auto warp = Make(record, user_entry);
  // The warp adds and reorders targets, so it needs the use's own list, not a copy. This is set
  // before the pointer is moved into the actions and becomes empty.
  warp->use_targets = &use.targets;
  use.actions.push_back(std::move(warp));
  logic::run_phases(use);
  ASSERT_EQ(use.targets.size(), 3u) << "the second companion joined";
  EXPECT_EQ(use.targets[0]->unit, first);
  EXPECT_EQ(use.targets[1]->unit, second);
  EXPECT_EQ(use.targets[2]->unit, enemy) << "units without a party number last";
  EXPECT_EQ((grid_point_t{first->area.x0, first->area.z0}), (grid_point_t{11, 1}));
  // The larger of the two axis distances is at most 1, which allows any of the eight neighbouring
  // cells.
  EXPECT_LE(std::max(std::abs(second->area.x0 - 11), std::abs(second->area.z0 - 1)), 1)
      << "the second companion stands next to the first";
}

TEST_F(WarpTest, ThePlayerNotesTheShownTrapsUnderIt) {
  Begin({"111111111111"});
  system_t& system = *current_system();
  auto player = Place({0, 0}, 0x0001);
  LayTrap({0, 0}, 4);
  LayTrap({0, 0}, 6);
  std::vector<std::int32_t> serials;
  for (const auto& entry : system.lowers.entries) serials.push_back(entry.object->serial);
  ASSERT_EQ(serials.size(), 2u);
  for (const auto& entry : system.lowers.entries)
    if (entry.object->info->kind == 6) static_cast<unit::ltrap_t&>(*entry.object).ext = true;
  logic::target_entry_t entry(player);
  const auto record = Warp(1);
  auto warp = Make(record, entry);
  act::subject_t subject;
  EXPECT_TRUE(warp->apply(subject, entry));
  ASSERT_NE(player->pc, nullptr);
  ASSERT_NE(player->pc->known_traps, nullptr);
  // Both traps lie on the player's cell, yet only one of them is noted.
  EXPECT_EQ(player->pc->known_traps->size(), 1u) << "the hidden trap is not noted";
}

}  // namespace
