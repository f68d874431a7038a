// The sample data's enemy races: they load, carry their names, skills and passives, and the
// sample devil-skill and remover tables take effect.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "battle/bt_config.h"
#include "battle/bt_param.h"
#include "battle/devil_skills.h"
#include "battle/range_table.h"
#include "battle/unit/creation.h"
#include "data/sections/game_data_reset.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#include "vlib/file_layer.h"
#include "vlib/info_lookups.h"
#include "vlib/log.h"

namespace {

namespace unit = velkor::battle::unit;

// The counter is passed on by reference, so one counter serves the units a test makes. The race is
// looked up in the loaded tables, so the sample archive must be in place before the first call.
std::shared_ptr<unit::enemy_unit_t> Enemy(std::int32_t race, std::int32_t level, std::int32_t& counter) {
  unit::enemy_args_t args;
  // The cast assigns the base part of args as a whole; level is set afterwards, so this assignment
  // cannot overwrite it.
  static_cast<unit::object_args_t&>(args) = velkor::battle::make_object_args(
      nullptr, counter, velkor::info::find_unitinf(race), {0, 0}, 4, {1, 2, 3, 4}, 0x100, nullptr);
  args.level = level;
  return velkor::battle::make_enemy_unit(args);
}

// The ids keep the order of the skill list and its repeats, so comparing with a literal vector
// also checks order and count.
std::vector<std::int32_t> SkillIds(const unit::unit_t& unit) {
  std::vector<std::int32_t> ids;
  for (const auto& skill : unit.get_skill_list()->skills) ids.push_back(skill.entry->skill_id);
  return ids;
}

TEST(SampleUnitsTest, TheSampleEnemiesLoadWithTheirNamesSkillsAndPassives) {
  // The comma operator runs UseTemporaryHomeOnce before the folder is constructed.
  test_support::TempFolder folder = (test_support::UseTemporaryHomeOnce(), test_support::TempFolder());
  std::string error;
  ASSERT_TRUE(test_support::UseExtractedArchiveAsProgramFolder(MARROWEN_SAMPLE_PAK, folder.path(), &error)) << error;
  // Both resets run before and after the checks, so that values read from one set of tables do not
  // carry over between tests in the same process.
  velkor::battle::config().reset();
  ResetGameData();

  std::int32_t counter = 1;
  auto rat = Enemy(0x21000101, 3, counter);
  EXPECT_STREQ(rat->get_name().c_str(), "Cave Rat");
  EXPECT_EQ(rat->size, 1);
  EXPECT_EQ(rat->get_normal_attack().attack_id, 0x22000101);
  auto boar = Enemy(0x21000102, 6, counter);
  EXPECT_EQ(boar->size, 2);
  EXPECT_EQ(SkillIds(*boar), (std::vector<std::int32_t>{0x10000102})) << "the remover drops the superseded skill";
  auto bat = Enemy(0x21000104, 1, counter);
  EXPECT_TRUE(bat->aware_enabled);
  EXPECT_TRUE(bat->has_passive(84));
  EXPECT_EQ(velkor::info::devil_skills_t(99).highest, 30);
  EXPECT_EQ(get_config_int(95, 0), 2);
  // The sample's ranges: the standard attack one cell ahead, the enemies' attacks aliases of it.
  velkor::battle::logic::range_key_t key;
  key.id = 0x22000102;
  const velkor::battle::logic::rangeinf_t* boar_attack = velkor::battle::logic::range_cells(key, boar->size, 1);
  ASSERT_NE(boar_attack, nullptr);
  EXPECT_EQ(boar_attack->volume, 2);
  // Towards +x, a body of size 2 covers offsets 0 and 1 on both axes, so one step ahead is x 2
  // with z 0 and 1: the two cells of volume.
  EXPECT_EQ(velkor::battle::logic::direction_offsets(boar_attack, 0, 2),
            (std::vector<velkor::battle::grid_point_t>{{2, 0}, {2, 1}}));
  key.id = 0x22000001;
  EXPECT_EQ(velkor::battle::logic::direction_offsets(velkor::battle::logic::range_cells(key, 1, 1), 0, 4),
            (std::vector<velkor::battle::grid_point_t>{{0, 1}}));
  // The fallback 0.25 differs from the expected 0.4, so the check fails if the parameter is not
  // found.
  EXPECT_EQ(velkor::battle::param_number(velkor::battle::find_bt_param(0x10000101), "area-ratio", 0.25), 0.4);

  ResetGameData();
  velkor::battle::config().reset();
  SetProgramFolder(L"");
}

}  // namespace
