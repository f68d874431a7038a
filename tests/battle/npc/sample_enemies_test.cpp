// The sample enemies' turn data read back from the sample archive: the step tactics and their
// back-step action, the ranged, boss and chained skills in the skill lists, the timid and the
// blind races.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle_records/bt_config.h"
#include "battle_records/bt_text.h"
#include "battle/npc/enemy_turn.h"
#include "battle/unit/creation.h"
#include "battle/unit/enemy.h"
#include "battle/unit/properties.h"
#include "tests/battle/sample_archive_fixture.h"
#include "vlib/records/info_lookups.h"

namespace sample_enemies_test {

namespace unit = velkor::battle::unit;
namespace info = velkor::info;

class SampleEnemiesTest : public battle_test::SampleArchiveTest {};

std::shared_ptr<unit::enemy_unit_t> Enemy(std::int32_t race, std::int32_t& counter) {
  unit::enemy_args_t args;
  static_cast<unit::object_args_t&>(args) = velkor::battle::make_object_args(
      nullptr, counter, info::find_unitinf(race), {0, 0}, 4, {1, 2, 3, 4}, 0x100, nullptr);
  args.level = 3;
  return velkor::battle::make_enemy_unit(args);
}

// The skill list's use rate of a skill, -1 when the list lacks it.
float UseRate(const unit::unit_t& unit, std::int32_t skill_id) {
  for (const auto& skill : unit.get_skill_list()->skills)
    if (skill.entry->skill_id == skill_id) return skill.entry->rate;
  return -1.0f;
}

std::vector<std::int32_t> EffectKinds(std::int32_t skill_id) {
  std::vector<std::int32_t> kinds;
  for (const info::skillinf_t& effect : info::equal_range_skillinf(skill_id | 0x800000))
    kinds.push_back(effect.effect_kind);
  return kinds;
}

const info::skillinf_t* Effect(std::int32_t skill_id, std::int32_t kind) {
  for (const info::skillinf_t& effect : info::equal_range_skillinf(skill_id | 0x800000))
    if (effect.effect_kind == kind) return &effect;
  return nullptr;
}

TEST_F(SampleEnemiesTest, TheEnemyRacesCarryTheirTurnData) {
  std::int32_t counter = 1;

  // Cave Rat: side step at 0.5, back step at 1.0, and Spit at a use rate of 40 for the AI.
  auto rat = Enemy(0x21000101, counter);
  float side = 0.0f;
  float back = 0.0f;
  rat->each_passive(157, [&side](const info::passiveinf_t& record) { return side = record.addend, false; });
  rat->each_passive(158, [&back](const info::passiveinf_t& record) { return back = record.addend, false; });
  EXPECT_EQ(side, 0.5f);
  EXPECT_EQ(back, 1.0f);
  EXPECT_EQ(UseRate(*rat, 0x10000108), 40.0f);
  const info::skillinf_t* spit = info::find_skillinf(0x10000108);
  ASSERT_NE(spit, nullptr);
  EXPECT_NE(spit->flags_84 & 0x20, 0) << "ai_usable";
  EXPECT_EQ(EffectKinds(0x10000108), std::vector<std::int32_t>{2});

  // The back-step action: forced, one cell back from the foe it faces.
  const info::skillinf_t* back_step = info::find_skillinf(0x10000083);
  ASSERT_NE(back_step, nullptr);
  EXPECT_NE(back_step->flags_87 & 0x40, 0);
  const info::skillinf_t* dash = Effect(0x10000083, 20);
  ASSERT_NE(dash, nullptr);
  EXPECT_EQ(dash->params[0], -1);
  // Its message names the unit that stepped back.
  bt_message_t message = get_bt_message(velkor::battle::npc::kBackStepMessage, 0);
  unit::fill_unit_name(message, *rat);
  EXPECT_STREQ(to_narrow_text(message).c_str(), "[ff8000]Cave Rat[] stepped back.");

  // The Warden's Burrow: boss priority, a withdrawal reservation of two turns.
  auto warden = Enemy(0x21000103, counter);
  EXPECT_GT(UseRate(*warden, 0x10000109), 0.0f);
  const info::skillinf_t* burrow = info::find_skillinf(0x10000109);
  ASSERT_NE(burrow, nullptr);
  EXPECT_NE(burrow->flags_78 & 0x01, 0) << "boss_priority";
  const info::skillinf_t* withdrawal = Effect(0x10000109, 89);
  ASSERT_NE(withdrawal, nullptr);
  EXPECT_EQ(withdrawal->params[1], 2);

  // The Tunnel Rat: Rend goes on with Flame; it shies from combat while it carries an item.
  auto tunnel_rat = Enemy(0x21000140, counter);
  EXPECT_GT(UseRate(*tunnel_rat, 0x1000010a), 0.0f);
  const info::skillinf_t* rend = info::find_skillinf(0x1000010a);
  ASSERT_NE(rend, nullptr);
  EXPECT_NE(rend->flags_80 & 0x02, 0) << "chained";
  const info::skillinf_t* chain = Effect(0x1000010a, 50);
  ASSERT_NE(chain, nullptr);
  EXPECT_EQ(chain->params[0], 0x10000101);
  EXPECT_TRUE(tunnel_rat->has_passive(52));

  // The Cave Bat is blind.
  auto bat = Enemy(0x21000180, counter);
  EXPECT_TRUE(bat->get_vision().see_all);
  EXPECT_EQ(get_config_int(95, 0), 2);

}

}  // namespace sample_enemies_test
