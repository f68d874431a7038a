/*
 * Sets up a small battle in which an NPC chooses skills, and notes what it would execute without
 * running the rules. A test calls Tables first, which writes the records and starts the battle,
 * then Npc for a unit with known generator states. Use runs the whole choice, ending in the
 * executor that SetUp puts in place: it appends to `executed` and answers from `results`.
 * Candidates stops once the list is built and leaves details in the last_ fields, which the next
 * call overwrites. The executor is global, so TearDown must put the old one back.
 */
#pragma once
// An NPC's skill choice on the rules harness: skills, masteries and passives written by the test,
// an NPC with fixed generator states, and a recording executor in place of the rules engine's.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "battle/logic/targets/range_placement.h"
#include "battle/logic/context/use_context.h"
#include "battle/logic/movement/warpable.h"
#include "battle/npc/npc_skill_use.h"
#include "battle/npc/skill_candidates.h"
#include "battle/npc/skill_pick_loop.h"
#include "battle_records/range_table.h"
#include "battle/unit/controllers.h"
#include "tests/battle/logic/rules_fixture.h"
#include "tests/battle_records/range_writer.h"

namespace skill_choice_test {

namespace logic = velkor::battle::logic;
namespace npc = velkor::battle::npc;
using velkor::info::masterinf_t;
using velkor::info::passiveinf_t;
using velkor::info::skillinf_t;

constexpr std::int32_t kRace = 0x21000100;
// Passives are filed under this id and not under kRace, so a unit has them after AddPassivesOf and
// not by its race.
constexpr std::int32_t kPassiveOwner = 0x21000a00;
constexpr std::int32_t kFront = 0x22000300;  // range: the cell in front
// The lowest 32-bit value. In a set's params and a replacement's p3 it stands for no skill.
constexpr std::int32_t kAbsent = static_cast<std::int32_t>(0x80000000u);

// Byte 84 flags.
constexpr std::uint8_t kAiFirst = 0x10;
constexpr std::uint8_t kAiUsable = 0x20;
constexpr std::uint8_t kStandard = 0x80;

inline skillinf_t Skill(std::int32_t id, std::uint8_t flags_84, std::int32_t kind = 0,
                        std::int32_t range = kFront) {
  auto record = game_tables::Zeroed<skillinf_t>();
  record.id = id;
  record.flags_84 = flags_84;
  record.effect_kind = kind;
  record.attack_id = range;
  record.area_id = static_cast<std::int32_t>(0x220000f1);
  // NaN means no factor is given, so a set's skill keeps the set's rate; a zeroed factor would
  // scale it to 0.
  for (float& factor : record.factors) factor = std::numeric_limits<float>::quiet_NaN();
  return record;
}
inline skillinf_t& SetByte(skillinf_t& record, std::size_t offset, std::uint8_t bits) {
  // Adds bits and clears none, so flags set earlier in the same byte stay. The offset counts bytes
  // from the record's start and must lie inside it.
  reinterpret_cast<std::uint8_t*>(&record)[offset] |= bits;
  return record;
}

// A passive record with p1 to p4 and r1, r2 as the rules name them.
inline passiveinf_t PassiveRecord(std::int32_t kind, std::int32_t p1, std::int32_t p2 = kAbsent,
                                  std::int32_t p3 = kAbsent, std::int32_t p4 = kAbsent,
                                  float r1 = std::numeric_limits<float>::quiet_NaN(),
                                  float r2 = std::numeric_limits<float>::quiet_NaN()) {
  auto record = game_tables::Zeroed<passiveinf_t>();
  record.owner_id = kPassiveOwner;
  record.kind = kind;
  // p1 to p4 land at bytes 16, 20, 24 and 28, r1 at 32 and r2 at 36. Copying by offset ties this
  // helper to the record's layout.
  auto* bytes = reinterpret_cast<std::uint8_t*>(&record);
  const std::int32_t values[4] = {p1, p2, p3, p4};
  std::memcpy(bytes + 16, values, sizeof values);
  std::memcpy(bytes + 32, &r1, 4);
  std::memcpy(bytes + 36, &r2, 4);
  return record;
}

// One recorded call of the execution.
struct executed_t {
  std::int32_t skill = 0;
  std::int32_t dir = -1;
  std::uint8_t turned = 0;
  std::int32_t forced = 0;
  std::int32_t mode_two = 0;
  std::uint8_t use_flags = 0;
  bool pre_use_flags = false;
  bool fixed_targets = false;
  std::shared_ptr<velkor::battle::unit::unit_t> main_target;
  bool warping = false;
  std::int32_t filter_116 = 0;
  std::int32_t filter_130 = 0;
};

class SkillChoiceTest : public rules_test::RulesTest {
 protected:
  void SetUp() override {
    rules_test::RulesTest::SetUp();
    saved_executor_ = npc::npc_skill_executor();
    // The function captures this fixture, so it must not outlive the test; TearDown replaces it
    // before the object goes away.
    npc::npc_skill_executor() = [this](npc::skill_execution_t& call) {
      executed_t record;
      record.skill = call.context.skill != nullptr ? call.context.skill->id : 0;
      record.dir = call.unit.dir;
      record.turned = call.turned;
      record.forced = call.forced;
      record.mode_two = call.mode_two;
      record.use_flags = call.use_flags;
      record.pre_use_flags = call.pre_use_flags != nullptr;
      record.fixed_targets = call.fixed_targets != nullptr;
      record.main_target = call.context.partner.lock();
      record.warping = call.warping != nullptr;
      record.filter_116 = call.filter_116;
      record.filter_130 = call.filter_130;
      executed.push_back(record);
      if (after_execution) after_execution(call);
      // The record is already appended, so the first call reads index 0. With results {0, 2} the
      // answers run 0, 2, 2 and so on. A test that clears `executed` also starts the answers again
      // from the first.
      return results.empty() ? 1 : results[std::min(executed.size(), results.size()) - 1];
    };
  }
  void TearDown() override {
    npc::npc_skill_executor() = saved_executor_;
    // The range table is installed outside the fixture object and would otherwise carry over into
    // the next test.
    logic::drop_range_table();
    rules_test::RulesTest::TearDown();
  }

  // The tables, then the battle on the 6 x 4 floor with a companion in its corner and the
  // one-cell range installed.
  void Tables(const std::vector<skillinf_t>& skills, const std::vector<masterinf_t::entry_t>& mastery,
              const std::vector<passiveinf_t>& passives = {}) {
    auto master = game_tables::Zeroed<masterinf_t>();
    master.id = kRace;
    // A master record takes ten entries here; further ones are left out without an error.
    for (std::size_t i = 0; i < mastery.size() && i < 10; ++i) master.entries[i] = mastery[i];
    Write<masterinf_t>("btMaster", {master});
    std::vector<passiveinf_t> table = passives;
    passiveinf_t unused = PassiveRecord(1, 0);  // the table is never empty
    unused.owner_id = 1;
    table.push_back(unused);
    Write<passiveinf_t>("btPassive", table);
    Write<skillinf_t>("btSkill", skills);
    Start();
    // A companion in the room, so that an enemy's skills have someone within its scope.
    Companion({4, 3}, 0);
    battle_test::RangeWriter().entry(kFront, 1, 0, {{0, -1}, {1, -1}}).install();
  }
  // An NPC with the owner's passives and its generators at fixed states.
  std::shared_ptr<battle_test::TestUnit> Npc(velkor::battle::grid_point_t cell, std::int32_t type,
                                             bool with_passives = false,
                                             std::uint64_t seed = 0x1234567887654321ull) {
    auto unit = Place(cell, type);
    unit->dir = 0;
    if (with_passives) unit->AddPassivesOf(kPassiveOwner);
    logic::ai_t& ai = *unit->get_ai();
    // The skill generator gets the seed unchanged, so the seed's high word picks the order mode.
    // The other two get it mixed with constants, so the three do not run in step.
    ai.skill_rng.set_state(seed);
    ai.search_rng.set_state(seed ^ 0x5555aaaa5555aaaaull);
    ai.spare_rng.set_state(seed ^ 0x0f0f0f0f0f0f0f0full);
    return unit;
  }
  std::int32_t Use(velkor::battle::unit::unit_t& unit, std::int32_t mode = 0, std::int32_t direction = -1,
                   bool blind = false, std::uint32_t min_candidates = 3) {
    velkor::battle::act::orders_t orders;
    std::shared_ptr<velkor::battle::act::action_t> action;
    // Left empty: the unit holds no reserved place that the choice would have to give up.
    npc::relocation_slot_t relocation;
    auto player = velkor::battle::current_system()->get_player();
    return npc::use_npc_skill(orders, action, unit, player.get(), mode, warp, blind, relocation, direction,
                              min_candidates);
  }
  // Stages 1 and 2 alone: the candidates' ids in their final order; `go_on` false when the call
  // ends there.
  std::vector<std::int32_t> Candidates(velkor::battle::unit::unit_t& unit, bool* go_on = nullptr,
                                       std::int32_t mode = 0, std::uint32_t min_candidates = 3,
                                       std::int32_t direction = -1, bool blind = false) {
    velkor::battle::act::orders_t orders;
    std::shared_ptr<velkor::battle::act::action_t> action;
    npc::relocation_slot_t relocation;
    auto player = velkor::battle::current_system()->get_player();
    npc::skill_choice_t choice(orders, action, unit, player.get(), mode, warp, blind, relocation, direction,
                               min_candidates);
    const bool built = npc::build_skill_candidates(choice);
    if (go_on != nullptr) *go_on = built;
    last_rates.clear();
    std::vector<std::int32_t> ids;
    for (const auto& candidate : choice.candidates) {
      ids.push_back(npc::candidate_id(candidate));
      // -1 marks a candidate without a mastery entry, apart from a real rate of 0.
      last_rates.push_back(candidate.entry != nullptr ? candidate.entry->rate : -1.0f);
    }
    // Copied out because `choice` ends with this call.
    last_forced = choice.forced;
    last_dirs = choice.dirs;
    return ids;
  }

  logic::warpable_t warp;
  std::vector<executed_t> executed;
  // The answers of the executions in turn; the last repeats; empty: always 1.
  std::vector<std::int32_t> results;
  std::function<void(npc::skill_execution_t&)> after_execution;
  std::vector<float> last_rates;
  std::int32_t last_forced = 0;
  std::vector<std::int32_t> last_dirs;

 private:
  npc::skill_executor_t saved_executor_;
};

}  // namespace skill_choice_test
