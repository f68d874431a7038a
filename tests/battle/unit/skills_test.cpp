/*
 * Checks how a unit derives its standard attack, skill list, extra skills and shared resistance
 * sets from small record tables written by each test. The fixture builds units whose record id
 * selects their mastery; the tests then change level, bond or passives and read again. Derived
 * results are kept inside the unit, so the tests call reset_caches after setting a plain field
 * such as level or bond.
 */
#include "battle/unit/skills.h"

#include <gtest/gtest.h>

#include <cstring>

#include "battle/unit/object.h"
#include "tests/battle/test_unit.h"

namespace {

using battle_test::TestUnit;
using battle_test::UnitInfo;
using velkor::info::masterinf_t;
using velkor::info::removerinf_t;
using velkor::info::skillinf_t;

constexpr std::int32_t kRace = 0x21000001;

class SkillUnit : public TestUnit {
 public:
  using TestUnit::TestUnit;
  std::int32_t get_bond() const override { return bond; }
  std::int32_t bond = 0;
};

// Entries that are not given stay zeroed, which reads as an empty entry. The list must fit the
// record's own entries.
masterinf_t Mastery(std::int32_t id, std::vector<masterinf_t::entry_t> entries) {
  auto record = game_tables::Zeroed<masterinf_t>();
  record.id = id;
  for (std::size_t i = 0; i < entries.size(); ++i) record.entries[i] = entries[i];
  return record;
}

// The command and byte 84 are written by raw offset, so this helper depends on the record's layout
// and must follow it if that changes.
skillinf_t Skill(std::int32_t id, std::int32_t attack_id, std::int32_t command = 0, std::uint8_t byte84 = 0) {
  auto record = game_tables::Zeroed<skillinf_t>();
  record.id = id;
  record.attack_id = attack_id;
  std::memcpy(reinterpret_cast<std::uint8_t*>(&record) + 16, &command, sizeof command);
  reinterpret_cast<std::uint8_t*>(&record)[84] = byte84;
  return record;
}

class SkillsTest : public game_tables::GameTablesTest {
 protected:
  // The unit gets a raw pointer to its record. Holding each record behind a unique_ptr keeps that
  // address valid while the vector grows, and the fixture outlives the units local to a test.
  std::shared_ptr<SkillUnit> Unit(std::int32_t id = kRace, std::int32_t level = 1) {
    infos_.push_back(std::make_unique<velkor::info::unitinf_t>(UnitInfo(id)));
    velkor::battle::unit::object_args_t args;
    args.serial = velkor::battle::unit::take_serial(counter_);
    args.info = infos_.back().get();
    auto unit = std::make_shared<SkillUnit>(args);
    unit->level = level;
    return unit;
  }
  std::vector<std::int32_t> Ids(const velkor::battle::unit::unit_t& unit) {
    std::vector<std::int32_t> ids;
    for (const auto& skill : unit.get_skill_list()->skills) ids.push_back(skill.entry->skill_id);
    return ids;
  }

  std::int32_t counter_ = 1;
  std::vector<std::unique_ptr<velkor::info::unitinf_t>> infos_;
};

TEST_F(SkillsTest, StandardAttackComesFromTheMasteryAtThePeakLevelOrFromPassive94) {
  // An entry reads as skill, first level, last level and rate. The ranges 1 to 5 and 5 to 99 meet
  // at 5, so the test reads at levels 3 and 6, where just one of them fits.
  Write<masterinf_t>("btMaster", {Mastery(kRace, {{0x10000010, 1, 5, 1.0f}, {0x10000011, 5, 99, 1.0f}}),
                                  Mastery(kRace + 1, {{0, 0, 0, 0.0f}, {0x10000011, 1, 99, 1.0f}})});
  Write<skillinf_t>("btSkill", {Skill(0x10000010, 0x22000010, 7, 0x40), Skill(0x10000011, 0x22000011),
                                Skill(0x10000020, 0x22000020)});
  auto low = Unit(kRace, 3);
  EXPECT_EQ(low->get_normal_attack().skill_id, 0x10000010);
  EXPECT_EQ(low->get_normal_attack().attack_id, 0x22000010);
  velkor::battle::unit::attack_profile_t profile;
  std::int32_t command = -1;
  low->get_attack_profile(profile, command);
  EXPECT_EQ(command, 7);
  // The flag is true for this skill, whose byte 84 is 0x40, and false further down for 0x10000011,
  // whose byte 84 is zero.
  EXPECT_TRUE(profile.flag);
  EXPECT_EQ(profile.attack_id, 0x22000010);
  EXPECT_TRUE(profile.is_standard);

  // The cached record stays until the caches are reset.
  low->level = 6;
  EXPECT_EQ(low->get_normal_attack().skill_id, 0x10000010);
  low->reset_caches();
  EXPECT_EQ(low->get_normal_attack().skill_id, 0x10000011);
  EXPECT_FALSE(low->query_attack_profile().flag);

  // A first entry that is empty means no mastery standard attack at all.
  auto empty_first = Unit(kRace + 1, 3);
  EXPECT_EQ(empty_first->get_normal_attack().skill_id, 0);
  EXPECT_EQ(empty_first->get_normal_attack().skillinf, nullptr);
  // With no skill found the two queries fall back differently: the normal attack reports
  // 0x22000001, while the attack profile below reports 0x220000F1.
  EXPECT_EQ(empty_first->get_normal_attack().attack_id, 0x22000001);
  profile = empty_first->query_attack_profile();
  EXPECT_TRUE(profile.flag);
  EXPECT_EQ(profile.attack_id, 0x220000F1);

  // Gaining passive 94 drops the cached record; its first non-zero value names the skill.
  Write<velkor::info::passiveinf_t>("btPassive", {game_tables::Passive(0x7001, 94, 0), game_tables::Passive(0x7001, 94, 0x10000020)});
  // No reset_caches is needed here, unlike after the level change. The record with value 0 is
  // passed over, so 0x10000020 is taken and its skill record supplies attack 0x22000020.
  empty_first->AddPassivesOf(0x7001);
  EXPECT_EQ(empty_first->get_normal_attack().skill_id, 0x10000020);
  EXPECT_EQ(empty_first->get_normal_attack().attack_id, 0x22000020);
}

TEST_F(SkillsTest, SkillListTakesBondEntriesPutsTheStandardAttackInAndDropsSupersededSkills) {
  // 0x10000040 has 32767 where the others have a first level, and its 3 belongs to the bond: it is
  // missing at bond 0 and listed at bond 3. 0x10000050 starts at level 50, out of reach of this
  // level-10 unit.
  Write<masterinf_t>("btMaster", {Mastery(kRace, {{0x10000001, 1, 99, 0.5f},
                                                  {0x10000030, 1, 99, 1.0f},
                                                  {0x10000031, 1, 99, 1.0f},
                                                  {0x10000040, 32767, 3, 1.0f},
                                                  {0x10000050, 50, 99, 1.0f}}),
                                  Mastery(kRace + 1, {{0x10000060, 1, 99, 1.0f}})});
  // A row drops its first skill when its second is in the list too: 0x10000030 goes because
  // 0x10000031 is there, and 0x10000031 stays because 0x10000099 is not.
  Write<removerinf_t>("btRemover", {{0x10000030, 0x10000031}, {0x10000031, 0x10000099}});
  auto unit = Unit(kRace, 10);
  EXPECT_EQ(Ids(*unit), (std::vector<std::int32_t>{0x10000001, 0x10000031}));
  unit->bond = 3;
  unit->reset_caches();
  EXPECT_EQ(Ids(*unit), (std::vector<std::int32_t>{0x10000001, 0x10000031, 0x10000040}));
  EXPECT_EQ(unit->get_skill_list()->usable, 0);

  // With passive 94 the list carries the standard attack in the place of 0x10000001.
  unit->info = infos_.back().get();
  Write<velkor::info::passiveinf_t>("btPassive", {game_tables::Passive(0x7001, 94, 0x10000077)});
  unit->AddPassivesOf(0x7001);
  unit->reset_caches();
  const auto list = unit->get_skill_list();
  ASSERT_EQ(list->skills.size(), 3u);
  EXPECT_EQ(list->skills[0].entry->skill_id, 0x10000077);
  // Only the skill id comes from the passive; the rate 0.5 and last level 99 are carried over from
  // the mastery entry whose place it takes.
  EXPECT_FLOAT_EQ(list->skills[0].entry->rate, 0.5f);
  EXPECT_EQ(list->skills[0].entry->to, 99);
  // The table's own entry is untouched.
  EXPECT_EQ(velkor::info::find_masterinf(kRace)->entries[0].skill_id, 0x10000001);
}

TEST_F(SkillsTest, Passive95GivesExtraSkillsWithThePassive119Pair) {
  Write<velkor::info::passiveinf_t>("btPassive", {game_tables::Passive(0x7001, 95, 0x10000070),
                                                  game_tables::Passive(0x7001, 95, 0)});
  auto unit = Unit();
  EXPECT_TRUE(unit->get_passive95_skills().empty());
  unit->AddPassivesOf(0x7001);
  const auto skills = unit->get_passive95_skills();
  // The record with value 0 names no skill and adds nothing. As the unit holds no passive 119, the
  // pair is the neutral 1 and 1.
  ASSERT_EQ(skills.size(), 1u);
  EXPECT_EQ(skills[0].skill_id, 0x10000070);
  EXPECT_EQ(skills[0].a, 1.0f);
  EXPECT_EQ(skills[0].b, 1.0f);
}

TEST_F(SkillsTest, CompleteResistancesAreSharedPerFamilyAndFilledFromKinds3And5) {
  auto passive = [](std::int32_t owner, std::int32_t kind, std::int32_t value, float a, float b, float c) {
    auto record = game_tables::Passive(owner, kind, value, a, b);
    std::memcpy(reinterpret_cast<std::uint8_t*>(&record) + 40, &c, sizeof c);
    return record;
  };
  Write<velkor::info::passiveinf_t>("btPassive", {passive(115, 3, 7, 1.0f, 0.5f, 2.0f), passive(115, 5, 9, 0.0f, 1.0f, 0.0f),
                                                  passive(315, 4, 8, 1.0f, 1.0f, 1.0f)});
  auto outside = Unit(205);
  EXPECT_EQ(outside->get_complete_resist_passives(), nullptr);

  auto upper = Unit(115);
  auto lower = Unit(315);
  const auto* sets = upper->get_complete_resist_passives();
  ASSERT_NE(sets, nullptr);
  // The three floats of a record decide on sets 0, 1 and 2 in turn, and a value joins where its
  // float reaches 1: with 1.0, 0.5 and 2.0, the 7 enters sets 0 and 2 but not 1.
  EXPECT_EQ(sets->sets3[0], (std::set<std::int32_t>{7}));
  EXPECT_TRUE(sets->sets3[1].empty());
  EXPECT_EQ(sets->sets3[2], (std::set<std::int32_t>{7}));
  EXPECT_EQ(sets->sets5[1], (std::set<std::int32_t>{9}));
  // 315 has only a kind-4 record: its slot stays empty.
  EXPECT_EQ(lower->get_complete_resist_passives(), nullptr);

  auto group = velkor::battle::unit::shared_complete_resist_passives(1);
  // Filled means that a slot has been worked out, not that it has sets, so a null answer does not
  // show that a slot is still unread.
  EXPECT_TRUE(group->slots[15].filled);
  EXPECT_TRUE(group->slots[5].filled);
  EXPECT_EQ(group->slots[15].sets.get(), sets);
  // Another family's id never reads this instance's slots.
  EXPECT_EQ(velkor::battle::unit::complete_resist_slot(*group, 125), nullptr);
}

}  // namespace
