// The sample data's enemy races: they load, carry their names, skills and passives, and the
// sample devil-skill and remover tables take effect. The rules' records of a sample fight read
// back: the standard attack, the potion's heal, a condition's durations and the level table.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "battle_records/bt_config.h"
#include "battle_records/bt_param.h"
#include "battle_records/devil_skills.h"
#include "battle/logic/actions/action_factory.h"
#include "battle/logic/belongings/appraise_action.h"
#include "battle/logic/damage/attack.h"
#include "battle/logic/summons/capture_actions.h"
#include "battle/logic/conditions/condition_actions.h"
#include "battle/logic/belongings/drop_actions.h"
#include "battle/logic/execution/effect_evaluations.h"
#include "battle/logic/belongings/item_actions.h"
#include "battle/logic/movement/knockback.h"
#include "battle/logic/movement/move_actions.h"
#include "battle/logic/damage/recovery.h"
#include "battle/logic/damage/sacrifice_actions.h"
#include "battle/logic/belongings/steal_action.h"
#include "battle/logic/movement/swap_action.h"
#include "battle/logic/belongings/take_action.h"
#include "battle/logic/summons/summon_actions.h"
#include "battle/logic/summons/unit_calling.h"
#include "battle_records/bt_text.h"
#include "battle_records/floor_records.h"
#include "battle/logic/context/use_context.h"
#include "battle_records/range_table.h"
#include "battle/unit/creation.h"
#include "tests/battle/sample_archive_fixture.h"
#include "vlib/records/fld_table_list.h"
#include "vlib/records/game_records_level.h"
#include "vlib/records/info_lookups.h"
#include "vlib/log.h"
#include "vlib/math/rounding.h"

namespace {

namespace unit = velkor::battle::unit;
namespace logic = velkor::battle::logic;
namespace info = velkor::info;

class SampleUnitsTest : public battle_test::SampleArchiveTest {};

std::shared_ptr<unit::enemy_unit_t> Enemy(std::int32_t race, std::int32_t level, std::int32_t& counter) {
  unit::enemy_args_t args;
  static_cast<unit::object_args_t&>(args) = velkor::battle::make_object_args(
      nullptr, counter, velkor::info::find_unitinf(race), {0, 0}, 4, {1, 2, 3, 4}, 0x100, nullptr);
  args.level = level;
  return velkor::battle::make_enemy_unit(args);
}

std::vector<std::int32_t> SkillIds(const unit::unit_t& unit) {
  std::vector<std::int32_t> ids;
  for (const auto& skill : unit.get_skill_list()->skills) ids.push_back(skill.entry->skill_id);
  return ids;
}

TEST_F(SampleUnitsTest, TheSampleEnemiesLoadWithTheirNamesSkillsAndPassives) {

  std::int32_t counter = 1;
  auto rat = Enemy(0x21000101, 3, counter);
  EXPECT_STREQ(rat->get_name().c_str(), "Cave Rat");
  EXPECT_EQ(rat->size, 1);
  EXPECT_EQ(rat->get_normal_attack().attack_id, 0x22000101);
  auto boar = Enemy(0x21000102, 6, counter);
  EXPECT_EQ(boar->size, 2);
  EXPECT_EQ(SkillIds(*boar), (std::vector<std::int32_t>{0x10000101, 0x10000102}))
      << "the Boar keeps its ice needles beside its tornado";
  auto bat = Enemy(0x21000104, 1, counter);
  EXPECT_TRUE(bat->aware_enabled);
  EXPECT_TRUE(bat->has_passive(84));
  EXPECT_TRUE(Enemy(0x21000180, 1, counter)->has_passive(79)) << "the sample floor's sensing race";
  EXPECT_EQ(velkor::info::devil_skills_t(99).highest, 30);
  EXPECT_EQ(get_config_int(95, 0), 2);
  // The sample's ranges: the standard attack one cell ahead, the enemies' attacks aliases of it.
  velkor::battle::logic::range_key_t key;
  key.id = 0x22000102;
  const velkor::battle::logic::rangeinf_t* boar_attack = velkor::battle::logic::range_cells(key, boar->size, 1);
  ASSERT_NE(boar_attack, nullptr);
  EXPECT_EQ(boar_attack->volume, 2);
  EXPECT_EQ(velkor::battle::logic::direction_offsets(boar_attack, 0, 2),
            (std::vector<velkor::battle::grid_point_t>{{2, 0}, {2, 1}}));
  key.id = 0x22000001;
  EXPECT_EQ(velkor::battle::logic::direction_offsets(velkor::battle::logic::range_cells(key, 1, 1), 0, 4),
            (std::vector<velkor::battle::grid_point_t>{{0, 1}}));
  EXPECT_EQ(velkor::battle::param_number(velkor::battle::find_bt_param(0x10000101), "area-ratio", 0.25), 0.4);
  // The second companion strikes with the plain attack (the list's first skill is its standard
  // attack) and heals with Mend: tried first by the NPC skill choice, on its own side only (the
  // repair's weighing looks at the HP alone, so a relation reaching foes would heal them), its
  // repair effect weighed.
  const velkor::info::masterinf_t* companion = velkor::info::find_masterinf(0x15);
  ASSERT_NE(companion, nullptr);
  EXPECT_EQ(companion->entries[0].skill_id, 0x10000001);
  EXPECT_EQ(companion->entries[1].skill_id, 0x10000601);
  const velkor::info::skillinf_t* heal = velkor::info::find_skillinf(0x10000601);
  const velkor::info::skillinf_t* repair = velkor::info::find_skillinf(0x10800601);
  ASSERT_NE(heal, nullptr);
  ASSERT_NE(repair, nullptr);
  EXPECT_EQ(heal->flags_84 & 0x30, 0x10) << "ai_first, and a relation that reaches its own side only";
  EXPECT_EQ(repair->effect_kind, 3);
  EXPECT_NE(repair->flags_85 & 0x10, 0) << "ai_evaluated";
  EXPECT_TRUE(velkor::battle::logic::evaluation_for_kind(3));

}

// The actions a use of the skill gets, built from its effect records without a user.
std::vector<std::unique_ptr<logic::action_t>> ActionsOf(std::int32_t skill_id) {
  const info::skillinf_t* skill = info::find_skillinf(skill_id);
  if (skill == nullptr) return {};
  logic::use_context_t context(skill, 0, {}, 0);
  logic::use_t use;
  use.context = &context;
  logic::touched_items_t touched;
  logic::create_actions(use, touched);
  return std::move(use.actions);
}

float RecordFloat(const info::skillinf_t& record, std::size_t offset) {
  float value;
  std::memcpy(&value, reinterpret_cast<const std::uint8_t*>(&record) + offset, 4);
  return value;
}

TEST_F(SampleUnitsTest, TheSampleFightsRecordsReadBack) {

  // The standard attack: a category-1 strike of the attacker's status 2 at full power, marked
  // as the standard attack and checked for a hit, which also carries the attacker's conditions.
  ASSERT_NE(info::find_skillinf(0x10000001), nullptr);
  EXPECT_EQ(info::find_skillinf(0x10000001)->attack_id, 0x22000001);
  const auto strikes = info::equal_range_skillinf(0x10800001);
  ASSERT_EQ(strikes.size(), 1u);
  const info::skillinf_t& strike = strikes.front();
  EXPECT_EQ(strike.effect_kind, 2);
  EXPECT_EQ(strike.params[0] & 0xff, 0x01) << "flags A: a category-1 attack";
  EXPECT_EQ(RecordFloat(strike, 52), 1.0f) << "multiplier";
  EXPECT_EQ(RecordFloat(strike, 60), 1.0f) << "power";
  std::int32_t attribute;
  std::memcpy(&attribute, reinterpret_cast<const std::uint8_t*>(&strike) + 68, 4);
  EXPECT_EQ(attribute, -1) << "no attribute";
  EXPECT_NE(strike.flags_84 & 0x80, 0) << "the standard-attack record";
  EXPECT_NE(strike.flags_85 & 0x10, 0) << "needs a hit check";
  const auto attack = ActionsOf(0x10000001);
  ASSERT_EQ(attack.size(), 2u);
  EXPECT_NE(dynamic_cast<logic::attack_t*>(attack[0].get()), nullptr);
  EXPECT_NE(dynamic_cast<logic::inflict_t*>(attack[1].get()), nullptr);

  // The potion is a heal item: its skill (the record keyed by the item id) restores half the
  // target's maximum HP, on the user's own cell.
  ASSERT_NE(info::find_unitinf(0x06000001), nullptr);
  const info::skillinf_t* potion = info::find_skillinf(0x06000001);
  ASSERT_NE(potion, nullptr);
  logic::range_key_t self;
  self.id = potion->attack_id;
  EXPECT_EQ(logic::direction_offsets(logic::range_cells(self, 1, 1), 0, 4),
            (std::vector<velkor::battle::grid_point_t>{{0, 0}}));
  const auto heals = info::equal_range_skillinf(0x06800001);
  ASSERT_EQ(heals.size(), 1u);
  EXPECT_EQ(heals.front().effect_kind, 3);
  EXPECT_EQ(heals.front().params[1], 23) << "HP";
  EXPECT_EQ(heals.front().params[2], 18) << "of the target's maximum HP";
  EXPECT_EQ(RecordFloat(heals.front(), 52), 0.5f);
  EXPECT_EQ(RecordFloat(heals.front(), 60), 1.0f);
  const auto heal = ActionsOf(0x06000001);
  ASSERT_EQ(heal.size(), 1u);
  EXPECT_NE(dynamic_cast<logic::repair_t*>(heal[0].get()), nullptr);

  // A condition with durations: 3 to 5 turns, a boss 2 to 3, in both slots.
  const info::conditioninf_t* condition = info::find_conditioninf(0x24000001);
  ASSERT_NE(condition, nullptr);
  for (int slot = 0; slot < 2; ++slot) {
    for (int side = 0; side < 3; ++side) {
      const std::int16_t low = side == 2 ? 2 : 3;
      const std::int16_t high = side == 2 ? 3 : 5;
      EXPECT_EQ(condition->durations[slot][side][0], low) << slot << " " << side;
      EXPECT_EQ(condition->durations[slot][side][1], high) << slot << " " << side;
    }
  }

  // The experience table: 100 levels, level 5 at 1000.
  EXPECT_EQ(velkor::fld_table<info::levelinf_t>().records().size(), 100u);
  EXPECT_EQ(info::experience_for_level(2), 100);
  EXPECT_EQ(info::experience_for_level(99), 485100);
  EXPECT_EQ(info::experience_for_level(100), INT32_MAX);
  info::level_record_t level;
  info::level_result_t result;
  level.set_experience(result, 1000, info::kUnitLevelCap);
  EXPECT_EQ(level.level, 5);

}

template <class Action>
bool Is(const logic::action_t* action) {
  return dynamic_cast<const Action*>(action) != nullptr;
}

// The sample's movement, theft, item and drain skills: each finds its effect records and the
// factory builds the action every record names, in record order (a strike also carries the
// attacker's conditions); the configurations those actions read come back as set.
TEST_F(SampleUnitsTest, TheSampleEffectSkillsBuildTheirActions) {

  using check_t = bool (*)(const logic::action_t*);
  struct case_t {
    std::int32_t skill_id;
    std::vector<std::int32_t> kinds;
    std::vector<check_t> actions;
  };
  const case_t cases[] = {
      {0x10000201, {2, 21}, {Is<logic::attack_t>, Is<logic::knockback_t>, Is<logic::inflict_t>}},
      {0x10000202, {20}, {Is<logic::dash_t>}},
      {0x10000203, {49}, {Is<logic::swap_t>}},
      {0x10000204, {34}, {Is<logic::sacrifice_t>}},
      {0x10000205, {2, 42}, {Is<logic::attack_t>, Is<logic::absorb_t>, Is<logic::inflict_t>}},
      {0x10000104, {37, 38}, {Is<logic::steal_t>, Is<logic::req_step_t>}},
      {0x10000105, {62, 38}, {Is<logic::take_t>, Is<logic::req_step_t>}},
      {0x10000106, {32}, {Is<logic::drop_items_t>}},
      {0x10000107, {69}, {Is<logic::message_t>}},
      {0x06000021, {36}, {Is<logic::appraise_t>}},
      {0x06000022, {78}, {Is<logic::sweets_t>}},
      {0x06000023, {14}, {Is<logic::refine_t>}},
      {0x06000024, {18}, {Is<logic::cremation_t>}},
      {0x06000031, {2}, {Is<logic::attack_t>}},
      {0x06000041, {11}, {Is<logic::capture_t>}},
  };
  for (const case_t& sample : cases) {
    SCOPED_TRACE(sample.skill_id);
    ASSERT_NE(info::find_skillinf(sample.skill_id), nullptr);
    std::vector<std::int32_t> kinds;
    for (const info::skillinf_t& record : info::equal_range_skillinf(sample.skill_id | 0x800000))
      kinds.push_back(record.effect_kind);
    EXPECT_EQ(kinds, sample.kinds);
    const auto actions = ActionsOf(sample.skill_id);
    ASSERT_EQ(actions.size(), sample.actions.size());
    for (std::size_t i = 0; i < actions.size(); ++i) EXPECT_TRUE(sample.actions[i](actions[i].get())) << i;
  }

  // The parameters the actions act on: a two-cell push, a shown three-step dash, a drain of half
  // the damage dealt, a theft of 100 money, a +1 to the worn weapon, a scroll burn around the user.
  EXPECT_EQ(info::equal_range_skillinf(0x10800201)[1].params[1], 2);
  EXPECT_EQ(info::equal_range_skillinf(0x10800202)[0].params[0], 3);
  EXPECT_EQ(info::equal_range_skillinf(0x10800205)[1].factors[0], 0.5f);
  EXPECT_EQ(info::equal_range_skillinf(0x10800105)[0].params[1], 100);
  EXPECT_EQ(info::equal_range_skillinf(0x06800023)[0].params[1], 7) << "the weapon kind";
  EXPECT_EQ(info::equal_range_skillinf(0x06800024)[0].factors[0], 0.5f);
  // The thrown item: a throw head whose speed counts, over three cells ahead.
  const info::skillinf_t* thrown = info::find_skillinf(0x06000031);
  ASSERT_NE(thrown, nullptr);
  EXPECT_EQ(thrown->effect_kind, 1);
  EXPECT_EQ(thrown->attack_id, 0x22000002);
  EXPECT_EQ(thrown->params[0], 8);
  EXPECT_EQ(thrown->factors[0], 1.0f);
  EXPECT_EQ(info::equal_range_skillinf(0x06800041)[0].flags_85 & 0x10, 0x10) << "the capture is hit-checked";

  EXPECT_EQ(get_config_int(9, 0), 99999999) << "the money cap";
  EXPECT_EQ(get_config_int(10, 0), 99) << "the refine cap";
  EXPECT_EQ(get_config_real(65, 0.0), 0.05);
  EXPECT_EQ(get_config_real(66, 0.0), 0.05);
  EXPECT_EQ(get_config_real(67, 0.0), 0.1);
  EXPECT_EQ(get_config_real(68, 0.0), 0.02);
  EXPECT_EQ(get_config_real(96, 0.0), 0.1) << "a random loot category when the target carries nothing";

}

// The sample's summon and delivery skills build their actions; the delivery's btParam lists
// name races of the unit table, and so does the floor table's summon record; the texts of the
// calls are there.
TEST_F(SampleUnitsTest, TheSampleSummonsFindTheirRacesAndTexts) {

  const auto summon = ActionsOf(0x10000501);
  ASSERT_EQ(summon.size(), 1u);
  EXPECT_NE(dynamic_cast<logic::summon_t*>(summon[0].get()), nullptr);
  const auto delivery = ActionsOf(0x10000502);
  ASSERT_EQ(delivery.size(), 1u);
  EXPECT_NE(dynamic_cast<logic::e_summon_t*>(delivery[0].get()), nullptr);
  const info::skillinf_t& record = info::equal_range_skillinf(0x10800502)[0];
  EXPECT_EQ(record.params[0], -2) << "the delivery lists in order";
  EXPECT_EQ(record.params[2], 3);
  EXPECT_EQ(record.factors[0], 0.5f);

  const packed_node_t& entry = velkor::battle::find_bt_param(0x10000502);
  for (unsigned element : {0u, 1u}) {
    const auto units = velkor::battle::param_deliverable_units(entry, element);
    EXPECT_FALSE(units.entries.empty()) << element;
  }
  EXPECT_EQ(velkor::battle::param_weighted_ids(entry, 0, true).entries.size(), 3u);

  const info::floorinf_t* races = info::find_floorinf(static_cast<std::int32_t>(0x80000000u));
  ASSERT_NE(races, nullptr);
  for (std::size_t column = 0; column < 2; ++column)
    EXPECT_NE(info::find_unitinf(velkor::truncate_to_int32(races->weights[column])), nullptr) << column;

  load_bt_text();
  for (std::int32_t id : {88, 89, 233, 236, 238, 243})
    EXPECT_FALSE(get_bt_text(2, id).empty()) << id;
  reset_bt_text();
}

}  // namespace
