// Units called onto the floor: the delivered units on the rings around the party, helpers round
// an enemy from its front, guards near the party, units of the floor around a target, how the
// called units are presented, and the tests by which an enemy decides to call.
#include "battle/logic/summons/unit_calling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <deque>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "battle/logic/floor/floor_views.h"
#include "battle/logic/summons/summon_rings.h"
#include "battle/unit/player.h"
#include "tests/battle/logic/summons/summon_fixture.h"

namespace {

using namespace velkor::battle;
using namespace summon_test;

// Where a called unit stands, which way it faces and what it is.
using placement_t = std::tuple<std::int32_t, std::int32_t, std::int32_t, std::int32_t>;

// The fixture runs a single calling effect against the shared floor and reads the outcome back.
// Record builds the effect row and Call applies the given action type to it. The called units then
// appear as add_actor_t suborders in act_, in new_units() and in the system's unit map. Placements
// reads them out. TakeCalledUnitsAway empties all three places, so that a test can repeat a call
// on the same floor.
class UnitCallingTest : public SummonTest {
 protected:
  // At most five ints and four reals are copied. Fields without a value keep what
  // rules_test::Effect put there. The reference stays good for the whole test, because the record
  // lives in records_.
  const velkor::info::skillinf_t& Record(std::int32_t kind, std::vector<std::int32_t> ints,
                                         std::vector<float> reals = {}) {
    auto& record = records_.emplace_back(rules_test::Effect(kEffect, kind));
    for (std::size_t i = 0; i < ints.size() && i < 5; ++i) record.params[i] = ints[i];
    for (std::size_t i = 0; i < reals.size() && i < 4; ++i) record.factors[i] = reals[i];
    return record;
  }
  // One use of the action by the user on itself, hit.
  template <class Action>
  bool Call(const velkor::info::skillinf_t& record, const std::shared_ptr<unit::unit_t>& user) {
    // The action receives only a raw pointer to the entry, so the fixture owns it. Each Call
    // replaces the entry of the one before.
    user_entry_ = std::make_unique<logic::target_entry_t>(user);
    Action action(&act_, user_entry_.get(), &touched_, &context_, &record, nullptr);
    act::subject_t subject;
    subject.hit_level = 2;
    return action.apply(subject, *user_entry_);
  }
  // The list follows the order of the suborders, so comparing two lists also compares the order in
  // which the units were placed. Position and direction are read from the unit itself, not from
  // the arrival's own cell and direction.
  std::vector<placement_t> Placements() const {
    std::vector<placement_t> placed;
    for (const auto* arrival : Suborders<act::add_actor_t>())
      placed.emplace_back(arrival->unit->area.x0, arrival->unit->area.z0, arrival->unit->dir,
                          arrival->unit->base_info->id);
    return placed;
  }
  // The serials are taken from the suborders in act_, so act_ has to be cleared last. Units left
  // in the map would still occupy their cells in the next call.
  void TakeCalledUnitsAway() {
    for (const auto* arrival : Suborders<act::add_actor_t>()) system_->units.erase(arrival->serial);
    logic::new_units().clear();
    act_.clear();
  }

  // A deque, because emplace_back leaves references to its earlier elements valid. Tests hold on
  // to a record while they build further ones, and a vector could move it.
  std::deque<velkor::info::skillinf_t> records_;
  velkor::info::skillinf_t skill_ = rules_test::Effect(kSkill, 1);
  // Actions get a pointer to this context, so a test changes a field here before it builds the
  // action.
  logic::use_context_t context_{&skill_, 0, {}, 0};
  logic::touched_items_t touched_;
  std::unique_ptr<logic::target_entry_t> user_entry_;
};

// A positive base replaces the floor number, while zero or a negative base is added to it. The
// factor is applied after that, then the rounding, then the limits.
TEST(SummonLevelTest, TheDeliveredLevelIsTheScaledLevelRoundedHalfToEvenWithin1To99) {
  struct Case {
    std::int32_t base;
    float factor;
    std::int32_t floor;
    std::int32_t expected;
  };
  // Worked through: (7 + 0) x 0.5 = 3.5 gives 4 and (5 + 0) x 0.5 = 2.5 gives 2, both to the even
  // neighbour. Base 3 ignores floor 9: 3 x 1.5 = 4.5 gives 4. Base -10 on floor 7 is -3 and rises
  // to 1, 150 falls to 99, and a NaN factor ends at 1. Base -2 on floor 4 is 2 x 2.0 = 4.
  for (const Case& c : {Case{0, 0.5f, 7, 4}, Case{0, 0.5f, 5, 2}, Case{3, 1.5f, 9, 4}, Case{-10, 1.0f, 7, 1},
                        Case{150, 1.0f, 0, 99}, Case{0, std::nanf(""), 7, 1}, Case{-2, 2.0f, 4, 4}})
    EXPECT_EQ(logic::e_summon_t::delivered_level(c.base, c.factor, c.floor), c.expected)
        << c.base << " x " << c.factor << " on floor " << c.floor;
}

TEST(SummonRingsTest, TheRingStartsAheadAndTakesTheLeftBeforeTheRight) {
  const grid_rect_t one{5, 5, 6, 6};
  const std::vector<logic::ring_cell_t> ring = logic::front_first_ring(one, 0);
  ASSERT_EQ(ring.size(), 8u);
  // The third number counts eighth turns away from the facing, whichever the side: 0 is ahead and
  // 4 is behind. Cells with the same count come left first, so (4, 4) stands before (6, 4).
  const std::vector<std::tuple<int, int, int>> expected = {{5, 4, 0}, {4, 4, 1}, {6, 4, 1}, {4, 5, 2},
                                                           {6, 5, 2}, {4, 6, 3}, {6, 6, 3}, {5, 6, 4}};
  for (std::size_t i = 0; i < ring.size(); ++i)
    EXPECT_EQ(std::make_tuple(ring[i].cell.x, ring[i].cell.z, ring[i].relative), expected[i]) << i;

  // Facing right (2): ahead is (+1, 0), its left is up.
  const auto east = logic::front_first_ring(one, 2);
  EXPECT_EQ(std::make_pair(east[0].cell.x, east[0].cell.z), std::make_pair(6, 5));
  EXPECT_EQ(std::make_pair(east[1].cell.x, east[1].cell.z), std::make_pair(6, 4));
  // A 2 x 2 area: twelve cells, the two straight ahead first (left one first), both relative 0.
  const auto wide = logic::front_first_ring({2, 2, 4, 4}, 0);
  ASSERT_EQ(wide.size(), 12u);
  EXPECT_EQ(std::make_tuple(wide[0].cell.x, wide[0].cell.z, wide[0].relative), std::make_tuple(2, 1, 0));
  EXPECT_EQ(std::make_tuple(wide[1].cell.x, wide[1].cell.z, wide[1].relative), std::make_tuple(3, 1, 0));
}

// One anchor gives 8 directions x 2 distances = 16 cells. Each lies on a straight or diagonal line
// through the anchor, which is why walking back by its facing reaches the anchor exactly.
TEST(SummonRingsTest, AnchorRingsFaceTheirAnchorAndSharedCellsCountOnce) {
  const auto one = logic::anchor_ring_cells({{5, 5}}, 2);
  ASSERT_EQ(one.size(), 16u);
  for (const logic::facing_cell_t& cell : one) {
    const grid_point_t& back = dir_step(static_cast<std::uint32_t>(cell.facing));
    // The larger of the two axis distances, so a diagonal cell such as (7, 7) has reach 2, the
    // same as (7, 5).
    const std::int32_t reach = std::max(std::abs(cell.cell.x - 5), std::abs(cell.cell.z - 5));
    EXPECT_TRUE(reach == 2 || reach == 3);
    EXPECT_EQ(cell.cell.x + back.x * reach, 5) << "faces back toward the anchor";
    EXPECT_EQ(cell.cell.z + back.z * reach, 5);
  }
  // The same anchor given twice yields the same cells with the same facings, and such pairs are
  // merged. A cell counts as a duplicate only when both its place and its facing match.
  EXPECT_EQ(logic::anchor_ring_cells({{5, 5}, {5, 5}}, 2).size(), 16u);
  // Two anchors four apart share the cell between them, but with opposite facings: both stay.
  EXPECT_EQ(logic::anchor_ring_cells({{1, 5}, {5, 5}}, 2).size(), 32u);
}

TEST_F(UnitCallingTest, TenDeliveredUnitsLandOnTheRingsAlikeTwiceFromTheSameSeeds) {
  const auto user = Enemy({8, 7});
  // The parameters of kind 41 are, in order, the source of the race, the base level, the count and
  // the limit that ai_check reads. Base 0 with factor 0.5 makes the level half the floor number.
  const auto& record = Record(41, {kGhoul, 0, 10, 0x7fffffff, 2}, {0.5f});
  std::vector<placement_t> runs[2];
  for (auto& run : runs) {
    // Both runs need the same start: the seeded streams, the word of the cell_shuffle stream and
    // the user's delivery index. If one of them carried over from the first run, the placements
    // could differ.
    SeedStreams(0x13572468u);
    velkor::data::rule_stream_word(velkor::data::dungeon_state_for_write(),
                                   velkor::data::rule_stream_t::cell_shuffle) = 0x5eed5eedu;
    user->get_ai()->summons_made = 0;
    ASSERT_TRUE(Call<logic::e_summon_t>(record, user));
    run = Placements();
    // The index goes up once for the delivery, not once for each of the ten units.
    EXPECT_EQ(user->get_ai()->summons_made, 1u);
    ASSERT_EQ(act_.called_races, std::vector<std::int32_t>(10, kGhoul));
    EXPECT_EQ(logic::new_units().size(), 10u);
    for (const auto* arrival : Suborders<act::add_actor_t>()) {
      EXPECT_EQ(arrival->unit->get_level(), 4) << "round-half-even(7 x 0.5)";
      EXPECT_EQ(arrival->timing, 1);
      const logic::ai_t& ai = *arrival->unit->ai;
      EXPECT_TRUE(ai.acted && ai.idle && ai.waited && ai.halted && ai.interrupted);
    }
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Units were called."}));
    // Without this the first ten units would block their cells in the second run, and called_races
    // would hold twenty entries.
    TakeCalledUnitsAway();
  }
  EXPECT_EQ(runs[0], runs[1]);
  // The first units stand on the rings 2 and 3 around the player at (4, 4), facing it.
  const auto [x, z, facing, race] = runs[0].front();
  const std::int32_t reach = std::max(std::abs(x - 4), std::abs(z - 4));
  EXPECT_TRUE(reach == 2 || reach == 3) << x << "," << z;
  const grid_point_t& step = dir_step(static_cast<std::uint32_t>(facing));
  EXPECT_EQ(std::make_pair(x + step.x * reach, z + step.z * reach), std::make_pair(4, 4));
}

TEST_F(UnitCallingTest, TheDeliveryListsAreUsedInOrderAndTheLastOneKeptAfterwards) {
  // Source -2 gives each unit the next element of this list. With two elements and a count of 4,
  // the first two units take elements 0 and 1, and the other two stay on element 1.
  Params({kGhoul, kWisp});
  const auto user = Enemy({8, 7});
  ASSERT_TRUE(Call<logic::e_summon_t>(Record(41, {-2, 5, 4, 0x7fffffff, 2}, {1.0f}), user));
  EXPECT_EQ(act_.called_races, (std::vector<std::int32_t>{kGhoul, kWisp, kWisp, kWisp}));
  TakeCalledUnitsAway();

  // Source -1 reads the element at the user's delivery index.
  user->get_ai()->summons_made = 1;
  // Index 1 picks kWisp, and that one element serves both units of the delivery. The index then
  // moves on to 2.
  ASSERT_TRUE(Call<logic::e_summon_t>(Record(41, {-1, 5, 2, 0x7fffffff, 2}, {1.0f}), user));
  EXPECT_EQ(act_.called_races, (std::vector<std::int32_t>{kWisp, kWisp}));
  EXPECT_EQ(user->get_ai()->summons_made, 2u);
}

TEST_F(UnitCallingTest, ADeliveryThatPlacesNobodyStillRaisesTheIndexButANonNpcUserChangesNothing) {
  const auto user = Enemy({8, 7});
  // Read before the first call, so the comparison at the end covers the empty delivery as well as
  // the refused ones: none of them may draw from this stream.
  const std::uint32_t shuffle_word = StreamWord(velkor::data::rule_stream_t::cell_shuffle);
  // No btParam entry: nothing to deliver.
  EXPECT_FALSE(Call<logic::e_summon_t>(Record(41, {-1, 5, 2, 0x7fffffff, 2}, {1.0f}), user));
  // The call returned false, yet the index has moved from 0 to 1, so an empty delivery still uses
  // up its turn.
  EXPECT_EQ(user->get_ai()->summons_made, 1u);

  // Now the list has an element, so the refusals below can't come from a missing race. They come
  // from the user being the player.
  Params({kGhoul});
  const auto player = system_->get_player();
  const std::size_t units = system_->units.size();
  for (const std::int32_t source : {-1, -2}) {
    EXPECT_FALSE(Call<logic::e_summon_t>(Record(41, {source, 5, 2, 0x7fffffff, 2}, {1.0f}), player))
        << source;
    EXPECT_FALSE(Call<logic::y_summon_t>(Record(73, {2, 1}), player)) << "needs an NPC's generators";
    EXPECT_FALSE(Call<logic::z_summon_t>(Record(77, {kGhoul, 5}), player));
  }
  EXPECT_EQ(system_->units.size(), units);
  EXPECT_EQ(velkor::data::summon_count(velkor::data::dungeon_state()), 0u) << "refused before the count";
  EXPECT_EQ(StreamWord(velkor::data::rule_stream_t::cell_shuffle), shuffle_word);
  EXPECT_TRUE(act_.log_suborders.empty());
}

TEST_F(UnitCallingTest, ACountFromARecordIsCappedAtTheFloorsCells) {
  const auto user = Enemy({8, 7});
  // The count holds the largest int32. The upper bound shows that it is cut down to the floor's
  // size, and the lower bound shows that the cut doesn't end the delivery early.
  ASSERT_TRUE(Call<logic::e_summon_t>(Record(41, {kGhoul, 5, 0x7fffffff, 0x7fffffff, 2}, {1.0f}), user));
  EXPECT_LE(act_.called_races.size(), 90u);
  EXPECT_GT(act_.called_races.size(), 60u) << "the floor fills up";
}

TEST_F(UnitCallingTest, HelpersComeRoundTheCallerFromItsFrontLeftBeforeRight) {
  const auto user = Enemy({7, 6});
  user->dir = 0;
  const std::shared_ptr<unit::unit_t> as_unit = user;
  // Set beforehand so that the last check can show the call clearing it.
  velkor::data::companions_recalled(velkor::data::dungeon_state_for_write()) = true;
  ASSERT_TRUE(Call<logic::y_summon_t>(Record(73, {5, 1, 3, kMark, 0}), as_unit));

  // Five of the eight cells around (7, 6) are used, in the order of front_first_ring for facing 0:
  // ahead, the two front diagonals, then the two sides. The three cells behind the caller stay
  // empty.
  EXPECT_EQ(Placements(), (std::vector<placement_t>{{7, 5, 0, kCalled},
                                                    {6, 5, 1, kCalled},
                                                    {8, 5, 1, kCalled},
                                                    {6, 6, 2, kCalled},
                                                    {8, 6, 2, kCalled}}));
  for (const auto* arrival : Suborders<act::add_actor_t>()) {
    EXPECT_EQ(arrival->timing, 2);
    EXPECT_EQ(arrival->cell, (grid_point_t{arrival->unit->area.x0, arrival->unit->area.z0}))
        << "the actor enters where the unit was placed";
    EXPECT_EQ(arrival->direction, arrival->unit->dir);
    EXPECT_TRUE(arrival->unit->has_condition(kMark));
    // Every helper has its own target record in the action, with the same hit level that Call set
    // on the subject.
    EXPECT_EQ(logic::target_record_for(act_, *arrival->unit).hit_level, 2);
    EXPECT_FALSE(arrival->unit->ai->acted) << "the helpers keep their AI state";
    EXPECT_TRUE(arrival->unit->ai->interrupted);
  }
  // One call counts once, however many helpers come. A count above zero is what makes wants_help
  // refuse a later call.
  EXPECT_EQ(velkor::data::summon_count(velkor::data::dungeon_state()), 1u);
  EXPECT_FALSE(velkor::data::companions_recalled(velkor::data::dungeon_state()));
}

TEST_F(UnitCallingTest, AnEnemyCallsForHelpByItsHpShareOnlyOncePerDungeonState) {
  const auto user = Enemy({7, 6});
  const double maximum = user->get_max_hp();
  struct Case {
    const char* what;
    double share;
    float middle_chance;
    float low_chance;
    std::uint32_t count;
    bool recalled;
    bool floor_flag;
    bool expected;
  };
  // The bound is exclusive: a share equal to this value doesn't call, while 0.666666666, with one
  // digit fewer, lies below it and does.
  const double ten_decimals = 0.6666666666;
  // Chances of 0 and 1 fix the outcome whatever is drawn. A share of 0.5 reads middle_chance and
  // 0.2 reads low_chance. Recalled companions bring a call even at 0.9 with both chances 0, but
  // the floor flag overrules them.
  for (const Case& c :
       {Case{"at two thirds by ten decimals", ten_decimals, 1.0f, 1.0f, 0, false, false, false},
        Case{"just below", 0.666666666, 1.0f, 0.0f, 0, false, false, true},
        Case{"middle share, chance 0", 0.5, 0.0f, 1.0f, 0, false, false, false},
        Case{"low share", 0.2, 0.0f, 1.0f, 0, false, false, true},
        Case{"already called", 0.2, 1.0f, 1.0f, 1, false, false, false},
        Case{"recalled companions", 0.9, 0.0f, 0.0f, 0, true, false, true},
        Case{"floor flag", 0.2, 1.0f, 1.0f, 0, true, true, false}}) {
    user->set_hp(c.share * maximum, false, maximum);
    // The share is turned into HP and back. If rounding changed it on the way, the two cases at
    // the bound would no longer test the bound, so the exact value is required first.
    ASSERT_EQ(user->cap_by_hp(std::max(1.0, maximum)) / std::max(1.0, maximum), c.share) << c.what;
    auto& state = velkor::data::dungeon_state_for_write();
    velkor::data::summon_count(state) = c.count;
    velkor::data::companions_recalled(state) = c.recalled;
    game_mode_state().floor_flag = c.floor_flag;
    const auto& record = Record(73, {1, 1}, {c.middle_chance, c.low_chance});
    EXPECT_EQ(logic::y_summon_t::wants_help(*user, record), c.expected) << c.what;
    // ai_check answers 0 when the enemy wants help and 2 when it does not.
    EXPECT_EQ(logic::y_summon_t::ai_check(*user, *user, record, 0), c.expected ? 0 : 2) << c.what;
  }
}

TEST_F(UnitCallingTest, GuardsAreCalledUntilEnoughEnemiesLiveNearTheParty) {
  const auto user = Enemy({8, 7});
  // The user and this enemy both stand 4 cells from the player at (4, 4). They are counted all the
  // same, so the 3-cell limit applies to where guards are placed and not to who is counted.
  Enemy({0, 0}, kGhoul);
  const std::shared_ptr<unit::unit_t> as_unit = user;
  EXPECT_FALSE(Call<logic::z_summon_t>(Record(77, {kWisp, 2}), as_unit)) << "two live already";
  // With a goal of 3 and two alive there is room for one guard, so only the unknown race can cause
  // this refusal.
  EXPECT_FALSE(Call<logic::z_summon_t>(Record(77, {0x21000099, 3}), as_unit)) << "no such race";
  // The second parameter is the number of living enemies to reach, not the number to call: 3 - 2 =
  // 1 guard.
  ASSERT_TRUE(Call<logic::z_summon_t>(Record(77, {kWisp, 3}), as_unit));
  const std::vector<placement_t> placed = Placements();
  ASSERT_EQ(placed.size(), 1u);
  const auto [x, z, facing, race] = placed[0];
  EXPECT_EQ(race, kWisp);
  EXPECT_LE(std::max(std::abs(x - 4), std::abs(z - 4)), 3) << "within 3 cells of the player";
  EXPECT_EQ(Suborders<act::add_actor_t>()[0]->timing, 5);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Units were called."}));
}

TEST_F(UnitCallingTest, TheAiLimitsOfTheDeliveryAndTheGuardsCountLivingEnemies) {
  const auto user = Enemy({8, 7});
  Enemy({0, 0}, kGhoul);
  struct Case {
    std::int32_t limit;
    std::int32_t expected;
  };
  // Two enemies live, the user among them. A limit of 2 still lets the delivery through and a
  // limit of 1 refuses it, so the limit itself is allowed. A limit of -1 refuses as well.
  for (const Case& c : {Case{0x7fffffff, 0}, Case{1, 2}, Case{2, 0}, Case{-1, 2}})
    EXPECT_EQ(logic::e_summon_t::ai_check(*user, *user, Record(41, {0, 0, 1, c.limit}), 0), c.expected)
        << c.limit;

  struct Guard {
    std::int32_t limit;
    float at_limit;
    float at_none;
    bool expected;
  };
  // Two enemies live: f = 1 - 2 / L.
  for (const Guard& g : {Guard{1, 1.0f, 1.0f, false}, Guard{2, 1.0f, 0.0f, true}, Guard{4, 0.0f, 2.0f, true},
                         Guard{4, 0.0f, 0.0f, false}, Guard{4, -1.0f, 1.0f, false}})
    EXPECT_EQ(logic::z_summon_t::wants_help(*user, Record(77, {kWisp, 5, g.limit}, {g.at_limit, g.at_none})),
              g.expected)
        << g.limit << " " << g.at_limit << " " << g.at_none;
  // With a limit of 0 and both chances 0, only the empty floor can explain the positive answer.
  // The local pointer keeps the user alive after the map lets go of it.
  system_->units.clear();
  EXPECT_TRUE(logic::z_summon_t::wants_help(*user, Record(77, {kWisp, 5, 0}, {0.0f, 0.0f})))
      << "nobody lives";
}

TEST_F(UnitCallingTest, CalledUnitsShowWithTheirTimingAndAnObjectTheirArrivalHidHoldsTheirActor) {
  const auto user = Enemy({8, 7});
  const auto first = Enemy({1, 1}, kGhoul);
  const auto second = Enemy({1, 3}, kWisp);
  user_entry_ = std::make_unique<logic::target_entry_t>(user);
  logic::call_t action(&act_, user_entry_.get(), &touched_, &context_, &Record(13, {}), nullptr);
  // With nobody to present, the call reports false and leaves no suborder behind.
  EXPECT_FALSE(action.present_called_units({}, false, 1, 1, nullptr));
  EXPECT_TRUE(act_.log_suborders.empty());

  system_->get_player()->get_pc()->sight = std::make_shared<std::uint32_t>(0);
  const auto hidden = std::make_shared<int>(7);
  // The hook reports a hidden object only when the first unit arrives, so the two arrivals can be
  // told apart below.
  logic::update_sight_for_unit() = [&](logic::pending_view_changes_t& pending, unit::unit_t&, std::uint32_t*,
                                       unit::unit_t& unit) {
    if (&unit == first.get()) pending.hides.emplace_back(unit.serial, 0.5, hidden);
  };
  const auto hold = std::make_shared<int>(1);
  ASSERT_TRUE(action.present_called_units({first, second}, true, 2, 1, hold));

  EXPECT_EQ(act_.log_suborders.front()->kind(), "hides_5") << "the sight batch is flushed first";
  const auto arrivals = Suborders<act::add_actor_t>();
  ASSERT_EQ(arrivals.size(), 2u);
  // The call asked for timing 2. The first unit's arrival hid an object, so its actor comes at 4
  // and carries that object in noted. The second keeps timing 2 and has nothing noted.
  EXPECT_EQ(arrivals[0]->timing, 4);
  EXPECT_EQ(arrivals[0]->noted, hidden);
  EXPECT_EQ(arrivals[1]->timing, 2);
  EXPECT_EQ(arrivals[1]->noted, nullptr);
  EXPECT_EQ(arrivals[1]->hold, hold);
  EXPECT_EQ(act_.called_races, (std::vector<std::int32_t>{kGhoul, kWisp}));
  EXPECT_EQ(logic::new_units(), (logic::called_units_t{first, second}));
  EXPECT_FALSE(first->ai->acted);
  EXPECT_TRUE(first->ai->interrupted);
}

TEST_F(UnitCallingTest, UnitsOfTheFloorCalledAroundTheTargetKeepTheirAiStateWhenTheRecordSaysSo) {
  const auto user = Enemy({8, 7});
  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "keep" : "activate");
    // The context's mark and the record's second parameter change together, so each round tests
    // the pair and not one of them alone.
    context_.call_mark = keep ? 1 : 0;
    user_entry_ = std::make_unique<logic::target_entry_t>(user);
    logic::call_t action(&act_, user_entry_.get(), &touched_, &context_, &Record(13, {2, keep ? 1 : 0}),
                         nullptr);
    act::subject_t subject;
    subject.hit_level = 2;
    ASSERT_TRUE(action.apply(subject, *user_entry_));
    const auto arrivals = Suborders<act::add_actor_t>();
    ASSERT_EQ(arrivals.size(), 2u);
    for (const auto* arrival : arrivals) {
      EXPECT_EQ(arrival->unit->base_info->id, kCalled);
      // In the activate round the units arrive with acted set. In the keep round it stays unset.
      EXPECT_EQ(arrival->unit->ai->acted, !keep);
    }
    // The code 13, equal to the record's kind, is reported only in the keep round.
    EXPECT_EQ(subject.codes, keep ? std::vector<std::int32_t>{13} : std::vector<std::int32_t>{});
    TakeCalledUnitsAway();
  }
}

}  // namespace
