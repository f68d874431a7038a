/*
 * Prepares a battle in which summons give repeatable results. SetUp writes the record tables and
 * texts first, then starts the battle, loads the floor, places the player and seeds the random
 * streams, since the later steps look up what the earlier ones wrote. A test may then add a
 * delivery list with Params or an enemy with Enemy, and lets its action write into act_, from
 * which Suborders and Lines read the outcome. TearDown undoes the shared state before handing over
 * to the base fixture.
 */
#pragma once
// The summons' harness: a battle on an open floor with the player, companion and enemy races,
// the texts the summons write, a btParam table of delivery lists, and the process-wide lists
// and settings they change put back after each test.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/orders/actors/called_units.h"
#include "battle/act/orders.h"
#include "battle_records/bt_param.h"
#include "battle_records/bt_text.h"
#include "battle/core/system.h"
#include "battle_records/floor_records.h"
#include "battle_records/game_mode_state.h"
#include "battle/logic/summons/new_units.h"
#include "battle/logic/summons/unit_calling.h"
#include "battle/unit/controllers.h"
#include "battle/unit/enemy.h"
#include "battle/unit/valet.h"
#include "data/sections/dungeon_values.h"
#include "tests/battle/logic/npc_units.h"
#include "tests/battle/logic/rules_fixture.h"
#include "vlib/text/basic_string.h"
#include "vlib/tree/packed_writer.h"

namespace summon_test {

constexpr std::int32_t kPlayer = 0x21000001;
constexpr std::int32_t kImp = 0x21000010;  // byte 73 bit 2: a stored level, protected on the floor
constexpr std::int32_t kBat = 0x21000011;
constexpr std::int32_t kHawk = 0x21000012;
constexpr std::int32_t kFoe = 0x21000060;
constexpr std::int32_t kGhoul = 0x21000061;
constexpr std::int32_t kWisp = 0x21000062;
constexpr std::int32_t kCalled = 0x21000080;  // exact as a float: the summon record holds it
constexpr std::int32_t kFloorKey = 0x3e9;
constexpr std::int32_t kSkill = 0x10000501;
constexpr std::int32_t kEffect = 0x10800501;

// flag_73 fills byte 73 of the record. SetUp passes 0x04, which is bit 2, for Imp alone, so the
// other races are unprotected.
inline velkor::info::unitinf_t Character(std::int32_t id, std::uint8_t flag_73 = 0) {
  auto record = battle_test::UnitInfo(id, 1, 30.0f, 0, flag_73);
  record.kind = 1;
  return record;
}

// {"<skill>": {"deliverable": [ {"1": first}, {"1": second}, ... ]}}: one race per element.
inline std::vector<std::uint8_t> DeliveryTree(std::int32_t skill, const std::vector<std::int32_t>& elements) {
  // The skill id becomes a decimal key: kSkill, 0x10000501, is written as "268436737". An empty
  // element list still yields the "deliverable" key, with an empty array.
  velkor::tree_object_writer_t root;
  root.put_string(std::to_string(skill).c_str());
  {
    // The nested writers live in their own block so that they are gone before root is finished.
    auto entry = velkor::tree_object_writer_t::open_nested(root);
    entry.put_string("deliverable");
    auto list = velkor::tree_array_writer_t::open_nested(entry);
    for (std::int32_t race : elements) {
      auto weights = velkor::tree_object_writer_t::open_nested(list);
      weights.put_string("1");
      weights.write_uint(static_cast<std::uint32_t>(race));
    }
  }
  return root.finish();
}

class SummonTest : public rules_test::RulesTest {
 protected:
  void SetUp() override {
    rules_test::RulesTest::SetUp();
    WriteLevelTable();
    Write<velkor::info::unitinf_t>(
        "btUnit", {Character(kPlayer), Character(kImp, 0x04), Character(kBat), Character(kHawk),
                   Character(kFoe), Character(kGhoul), Character(kWisp), Character(kCalled)});
    auto summon = game_tables::Zeroed<velkor::info::floorinf_t>();
    summon.id = static_cast<std::int32_t>(0x80000000u);
    // In this record the first weight holds a race id, stored as a float. 0x21000080 spans bits 29
    // to 7, which is 23 bits and fits a float's 24; 0x21000081 would round to the same number, so
    // another id here must be checked for this.
    summon.weights[0] = static_cast<float>(kCalled);
    auto floor = game_tables::Zeroed<velkor::info::floorinf_t>();
    floor.id = kFloorKey;
    floor.level = 7;
    floor.weights[0] = 1.0f;
    Write<velkor::info::floorinf_t>("btFloor", {summon, floor});
    auto mark = rules_test::Condition(kMark);
    for (auto& side : mark.durations[0]) side[0] = side[1] = 3;
    Write<velkor::info::conditioninf_t>("btCondition", {mark});
    Write<velkor::info::passiveinf_t>("btPassive", {game_tables::Passive(kMark, 99)});
    load_bt_text();
    // Each message has its own wording, so the finished text shows which id was used. Id 238 with
    // Bat and Hawk becomes "Bat brought [80ffff]Hawk[].", where <col> gives the plain name and
    // <unit> the coloured one.
    for (const auto& [id, text] : std::map<std::int32_t, const char*>{{88, "<unit> joined."},
                                                                      {89, "Units were called."},
                                                                      {233, "<unit> left."},
                                                                      {236, "<unit> cannot come here."},
                                                                      {238, "<col> brought <unit>."},
                                                                      {243, "<col>: <unit> came back."}})
      get_bt_text_group(2)[id] = velkor::make_basic_string(text);
    for (const auto& [id, name] : std::map<std::int32_t, const char*>{{kImp, "Imp"},
                                                                      {kBat, "Bat"},
                                                                      {kHawk, "Hawk"},
                                                                      {kFoe, "Foe"},
                                                                      {kGhoul, "Ghoul"},
                                                                      {kWisp, "Wisp"}})
      get_bt_text_group(1)[id] = velkor::make_basic_string(name);
    // The list outlives the test. Its size is noted before the battle starts and TearDown cuts it
    // back to that, which works as long as new entries are added at the end.
    aware_before_ = velkor::battle::unit::npc_unit_t::aware_npcs().size();
    velkor::battle::logic::new_units().clear();
    system_ = &StartBattle();
    LoadFloor(Floor());
    ASSERT_TRUE(system_->set_player(kPlayer, {4, 4}, 0, true).ok);
    if (!system_->floor_state) system_->floor_state = std::make_unique<velkor::battle::floor_state_t>();
    system_->floor_state->floor_level = 7;
    // The lookup needs the btFloor table written above; the level set beside it matches that
    // record's 7.
    system_->floor_state->floor = velkor::info::find_floorinf(kFloorKey);
    // Seeded last, so that draws made while the battle is being set up cannot shift where a test's
    // streams start.
    SeedStreams(0x2468ace1u);
  }
  void TearDown() override {
    velkor::battle::logic::new_units().clear();
    velkor::battle::logic::update_sight_for_unit() = nullptr;
    // Drops the table a test may have set through Params, so the next test starts without a
    // delivery list.
    velkor::battle::reset_bt_param(nullptr);
    velkor::battle::game_mode_state() = {};
    velkor::battle::unit::npc_unit_t::aware_npcs().resize(aware_before_);
    if (velkor::battle::current_system() != nullptr) velkor::battle::current_system()->units.clear();
    reset_bt_text();
    rules_test::RulesTest::TearDown();
  }
  // A 10 x 9 open floor.
  virtual std::vector<std::string> Floor() const { return std::vector<std::string>(9, std::string(10, '1')); }
  // Replaces the whole btParam table with one holding the list of kSkill alone; a use of another
  // skill finds no entry in it.
  void Params(const std::vector<std::int32_t>& elements) {
    velkor::battle::reset_bt_param(
        std::make_unique<velkor::battle::bt_param_t>(DeliveryTree(kSkill, elements)));
  }
  // An enemy whose AI generators start from fixed states.
  std::shared_ptr<velkor::battle::unit::enemy_unit_t> Enemy(velkor::battle::grid_point_t cell,
                                                            std::int32_t race = kFoe) {
    auto enemy = rules_test::AddEnemy(*system_, race, cell);
    enemy->type = 0x100;
    velkor::battle::logic::ai_t& ai = *enemy->get_ai();
    // The cell is mixed into the state so that enemies on different cells draw differently: x = 2,
    // z = 3 adds 35. Sums stay distinct while z is from 0 to 15, which the 9 rows of the default
    // floor keep to. The search state is the same for each enemy.
    ai.skill_rng.set_state(0x0123456789abcdefull + static_cast<std::uint64_t>(cell.x * 16 + cell.z));
    ai.search_rng.set_state(0x0fedcba987654321ull);
    return enemy;
  }
  // The suborders of a kind, in order.
  template <class Suborder>
  std::vector<const Suborder*> Suborders() const {
    // The pointers belong to act_ and are no longer valid once it is cleared. The cast also
    // accepts types derived from Suborder.
    std::vector<const Suborder*> found;
    for (const auto& suborder : act_.log_suborders)
      if (const auto* typed = dynamic_cast<const Suborder*>(suborder.get())) found.push_back(typed);
    return found;
  }
  // Gathers just the lines held as show_log_t<4>; lines of another timing type fail the cast and
  // are passed over.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (const auto& suborder : act_.log_suborders)
      if (suborder->kind().rfind("show_log", 0) == 0)
        if (const auto* line = dynamic_cast<const velkor::battle::act::show_log_t<4>*>(suborder.get()))
          lines.push_back(*line->text);
    return lines;
  }

  static constexpr std::int32_t kMark = 0x24000040;
  // Points at the battle started in SetUp and does not own it.
  velkor::battle::system_t* system_ = nullptr;
  velkor::battle::act::action_t act_;
  std::size_t aware_before_ = 0;
};

}  // namespace summon_test
