// The sample's enemies show their skills on the player: each kind, set next to the player on the
// sample's first floor, uses its own skill within a few turns, and that skill's motion asks for
// the effects it shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "battle/act/motion/effect_parts.h"
#include "battle/act/motion/motion.h"
#include "battle/act/order.h"
#include "battle/core/system.h"
#include "battle/npc/enemy_turn.h"
#include "battle/npc/skill_pick_loop.h"
#include "battle/stratum/floor_structure.h"
#include "battle/unit/object.h"
#include "battle/unit/player.h"
#include "battle_records/bt_config.h"
#include "battle/turn/turn_services.h"
#include "data/sections/game_data_reset.h"
#include "data/sections/game_sections.h"
#include "tests/battle/act/motion_effect_ids.h"
#include "tests/battle/sample_first_floor.h"
#include "tests/scene/scene_fakes.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "vlib/files/file_layer.h"
#include "vlib/files/resource_names.h"
#include "vlib/records/fld_table_records.h"
#include "vlib/records/info_lookups.h"

namespace sample_enemy_skills_test {

namespace battle = velkor::battle;
namespace info = velkor::info;

constexpr std::int32_t kPlayer = 10;
constexpr std::int32_t kPotion = 0x06000001;
constexpr int kTurns = 12;

std::string Hex(std::int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
  return text;
}

class SampleEnemySkills : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(test_support::UseExtractedArchive(MARROWEN_SAMPLE_PAK, folder_.path()));
    battle::config().reset();
    ResetGameData();
    saved_executor_ = battle::npc::npc_skill_executor();
    battle::npc::npc_skill_executor() = [this](battle::npc::skill_execution_t& call) {
      const std::int32_t result = saved_executor_(call);
      if (result != 0 && call.context.skill != nullptr) used_.push_back(call.context.skill->id);
      return result;
    };
  }
  void TearDown() override {
    battle::npc::npc_skill_executor() = saved_executor_;
    battle::battle_process().release_body();
    ResetGameData();
    battle::config().reset();
    SetProgramFolder(L"");
  }

  // The skills `race` at `level` uses in its first `turns` turns next to the player, who is kept
  // alive; the turns stop early once every skill of `until` was used.
  std::vector<std::int32_t> SkillsUsedNextToThePlayer(std::int32_t race, std::int32_t level, int turns = kTurns,
                                                      const std::set<std::int32_t>& until = {}) {
    used_.clear();
    const scene_test::ScopedFakes fakes;
    battle::system_t* system = battle_test::StartSampleFirstFloor(kPlayer);
    if (system == nullptr) return {};
    const std::shared_ptr<battle::unit::player_unit_t> player = system->get_player();
    const battle::grid_point_t at{player->area.x0 + 1, player->area.z0};
    const info::unitinf_t* record = info::find_unitinf(race);
    if (record == nullptr) {
      ADD_FAILURE() << "no unit record " << Hex(race);
      return {};
    }
    const battle::placed_unit_t placed = system->add_npc_unit(*record, at, 6, 1, level, false, false, true, nullptr, 0, 0);
    if (placed.unit == nullptr) {
      ADD_FAILURE() << "cannot place " << Hex(race);
      return {};
    }
    battle::unit::unit_t& enemy = *placed.unit;
    // A thief only reaches for a bag that holds something.
    velkor::data::item_t potion;
    potion.id = kPotion;
    potion.info = info::find_unitinf(kPotion);
    velkor::data::bag_section().modify().push_back(potion);
    const auto all_used = [&] {
      if (until.empty()) return false;
      for (const std::int32_t id : until)
        if (std::find(used_.begin(), used_.end(), id) == used_.end()) return false;
      return true;
    };
    turns_run_ = 0;
    for (int turn = 0; turn < turns && enemy.get_raw_hp() >= 1.0 && !all_used(); ++turn, ++turns_run_) {
      player->set_hp(player->get_max_hp(), false, player->get_max_hp());
      battle::act::orders_t orders;
      std::shared_ptr<battle::act::action_t> action;
      battle::npc::run_enemy_turn({orders, action, enemy, 0, player.get(), 2, true, true, false});
    }
    return used_;
  }

  test_support::TempFolder folder_ = (test_support::UseTemporaryHomeOnce(), test_support::TempFolder());
  battle::npc::skill_executor_t saved_executor_;
  std::vector<std::int32_t> used_;
  int turns_run_ = 0;
};

struct enemy_case_t {
  std::int32_t race;
  std::int32_t level;
  std::int32_t skill;
  const char* what;
  std::set<std::int32_t> effects;
};

class SampleEnemySkillUse : public SampleEnemySkills, public ::testing::WithParamInterface<enemy_case_t> {};

TEST_P(SampleEnemySkillUse, TheEnemyUsesItsSkillOnThePlayerWithinAFewTurns) {
  const enemy_case_t& c = GetParam();
  const std::vector<std::int32_t> used = SkillsUsedNextToThePlayer(c.race, c.level);
  std::string seen;
  for (const std::int32_t id : used) seen += Hex(id) + " ";
  EXPECT_NE(std::find(used.begin(), used.end(), c.skill), used.end()) << c.what << "; used: " << seen;
  const info::skillinf_t* skill = info::find_skillinf(c.skill);
  ASSERT_NE(skill, nullptr) << c.what;
  const std::set<std::int32_t> requested = battle_test::SkillEffectIds(c.race, *skill);
  for (const std::int32_t effect : c.effects) EXPECT_EQ(requested.count(effect), 1u) << c.what << ": effect " << effect;
}

INSTANTIATE_TEST_SUITE_P(SampleEnemies, SampleEnemySkillUse,
                         ::testing::Values(enemy_case_t{0x21000101, 1, 0x10000108, "Cave Rat's poison cloud", {29, 493, 578}},
                                           enemy_case_t{0x21000180, 1, 0x1000010B, "Cave Bat's fireball", {78, 244}},
                                           enemy_case_t{0x21000102, 1, 0x10000102, "Stone Boar's tornado", {59}},
                                           enemy_case_t{0x21000102, 1, 0x10000101, "Stone Boar's ice needles", {190}},
                                           enemy_case_t{0x21000103, 1, 0x10000109, "Warden's explosion", {481}},
                                           enemy_case_t{0x21000140, 1, 0x10000104, "Tunnel Rat's trap", {278}}));

// A spell caster beside the player casts a spell every turn, each of them about as often, so every
// spell it shows comes within a bound of turns: with even rates the first spell of a kept order
// and the last of a reversed one came nearly every turn, and a turn whose rolls all failed left the
// caster silent for as long as it stood there. The Storm Witch's curse rain, fortune and whirlwind,
// which a player beside her met too seldom among her ten spells, come within a dozen turns.
struct caster_case_t {
  std::int32_t race;
  const char* what;
  std::set<std::int32_t> spells;
  int turns = 40;
};

class SampleCasterSpells : public SampleEnemySkills, public ::testing::WithParamInterface<caster_case_t> {};

TEST_P(SampleCasterSpells, TheCasterCastsEverySpellWithinAFewTurnsBesideThePlayer) {
  const caster_case_t& c = GetParam();
  const std::vector<std::int32_t> used = SkillsUsedNextToThePlayer(c.race, 1, c.turns, c.spells);
  std::string seen;
  for (const std::int32_t id : used) seen += Hex(id) + " ";
  for (const std::int32_t spell : c.spells)
    EXPECT_NE(std::find(used.begin(), used.end(), spell), used.end())
        << c.what << " never cast " << Hex(spell) << " within " << c.turns << " turns; cast: " << seen;
  EXPECT_EQ(used.size(), static_cast<std::size_t>(turns_run_)) << c.what << " let a turn beside the player pass silently";
}

INSTANTIATE_TEST_SUITE_P(
    SampleCasters, SampleCasterSpells,
    ::testing::Values(caster_case_t{0x21000105, "Alchemist Imp", {0x10000110, 0x10000111, 0x10000112}},
                      caster_case_t{0x21000106, "Frost Sage", {0x10000113, 0x10000114, 0x10000115}},
                      caster_case_t{0x21000172,
                                    "Storm Witch",
                                    {0x10000130, 0x10000131, 0x10000132, 0x10000133, 0x10000134, 0x10000135,
                                     0x10000139, 0x1000013A, 0x1000013B, 0x1000013C}},
                      caster_case_t{0x21000172, "Storm Witch's curse rain, fortune and whirlwind",
                                    {0x10000131, 0x10000132, 0x10000139}, 12},
                      caster_case_t{0x21000173,
                                    "Magma Heart",
                                    {0x10000136, 0x10000137, 0x10000138, 0x1000013D, 0x1000013E, 0x1000013F,
                                     0x10000140, 0x10000141}}));

}  // namespace sample_enemy_skills_test
