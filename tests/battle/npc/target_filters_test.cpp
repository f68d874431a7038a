// The target tests of a computer unit's skill choice: hiding, the target filter and its scope,
// the locked target, the full-hit-points and inflicted-condition tests, the exclusions and the
// passive-116/130 filters.
#include "battle/npc/target_filters.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "battle/logic/movement/warpable.h"
#include "battle/unit/skills.h"
#include "tests/battle/logic/rules_fixture.h"

namespace target_filters_test {

using namespace velkor::battle;

constexpr std::int32_t kSkill = 0x10000e31;
constexpr std::int32_t kOther = 0x10000e32;
constexpr std::int32_t kOwner = 0x7e01;
constexpr std::int32_t kMark = 0x24000e01;
// Fills an integer parameter slot that a record leaves unset. A lookup must not take it for a
// value: a unit whose id equals it still does not hide, although the record holds it.
constexpr std::int32_t kAbsent = static_cast<std::int32_t>(0x80000000u);
// The float slots use NaN for the same purpose. NaN compares unequal even to itself, so an unset
// slot can't be found with ==.
constexpr float kNone = std::numeric_limits<float>::quiet_NaN();

// A passive record with p1 to p4 and r1 to r3.
velkor::info::passiveinf_t Record(std::int32_t kind, std::array<std::int32_t, 4> p,
                                  std::array<float, 3> r = {kNone, kNone, kNone}) {
  auto record = game_tables::Passive(kOwner, kind);
  auto* bytes = reinterpret_cast<std::uint8_t*>(&record);
  // The parameters are written by byte offset: four integers fill bytes 16 to 31 and three floats
  // bytes 32 to 43. If the layout of passiveinf_t changes, this still compiles but puts the values
  // into other fields.
  std::memcpy(bytes + 16, p.data(), sizeof p);
  std::memcpy(bytes + 32, r.data(), sizeof r);
  return record;
}

// Builds on an effect record of kind 0 and sets the three flag bytes the tests vary. Tests that
// need an effect kind or an attack id set it on the returned copy.
velkor::info::skillinf_t Skill(std::int32_t id, std::uint8_t flags_80 = 0, std::uint8_t flags_81 = 0,
                               std::uint8_t flags_84 = 0) {
  auto record = rules_test::Effect(id, 0);
  record.flags_80 = flags_80;
  record.flags_81 = flags_81;
  record.flags_84 = flags_84;
  return record;
}

logic::skill_targets_t Targets(std::vector<logic::skill_target_t> entries) {
  logic::skill_targets_t targets;
  targets.targets = std::move(entries);
  return targets;
}

// Shares one condition, kMark, and a started battle between the tests. Units are placed per test,
// and passives come from the table that Holder writes.
class TargetFiltersTest : public rules_test::RulesTest {
 protected:
  void SetUp() override {
    rules_test::RulesTest::SetUp();
    Write<velkor::info::conditioninf_t>("btCondition", {rules_test::Condition(kMark)});
    Start();
  }
  void TearDown() override {
    // The units go before the base fixture tears down. The null check covers a teardown with no
    // current system.
    if (current_system() != nullptr) current_system()->units.clear();
    rules_test::RulesTest::TearDown();
  }
  // The unit holding the records written to the passive table.
  std::shared_ptr<battle_test::TestUnit> Holder(const std::vector<velkor::info::passiveinf_t>& records,
                                                std::int32_t type = 0x100) {
    // The table is written before AddPassivesOf asks for the passives of kOwner. Record stamps
    // that owner on what it builds, so a record made for another owner is in the table but is not
    // requested here.
    Write<velkor::info::passiveinf_t>("btPassive", records);
    auto unit = Place({0, 0}, type);
    unit->AddPassivesOf(kOwner);
    return unit;
  }
};

TEST_F(TargetFiltersTest, AUnitHidesWhenARecordOfTheSkillNamesItsInformationId) {
  // The first record names its ids in both integer and float slots. 170.9 is cut to 170, not
  // rounded, so id 170 hides and 171 does not. Id 180 belongs to the record of kOther and must not
  // count for kSkill.
  auto holder = Holder({Record(121, {kSkill, 150, kAbsent, 160}, {kNone, 170.9f, kNone}),
                        Record(121, {kOther, 180, kAbsent, kAbsent})});
  const auto skill = Skill(kSkill);
  struct Case {
    std::int32_t id;
    bool hides;
  } cases[] = {{150, true}, {160, true}, {170, true}, {171, false}, {180, false}, {kAbsent, false}};
  for (const Case& c : cases) {
    auto target = Place({2, 0}, 0x01, 1, c.id);
    EXPECT_EQ(npc::hides_from(*holder, skill, *target), c.hides) << c.id;
    npc::cell_set_t cells;
    // Marking cells has to agree with hides_from for each id, and a unit that does not hide must
    // leave the set empty.
    EXPECT_EQ(npc::mark_hidden_unit_cells(*holder, skill, cells, target.get()), c.hides) << c.id;
    EXPECT_EQ(cells.empty(), !c.hides) << c.id;
  }
  npc::cell_set_t cells;
  EXPECT_FALSE(npc::mark_hidden_unit_cells(*holder, skill, cells, nullptr));
}

TEST_F(TargetFiltersTest, HiddenCellsTakeInTheColumnAndRowBeyondTheArea) {
  auto holder = Holder({Record(121, {kSkill, 150, kAbsent, kAbsent})});
  auto big = Place({1, 1}, 0x01, 2, 150);
  npc::cell_set_t cells;
  ASSERT_TRUE(npc::mark_hidden_unit_cells(*holder, Skill(kSkill), cells, big.get()));
  // The unit of size 2 at (1, 1) occupies x and z from 1 to 2, and its area ends at 3. Marking
  // includes that end, so x and z run from 1 to 3, which gives 3 * 3 = 9 cells. The low side does
  // not grow, so (0, 1) stays out.
  EXPECT_EQ(cells.size(), 9u);
  EXPECT_EQ(cells.count({3, 3}), 1u);
  EXPECT_EQ(cells.count({0, 1}), 0u);
}

TEST_F(TargetFiltersTest, TheTargetFilterRejectsByRoleSpecialBitPlayerWarpAndHiding) {
  // The record lives in infos_ because target->info keeps a pointer to it while the filter runs.
  const velkor::info::unitinf_t& special =
      infos_.emplace_back(battle_test::UnitInfo(0x21000e50, 1, 50.0f, 0x02));
  auto hiding_holder = Holder({Record(121, {kSkill, 150, kAbsent, kAbsent})}, 0x02);
  // A default warpable_t counts as pending and blocks a special target for a companion. Clearing
  // free makes it settled, and the same target is accepted.
  logic::warpable_t pending;
  logic::warpable_t settled;
  settled.free = false;
  // Most rows differ from a neighbour in one input, so a failure points to one rule. The companion
  // row sets random_dir to show that a random direction waives the special-unit rule but not bit 0
  // of byte 80.
  struct Case {
    const char* name;
    std::int32_t unit_type;
    std::uint8_t flags_80;
    std::uint8_t flags_81;
    bool random_dir;
    const logic::warpable_t* warp;
    bool hide_check;
    std::int32_t target_type;
    bool target_special;
    std::int32_t target_id;
    bool accepted;
  } cases[] = {
      {"plain", 0x100, 0, 0, false, nullptr, false, 0x02, false, 1, true},
      {"byte 80 bit 0 skips companions", 0x100, 0x01, 0, true, nullptr, false, 0x02, false, 1, false},
      {"a non-companion skips special units", 0x100, 0, 0, false, nullptr, false, 0x01, true, 1, false},
      {"unless the direction is random", 0x100, 0, 0, true, nullptr, false, 0x01, true, 1, true},
      {"a companion takes special units", 0x02, 0, 0, false, &settled, false, 0x100, true, 1, true},
      {"but not with a warp pending", 0x02, 0, 0, false, &pending, false, 0x100, true, 1, false},
      {"byte 81 bit 6 skips the player for a companion", 0x02, 0, 0x40, false, nullptr, false, 0x01, false,
       1, false},
      {"not for an enemy", 0x100, 0, 0x40, false, nullptr, false, 0x01, false, 1, true},
      {"hiding", 0x100, 0, 0, false, nullptr, true, 0x01, false, 150, false},
      {"hiding unchecked", 0x100, 0, 0, false, nullptr, false, 0x01, false, 150, true},
  };
  for (const Case& c : cases) {
    // One holder plays both the enemy and the companion. Its passives stay while its type changes,
    // so the kind 121 record is there for the hiding rows in either role.
    hiding_holder->type = c.unit_type;
    const auto skill = Skill(kSkill, c.flags_80, c.flags_81);
    auto target = Place({2, 0}, c.target_type, 1, c.target_id);
    if (c.target_special) target->info = &special;
    const npc::target_filter_t filter =
        npc::make_target_filter(*hiding_holder, skill, c.random_dir, c.warp, c.hide_check);
    EXPECT_EQ(filter(*target), c.accepted) << c.name;
  }
}

TEST_F(TargetFiltersTest, TheFullTestAddsTheScopeUnlessBlind) {
  // Room 1 covers x 0 to 2, the corridor x 3 and 4, and room 2 x 5. From (0, 0) the unit at (2, 3)
  // is not adjacent but shares the room, while (3, 0) is just past the room's edge and is refused.
  LoadFloor({"111..2", "111..2", "111..2", "111..2"});
  auto unit = Place({0, 0}, 0x100);
  auto near = Place({1, 1}, 0x01);
  auto across_room = Place({2, 3}, 0x01);
  auto corridor = Place({3, 0}, 0x01);
  auto other_room = Place({5, 3}, 0x01);
  const npc::target_filter_t filter = npc::make_target_filter(*unit, Skill(kSkill), false, nullptr, false);
  EXPECT_TRUE(npc::full_target_test(filter, {1, false}, *near));
  EXPECT_TRUE(npc::full_target_test(filter, {1, false}, *across_room)) << "the whole room is seen";
  EXPECT_FALSE(npc::full_target_test(filter, {1, false}, *corridor));
  EXPECT_FALSE(npc::full_target_test(filter, {1, false}, *other_room));
  EXPECT_TRUE(npc::full_target_test(filter, {0, true}, *other_room)) << "blind: no scope is asked";
  const npc::target_filter_t no_companions =
      npc::make_target_filter(*unit, Skill(kSkill, 0x01), false, nullptr, false);
  auto companion = Place({1, 0}, 0x02);
  // Blind drops the scope but not the filter: the companion stands right next to the unit and is
  // still refused through bit 0 of byte 80.
  EXPECT_FALSE(npc::full_target_test(no_companions, {0, true}, *companion));
}

TEST_F(TargetFiltersTest, AnAttackLikeSkillIsLockedOnTheOppositeSideUnitHoldingTheUnit) {
  auto enemy = Place({1, 0}, 0x100);
  auto companion = Place({2, 0}, 0x02);
  auto other_enemy = Place({3, 0}, 0x100);
  // The first argument holds the second. The enemy thus holds the companion and is itself held by
  // another enemy, which gives one hold across sides and one within a side.
  unit::begin_hug(*enemy, *companion);
  unit::begin_hug(*other_enemy, *enemy);
  // Either bit 7 of byte 84 or bit 6 of byte 80 makes a skill attack-like; the plain skill has
  // neither and finds no lock on the same holder.
  const auto attack = Skill(kSkill, 0, 0, 0x80);
  const auto substitute = Skill(kSkill, 0x40);
  const auto plain = Skill(kSkill);
  const auto filter = npc::make_target_filter(*companion, attack, false, nullptr, false);
  EXPECT_EQ(npc::locked_target(false, attack, *companion, filter), enemy);
  EXPECT_EQ(npc::locked_target(false, substitute, *companion, filter), enemy);
  EXPECT_EQ(npc::locked_target(true, attack, *companion, filter), nullptr) << "random direction";
  EXPECT_EQ(npc::locked_target(false, plain, *companion, filter), nullptr) << "not attack-like";
  EXPECT_EQ(npc::locked_target(false, attack, *enemy, filter), nullptr) << "held by its own side";
  EXPECT_EQ(npc::locked_target(false, attack, *other_enemy, filter), nullptr) << "holds, is not held";

  // Same hold, opposite roles. The two filters differ in bit 0 of byte 80 alone, so the second
  // result shows that a lock does not override the target filter.
  auto held = Place({4, 0}, 0x100);
  auto holder = Place({5, 0}, 0x02);
  unit::begin_hug(*holder, *held);
  const auto takes_companions = npc::make_target_filter(*held, attack, false, nullptr, false);
  const auto skips_companions = npc::make_target_filter(*held, Skill(kSkill, 0x01), false, nullptr, false);
  EXPECT_EQ(npc::locked_target(false, attack, *held, takes_companions), holder);
  EXPECT_EQ(npc::locked_target(false, attack, *held, skips_companions), nullptr) << "the filter refuses it";
}

TEST_F(TargetFiltersTest, FullHitPointsMatterOnlyForAHealThatNothingWaives) {
  // The base heal is an effect of kind 3 with 0x17 in params[1] and a set flags_85. Each variant
  // below changes one of these, and each change alone stops it from counting as a heal of hit
  // points.
  auto heal = rules_test::Effect(kSkill | 0x800000, 3, 0xFF, 0, 0x10);
  heal.params[1] = 0x17;
  auto other_resource = heal;
  other_resource.params[1] = 0x18;
  auto untargeted = heal;
  untargeted.flags_85 = 0;
  const velkor::info::unitinf_t& interrupting = infos_.emplace_back([] {
    auto info = battle_test::UnitInfo(0x21000e51);
    // The bit is set through the raw bytes of the record, so this line depends on the layout of
    // unitinf_t.
    reinterpret_cast<std::uint8_t*>(&info)[0x45] = 0x40;
    return info;
  }());
  auto unit = Place({0, 0}, 0x02);
  auto skill = Skill(kSkill, 0, 0, 0x10);
  auto plain_area = skill;
  plain_area.attack_id = 0x220000f1;
  // The first row lists a record that does not qualify before one that does, so the search must go
  // on past the first. The last four rows keep the qualifying heal and add one reason to waive the
  // check.
  struct Case {
    const char* name;
    const velkor::info::skillinf_t* skill;
    npc::effect_records_t effects;
    bool flag_a;
    bool flag_b;
    bool interrupt_bit;
    bool skips;
  } cases[] = {
      {"a heal of hit points", &skill, {&other_resource, &heal}, false, false, false, true},
      {"another resource", &skill, {&other_resource}, false, false, false, false},
      {"an untargeted heal", &skill, {&untargeted}, false, false, false, false},
      {"a waiving flag", &skill, {&heal}, true, false, false, false},
      {"the other flag", &skill, {&heal}, false, true, false, false},
      {"the standard attack's range", &plain_area, {&heal}, false, false, false, false},
      {"the interrupt bit", &skill, {&heal}, false, false, true, false},
  };
  const velkor::info::unitinf_t* own = unit->info;
  for (const Case& c : cases) {
    // The info is set again for each row, so the interrupting record can't leak into a row added
    // after it.
    unit->info = c.interrupt_bit ? &interrupting : own;
    EXPECT_EQ(npc::no_heal_need(*unit, *c.skill, c.effects, c.flag_a, c.flag_b), c.skips) << c.name;
  }
  EXPECT_FALSE(npc::no_heal_need(*unit, Skill(kSkill), {&heal}, false, false)) << "byte 84 bit 4 clear";
}

TEST_F(TargetFiltersTest, InflictedConditionsNeedAKinTableAndAConditionSkill) {
  auto mark = rules_test::Effect(kSkill | 0x800000, 4, 0xFF, 0, 0x10);
  mark.params[0] = kMark;
  // The silent effect names a different id and has flags_85 cleared. If it were counted, kMark + 1
  // would appear in the expected set.
  auto silent = mark;
  silent.params[0] = kMark + 1;
  silent.flags_85 = 0;
  auto skill = Skill(kSkill, 0, 0, 0x20);
  skill.effect_kind = 4;
  // The two units differ in their information id: 152 has a table, of group 5, and 250 has none.
  // Without a table the other inputs do not matter.
  auto kin = Place({0, 0}, 0x100, 1, 152);
  auto stranger = Place({1, 0}, 0x100, 1, 250);

  const npc::inflicted_conditions_t inflicted =
      npc::inflicted_conditions(*kin, skill, false, false, {&mark, &silent});
  EXPECT_EQ(inflicted.ids, std::set<std::int32_t>{kMark});
  ASSERT_TRUE(inflicted.table);
  EXPECT_EQ(inflicted.table->group, 5);

  auto other_type = skill;
  other_type.effect_kind = 2;
  const auto typed = npc::inflicted_conditions(*kin, other_type, false, false, {&mark});
  EXPECT_TRUE(typed.ids.empty());
  EXPECT_TRUE(typed.table) << "the table stands without a condition type";
  EXPECT_FALSE(npc::inflicted_conditions(*stranger, skill, false, false, {&mark}).table);
  EXPECT_FALSE(npc::inflicted_conditions(*kin, skill, true, false, {&mark}).table);
  auto standard = skill;
  // The bit is added with |=, so 0x20 stays set and the empty result comes from bit 7, not from a
  // missing condition flag.
  standard.flags_84 |= 0x80;
  EXPECT_TRUE(npc::inflicted_conditions(*kin, standard, false, false, {&mark}).ids.empty());
}

TEST_F(TargetFiltersTest, ExclusionTakesTheHalfOpenAreaAndTheSerialOutOfEveryEntry) {
  auto big = Place({1, 1}, 0x01, 2);
  auto small = Place({4, 0}, 0x01);
  auto other = Place({0, 0}, 0x01);
  logic::skill_targets_t targets = Targets({
      {{0, 0, 1, 1}, {{0, 0}, {1, 1}, {2, 2}, {3, 1}, {1, 3}, {3, 3}}, {other, big, small}},
      {{0, 0, 1, 1}, {{2, 1}, {4, 0}}, {big}},
  });
  // The area of the big unit is x and z from 1 up to but not including 3. (1, 1) and (2, 2) go,
  // while (3, 1), (1, 3) and (3, 3) on the end stay, unlike in the marking of hidden cells. The
  // second entry loses (2, 1) and its unit.
  npc::exclude_unit(targets, big->serial, big->area);
  EXPECT_EQ(targets.targets[0].area, (logic::offset_list_t{{0, 0}, {3, 1}, {1, 3}, {3, 3}}));
  EXPECT_EQ(targets.targets[0].units, (npc::unit_list_t{other, small}));
  EXPECT_EQ(targets.targets[1].area, (logic::offset_list_t{{4, 0}}));
  EXPECT_TRUE(targets.targets[1].units.empty());

  npc::exclude_units(targets, {{small->serial, small->area}, {other->serial, other->area}});
  EXPECT_EQ(targets.targets[0].area, (logic::offset_list_t{{3, 1}, {1, 3}, {3, 3}}));
  EXPECT_TRUE(targets.targets[0].units.empty());
  // An entry that has lost its units and cells still keeps its place in the list, so indexes into
  // targets stay valid after an exclusion.
  EXPECT_TRUE(targets.targets[1].area.empty());
}

TEST_F(TargetFiltersTest, ADirectionDiffersForNoUnitNoDirectionOrAnother) {
  auto east = Place({3, 1}, 0x01);
  auto here = Place({1, 1}, 0x01);
  EXPECT_TRUE(npc::direction_differs({1.0f, 1.0f}, 2, nullptr));
  // Direction 2 points towards greater x, and (3, 1) lies straight that way from (1, 1). A missing
  // unit counts as different whatever the direction.
  EXPECT_FALSE(npc::direction_differs({1.0f, 1.0f}, 2, east.get()));
  EXPECT_TRUE(npc::direction_differs({1.0f, 1.0f}, 3, east.get()));
  // A unit on the point itself has direction -1. Asking for -1 therefore matches it, and asking
  // for 0 does not.
  EXPECT_FALSE(npc::direction_differs({1.0f, 1.0f}, -1, here.get())) << "no direction is -1";
  EXPECT_TRUE(npc::direction_differs({1.0f, 1.0f}, 0, here.get()));
}

TEST_F(TargetFiltersTest, PassiveFiltersRemoveNamedUnitsOrKeepOnlyThemWithTheirCells) {
  // The records name the condition first, then the skill, then whether the unit must have it (1)
  // or lack it (0). For kSkill, 116 matches the marked unit and 130 the unmarked one; for kOther,
  // 130 matches the marked one.
  auto unit = Holder({Record(116, {kMark, kSkill, 1, kAbsent}), Record(130, {kMark, kSkill, 0, kAbsent}),
                      Record(130, {kMark, kOther, 1, kAbsent}), game_tables::Passive(kMark, 1)});
  auto marked = Place({1, 0}, 0x01, 2);
  // The lookup result is dereferenced unchecked, so this needs the kMark row that SetUp writes to
  // the condition table.
  marked->add_condition(*velkor::info::find_conditioninf(kMark), 1.0);
  auto plain = Place({3, 0}, 0x01);
  // The filter edits its argument in place, so each row starts from a new list. The marked unit of
  // size 2 covers (1, 0) and (2, 1), the plain one covers (3, 0), and nobody stands on (5, 0),
  // which therefore survives in each row.
  const auto entries = [&] {
    return Targets({{{0, 0, 1, 1}, {{1, 0}, {2, 1}, {3, 0}, {5, 0}}, {marked, plain}}});
  };
  struct Case {
    const char* name;
    std::int32_t kind;
    bool keep_matching;
    std::int32_t skill;
    npc::unit_list_t units;
    logic::offset_list_t cells;
  } cases[] = {
      {"116 removes the marked unit", 116, false, kSkill, {plain}, {{3, 0}, {5, 0}}},
      {"130 keeps the unmarked unit", 130, true, kSkill, {plain}, {{3, 0}, {5, 0}}},
      {"130 of a skill no record names keeps nobody", 130, true, 0x10000e39, {}, {{5, 0}}},
      {"116 of a skill no record names removes nobody",
       116,
       false,
       0x10000e39,
       {marked, plain},
       {{1, 0}, {2, 1}, {3, 0}, {5, 0}}},
      {"the other skill's 130 record asks for the mark",
       130,
       true,
       kOther,
       {marked},
       {{1, 0}, {2, 1}, {5, 0}}},
  };
  for (const Case& c : cases) {
    logic::skill_targets_t targets = entries();
    npc::filter_by_passive(targets, *unit, Skill(c.skill), c.kind, c.keep_matching);
    EXPECT_EQ(targets.targets[0].units, c.units) << c.name;
    EXPECT_EQ(targets.targets[0].area, c.cells) << c.name;
  }
}

}  // namespace target_filters_test
