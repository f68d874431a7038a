// What the sample's races bring to a fight, read back from the sample archive: every race, the
// player's and the companions' included, strikes with a standard attack that the AI may fall back
// on and that hits; every enemy kind has a skill of its own, with an effect, that the AI may pick
// and that the battle log names; the defeats pay experience, so the log names each fall.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle_records/bt_config.h"
#include "battle_records/bt_text.h"
#include "battle/unit/creation.h"
#include "battle/unit/object.h"
#include "tests/battle/plain_unit.h"
#include "tests/battle/sample_archive_fixture.h"
#include "vlib/records/info_lookups.h"

namespace sample_fight_records_test {

namespace unit = velkor::battle::unit;
namespace info = velkor::info;

constexpr std::uint8_t kStandardAttack = 0x80;  // byte 84
constexpr std::uint8_t kAiFirst = 0x10;         // byte 84
constexpr std::uint8_t kAiUsable = 0x20;        // byte 84
constexpr std::uint8_t kNamedUse = 0x01;        // byte 85: "<unit> used <skill>!"
constexpr std::uint8_t kAttackSubstitute = 0x40;  // byte 80
constexpr std::int32_t kAttackEffect = 2;

struct race_t {
  std::int32_t id;
  std::int32_t level;
  bool enemy;
};

// The enemies at a level where their own skill is mastered (the boar's from 5).
const race_t kRaces[] = {{10, 1, false},         {20, 5, false},         {21, 1, false},
                         {0x21000101, 1, true}, {0x21000102, 6, true}, {0x21000103, 1, true},
                         {0x21000104, 1, true}, {0x21000140, 1, true}, {0x21000180, 1, true}};

std::shared_ptr<unit::unit_t> Make(const race_t& race, std::int32_t& counter) {
  const info::unitinf_t* record = info::find_unitinf(race.id);
  if (record == nullptr) return nullptr;
  if (race.enemy) {
    unit::enemy_args_t args;
    static_cast<unit::object_args_t&>(args) = velkor::battle::make_object_args(
        nullptr, counter, record, {0, 0}, 4, {1, 2, 3, 4}, 0x100, nullptr);
    args.level = race.level;
    return velkor::battle::make_enemy_unit(args);
  }
  unit::object_args_t args;
  args.info = record;
  args.type = race.id == 10 ? 0x01 : 0x02;
  auto party = std::make_shared<battle_test::TestUnit>(args);
  party->level = race.level;
  return party;
}

std::vector<std::int32_t> EffectKinds(std::int32_t skill_id) {
  std::vector<std::int32_t> kinds;
  for (const info::skillinf_t& effect : info::equal_range_skillinf(skill_id | 0x800000))
    kinds.push_back(effect.effect_kind);
  return kinds;
}

bool Has(const std::vector<std::int32_t>& kinds, std::int32_t kind) {
  return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

class SampleFightRecordsTest : public battle_test::SampleArchiveTest {};

TEST_F(SampleFightRecordsTest, EveryRaceStrikesAndEveryEnemyHasASkillOfItsOwn) {
  load_bt_text();

  std::int32_t counter = 1;
  for (const race_t& race : kRaces) {
    SCOPED_TRACE(race.id);
    const std::shared_ptr<unit::unit_t> fighter = Make(race, counter);
    ASSERT_NE(fighter, nullptr);
    EXPECT_FALSE(fighter->get_name().empty()) << "the log names every fighter";
    const info::skillinf_t* attack = fighter->get_normal_attack().skillinf;
    ASSERT_NE(attack, nullptr) << "a standard attack";
    EXPECT_EQ(attack->flags_84 & (kStandardAttack | kAiUsable), kStandardAttack | kAiUsable)
        << "marked as the standard attack the AI falls back on";
    EXPECT_TRUE(Has(EffectKinds(attack->id), kAttackEffect)) << "its effect strikes";
    if (!race.enemy) continue;

    bool own_skill = false;
    for (const info::skill_ref_t& skill : fighter->get_skill_list()->skills) {
      const info::skillinf_t* record = info::find_skillinf(skill.entry->skill_id);
      if (record == nullptr || record == attack || (record->flags_84 & kStandardAttack) != 0) continue;
      const bool pickable = (record->flags_84 & (kAiFirst | kAiUsable)) != 0 ||
                            (record->flags_80 & kAttackSubstitute) != 0;
      if (!pickable || EffectKinds(record->id).empty()) continue;
      EXPECT_NE(record->flags_85 & kNamedUse, 0) << record->id << " is named in the log";
      EXPECT_FALSE(get_bt_text(1, record->id).empty()) << record->id;
      own_skill = true;
    }
    EXPECT_TRUE(own_skill) << "a skill with an effect the AI may pick";
  }

  // The shares and the factor of a defeat's experience, so that each fall has its log line.
  for (std::int32_t id = 21; id <= 25; ++id) EXPECT_GT(get_config_real(id, 0.0), 0.0) << id;

  reset_bt_text();
}

}  // namespace sample_fight_records_test
