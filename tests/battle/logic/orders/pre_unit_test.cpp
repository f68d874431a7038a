// Unit snapshots and the two knockback makers: the pile-up copies the snapshot with its own
// areas, one part at most, an empty map and a scale of 1.0; the collision record keeps its
// values and negates its striking flag.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/act/snapshots/pre_unit.h"
#include "battle/logic/orders/effect_order_makers.h"
#include "tests/battle/logic/rules_fixture.h"

namespace {

using namespace velkor::battle;

// Takes a unit's state into a pre_unit_t snapshot, makes a pile-up from it and checks which values
// come from the snapshot and which from the arguments. The collision record is built from plain
// arguments, so its test runs without a battle.
class PileupMakerTest : public rules_test::RulesTest {};

TEST_F(PileupMakerTest, ThePileupCopiesTheSnapshotAndHoldsAtMostThePartGiven) {
  Start();
  auto unit = Place({1, 1}, 0x0102);
  unit->inactive = true;
  unit->dir = 6;
  act::pre_unit_t snapshot(*unit);
  // Set on the snapshot, not the unit, so finding 7 in the pile-up shows that the snapshot was the
  // source.
  snapshot.cues = {7};
  EXPECT_EQ(snapshot.unit, unit->serial);
  EXPECT_EQ(snapshot.traits, 0x0102);
  EXPECT_EQ(snapshot.inactive, 1);
  EXPECT_EQ(snapshot.from_area, unit->area);

  auto part = std::make_shared<const act::pre_unit_t>(snapshot);
  const auto pileup = logic::make_pileup(snapshot, {1, 1, 2, 2}, {3, 1, 4, 2}, part, 9);
  EXPECT_EQ(pileup->unit, unit->serial);
  EXPECT_EQ(pileup->facing, 6) << "a pile-up that did not move shows one step behind its facing";
  EXPECT_EQ(pileup->cues, (std::vector<std::int32_t>{7}));
  EXPECT_EQ(pileup->from_area, (grid_rect_t{1, 1, 2, 2}));
  EXPECT_EQ(pileup->to_area, (grid_rect_t{3, 1, 4, 2}));
  ASSERT_EQ(pileup->parts.size(), 1u);
  EXPECT_EQ(pileup->parts[0], part);
  EXPECT_TRUE(pileup->is_acting());
  EXPECT_EQ(pileup->value, 9);
  EXPECT_TRUE(pileup->relocations.empty());
  EXPECT_DOUBLE_EQ(pileup->scale, 1.0);
  EXPECT_EQ(pileup->owned, nullptr);

  // No part, equal areas and a value of 0 together give a pile-up that is not acting; the null
  // part is left out, not stored as an empty entry.
  const auto alone = logic::make_pileup(snapshot, {1, 1, 2, 2}, {1, 1, 2, 2}, nullptr, 0);
  EXPECT_TRUE(alone->parts.empty());
  EXPECT_FALSE(alone->is_acting());
}

TEST(CollisionRecordMakerTest, KeepsItsValuesAndNegatesTheStrikingFlag) {
  auto reactions = std::make_shared<const std::vector<std::int32_t>>(std::vector<std::int32_t>{3});
  // struck is the opposite of striking, so both values are run: true gives 1 and 0, false gives 0
  // and 1.
  for (const bool striking : {true, false}) {
    const auto record = logic::make_collision_damage_record(nullptr, 10.0, 7.0, 50.0, 0x0100, reactions,
                                                            {1, 0, 2, 1}, {0, 0, 1, 1}, {1, 0, 2, 1}, 33, -1,
                                                            3, striking, true);
    EXPECT_DOUBLE_EQ(record->hp_before, 10.0);
    EXPECT_DOUBLE_EQ(record->hp_after, 7.0);
    EXPECT_EQ(record->reserved, 0);
    // Comparing shared pointers compares addresses, so an equal copy of the list would fail.
    EXPECT_EQ(record->reactions, reactions) << "shared, not copied";
    EXPECT_EQ(record->damage, 3);
    EXPECT_EQ(record->striking, striking ? 1 : 0);
    EXPECT_EQ(record->struck, striking ? 0 : 1);
    EXPECT_EQ(record->last, 1);
  }
}

}  // namespace
