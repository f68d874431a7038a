// Knockback on floors drawn by the tests: lines pushed along with their messages and collision
// damage, the queue rule that lets the struck unit carry the rest of the distance, walls, dead
// units that still block, the refusals and the companions' evaluation that moves nothing.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/core/system.h"
#include "battle/logic/movement/knockback.h"
#include "tests/battle/logic/movement/move_actions_fixture.h"

namespace {

using namespace velkor::battle;

// Pushes units about on floors drawn as text and checks where they end up, along with the
// messages, act records and collision damage left behind. A test of the push itself draws the
// floor, places the units, records a hit with Hit and then calls Push, which hands the targets to
// knockback_t's after_compute. Hit has to come first, since the level it stores in act_'s subjects
// decides whether a target is pushed. Single-row floors keep the arithmetic on one axis, and
// two-row floors make room for wider units.
class KnockbackTest : public move_test::MoveTest {
 protected:
  // The user's act record of a hit target at level 2.
  act::subject_t& Hit(const unit::unit_t& unit, std::int32_t level = 2) {
    act::subject_t& subject = act_.subjects.emplace_back();
    subject.serial = unit.serial;
    subject.area = unit.area;
    subject.hit_level = level;
    return subject;
  }
  void Push(const velkor::info::skillinf_t& record, const std::shared_ptr<unit::unit_t>& user,
            const std::vector<std::shared_ptr<unit::unit_t>>& targets) {
    auto action = Make<logic::knockback_t>(record, user);
    // list holds raw pointers, so entries owns the objects and has to outlive the after_compute
    // call.
    std::vector<std::unique_ptr<logic::target_entry_t>> entries;
    logic::targets_t list;
    for (const auto& unit : targets) {
      entries.push_back(std::make_unique<logic::target_entry_t>(unit));
      list.push_back(entries.back().get());
    }
    action->after_compute(list, 2);
  }
};

TEST_F(KnockbackTest, ThePushIntoTheUnitBehindMovesTheTargetOneCellAndTheStruckUnitThree) {
  Floor({"111111111"});
  auto user = Place({0, 0}, 0x0001);
  auto target = Place({1, 0}, 0x0100);
  auto behind = Place({2, 0}, 0x0100);
  Hit(*target);
  // The distance is 3. The target meets the unit behind at once, both move one cell, to 2 and 3,
  // and the struck unit covers the remaining two cells alone, ending on 5.
  Push(Record(21, 0, 3), user, {target});
  EXPECT_EQ(At(*target), (grid_point_t{2, 0}));
  EXPECT_EQ(At(*behind), (grid_point_t{5, 0}));
  EXPECT_EQ(Messages<6>(), (std::vector<int>{200, 201, 14, 14, 203})) << "the behind unit went the whole way";
  const act::subject_t& subject = act_.subjects[0];
  EXPECT_EQ(subject.area, target->area);
  EXPECT_EQ(subject.facing, 6) << "facing back toward the user";
  // The struck unit was not hit by the skill and has no subject of its own, so it is recorded
  // under the target that ran into it.
  ASSERT_EQ(subject.pushed_along.size(), 1u);
  EXPECT_EQ(subject.pushed_along[0].serial, behind->serial);
  EXPECT_EQ(behind->dir, 6);
  ASSERT_EQ(act_.collision_damages.size(), 2u);
  EXPECT_EQ(act_.collision_damages[0]->serial, target->serial);
  EXPECT_EQ(act_.collision_damages[0]->striking, 1);
  EXPECT_EQ(act_.collision_damages[0]->struck, 0);
  EXPECT_EQ(act_.collision_damages[1]->serial, behind->serial);
  // from is the target's rectangle before the push, x 1 to 2 and z 0 to 1 with exclusive ends,
  // although the unit already stands on {2, 0}.
  EXPECT_EQ(act_.collision_damages[0]->from, (grid_rect_t{1, 0, 2, 1}));
}

TEST_F(KnockbackTest, ALineAgainstAWallStrikesItAndEveryCollisionCostsAtLeastOnePoint) {
  // The wall at x 4 leaves room for one step of the three, so the target stops on 2 and the unit
  // behind on 3.
  Floor({"1111#1"});
  auto user = Place({0, 0}, 0x0001);
  auto target = Place({1, 0}, 0x0100);
  auto behind = Place({2, 0}, 0x0100);
  behind->raw_hp = 40.0;
  Hit(*target);
  Push(Record(21, 0, 3), user, {target});
  EXPECT_EQ(At(*target), (grid_point_t{2, 0}));
  EXPECT_EQ(At(*behind), (grid_point_t{3, 0}));
  EXPECT_EQ(Messages<6>(), (std::vector<int>{200, 201, 14, 14, 203, 202, 14}));
  // Index 2 is the first damage line, after 200 and 201, and index 5 is the wall's 202, just
  // before the last damage line.
  const auto lines = Lines<6>();
  EXPECT_EQ(lines[2].rfind("m14|1|[]|", 0), 0u) << "0.01 of 50 rounds to 0 and is raised to 1";
  EXPECT_EQ(lines[5].rfind("m202|<num>|[80ffff]|", 0), 0u)
      << "an enemy's wall line takes the companions' colour";
  // Two collisions at one point each, with the target and then with the wall: 40 - 1 - 1 = 38.
  EXPECT_DOUBLE_EQ(behind->raw_hp, 38.0);
  EXPECT_EQ(act_.collision_damages.back()->last, 1);
}

TEST_F(KnockbackTest, OfTwoUnitsSideBySideTheFirstInTheMapCarriesTheRest) {
  Floor({"111111111", "111111111"});
  auto user = Place({0, 0}, 0x0001);
  user->dir = 2;
  // The target covers x 1 to 2 on both rows, so its first step meets both units at x 3 together.
  // Both are moved one cell to 4, and then first alone goes the remaining two, to 6.
  auto target = Place({1, 0}, 0x0100, 2);
  auto first = Place({3, 0}, 0x0100);
  auto second = Place({3, 1}, 0x0100);
  Hit(*target);
  Push(Record(21, 1, 3), user, {target});
  EXPECT_EQ(At(*target), (grid_point_t{2, 0}));
  EXPECT_EQ(At(*first), (grid_point_t{6, 0}));
  EXPECT_EQ(At(*second), (grid_point_t{4, 1}));
}

TEST_F(KnockbackTest, AUnitKilledByTheSkillStillBlocksIsPushedAndStaysDead) {
  Floor({"111111111"});
  auto user = Place({0, 0}, 0x0001);
  auto target = Place({1, 0}, 0x0100);
  auto dead = Place({2, 0}, 0x0100);
  dead->raw_hp = 0.0;
  Hit(*target);
  Hit(*dead, 0);
  // The unit is out of the map before the push starts, yet it must still stand in the way. With a
  // distance of 2 the line moves one cell and the dead unit one more, from 2 to 4.
  current_system()->units.erase(dead->serial);
  Push(Record(21, 0, 2), user, {target, dead});
  EXPECT_EQ(At(*target), (grid_point_t{2, 0}));
  EXPECT_EQ(At(*dead), (grid_point_t{4, 0}));
  EXPECT_DOUBLE_EQ(dead->raw_hp, 0.0);
  EXPECT_EQ(current_system()->units.count(dead->serial), 0u) << "the revived unit left the map again";
}

TEST_F(KnockbackTest, RefusedTargetsStayWithoutALine) {
  Floor({"111111"});
  auto user = Place({0, 0}, 0x0001);
  // The holder on 4 leaves 2 and 3 free, so a target that stays on 1 was refused and not merely
  // blocked.
  auto holder = Place({4, 0}, 0x0100);
  struct Case {
    const char* name;
    std::int32_t level;
    std::uint8_t flag_70;
    bool held;
    bool pushed_along;
  } cases[] = {
      {"not hit", 1, 0, false, false},
      {"special", 2, 0x02, false, false},
      {"held", 2, 0, true, false},
      {"pushed along already", 2, 0, false, true},
  };
  for (const Case& c : cases) {
    act_.subjects.clear();
    act_.log_suborders.clear();
    // The unit keeps a pointer to its record, so the record is stored in the fixture's infos_ and
    // not in a local of the loop.
    const velkor::info::unitinf_t& info =
        infos_.emplace_back(battle_test::UnitInfo(0x21000200, 1, 50.0f, c.flag_70));
    auto target = Place({1, 0}, 0x0100);
    target->info = &info;
    if (c.held) unit::begin_hug(*holder, *target);
    // Stands for an earlier target of the same act that has already pushed this unit along.
    if (c.pushed_along) act_.subjects.emplace_back().pushed_along.push_back({target->serial, 0});
    Hit(*target, c.level);
    Push(Record(21, 0, 1), user, {target});
    EXPECT_EQ(At(*target), (grid_point_t{1, 0})) << c.name;
    EXPECT_TRUE(Lines<6>().empty()) << c.name;
    // Frees cell 1 for the next case's target, and the reset below frees the holder.
    current_system()->units.erase(target->serial);
    holder->hug.reset();
  }
}

TEST_F(KnockbackTest, CoincidentCentresMoveInPlaceAndOffset40TurnsTheTargetAround) {
  Floor({"111111"});
  auto user = Place({2, 0}, 0x0001);
  current_system()->units.erase(user->serial);  // a user off the map, such as a floor object
  // User and target share a cell, so the line between their centres has no direction to push
  // along.
  auto target = Place({2, 0}, 0x0100);
  target->dir = 1;
  Hit(*target);
  Push(Record(21, 0, 1, 1), user, {target});
  EXPECT_EQ(At(*target), (grid_point_t{2, 0}));
  EXPECT_EQ(Messages<6>(), (std::vector<int>{200})) << "no collision";
  // Turning around is four of eight directions, so 1 becomes 5.
  EXPECT_EQ(act_.subjects[0].facing, 5) << "the unit's own facing turned around, over the record's 3";
  EXPECT_EQ(target->dir, 5);
}

TEST_F(KnockbackTest, ACollisionThatKillsRecordsTheDeathCodeBySide) {
  struct Case {
    std::int32_t side;
    std::int32_t code;
    std::int32_t entry;
  } cases[] = {{0x0100, 0, 17}, {0x0002, 5, 16}};
  for (const Case& c : cases) {
    // act_ collects across cases, and the assertion on a single collision damage needs it empty.
    act_.clear();
    // The wall right behind the struck unit turns the first step into a collision, whose minimum
    // of one point takes its last hit point.
    Floor({"11#111"});
    auto user = Place({0, 0}, 0x0001);
    auto struck = Place({1, 0}, c.side);
    const velkor::info::unitinf_t& speaking =
        infos_.emplace_back(battle_test::UnitInfo(0x21000400, 1, 50.0f, 0x20));
    struck->info = &speaking;
    struck->raw_hp = 1.0;
    Hit(*struck);
    Push(Record(21, 0, 1), user, {struck});
    ASSERT_EQ(act_.collision_damages.size(), 1u) << c.side;
    EXPECT_EQ(act_.collision_damages[0]->death_code, c.code) << c.side;
    EXPECT_DOUBLE_EQ(act_.collision_damages[0]->hp_before, 1.0);
    EXPECT_EQ(act_.death_entries, (std::vector<std::int32_t>{c.entry})) << "a unit with a death speech";
    EXPECT_NE(act_.collision_damages[0]->reactions, nullptr) << "it answers hits";
    EXPECT_DOUBLE_EQ(struck->raw_hp, 0.0) << c.side;
    EndBattle();
  }
}

TEST_F(KnockbackTest, TheEvaluationOfAnOrdinaryUserIsZeroAndPutsEverybodyBack) {
  Floor({"111111"});
  auto companion = Place({0, 0}, 0x0002);
  auto target = Place({1, 0}, 0x0100);
  auto behind = Place({2, 0}, 0x0100);
  const auto record = Record(21, 0, 2);
  // The evaluation gets no act record and no Hit. Whatever it tries in order to rate the push, the
  // units must stand where they stood, because the battle goes on from there.
  EXPECT_EQ(logic::evaluate_knockback(*companion, *target, record), 0)
      << "no player: the push counts for nothing";
  EXPECT_EQ(At(*target), (grid_point_t{1, 0}));
  EXPECT_EQ(At(*behind), (grid_point_t{2, 0}));
  auto enemy = Place({4, 0}, 0x0100);
  EXPECT_EQ(logic::evaluate_knockback(*enemy, *target, record), 0);
  EXPECT_EQ(At(*target), (grid_point_t{1, 0}));
}

TEST_F(KnockbackTest, TwoRunsFromTheSameFloorGiveTheSamePositions) {
  // No positions are written down; the test asks only that the same start gives the same end. The
  // layout leaves room for differences: one unit touches the wide target at x 3, while the other,
  // at x 4, is met only after a step.
  std::vector<grid_point_t> runs[2];
  for (auto& run : runs) {
    act_.clear();
    Floor({"111111111", "111111111"});
    auto user = Place({0, 0}, 0x0001);
    auto target = Place({1, 0}, 0x0100, 2);
    auto a = Place({3, 1}, 0x0100);
    auto b = Place({4, 0}, 0x0100);
    Hit(*target);
    Push(Record(21, 0, 4), user, {target});
    run = {At(*target), At(*a), At(*b)};
    EndBattle();
  }
  EXPECT_EQ(runs[0], runs[1]);
}

}  // namespace
