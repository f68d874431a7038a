#pragma once
// The rules harness: a battle on a small drawn floor, units placed by the test with their side
// flags, effect records written by the test and the rule streams seeded.
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "battle/core/system.h"
#include "battle/logic/actions/action.h"
#include "battle/logic/context/floor_settings.h"
#include "battle/logic/context/kept_settings.h"
#include "battle/logic/actions/rule_hooks.h"
#include "battle/logic/context/target_entry.h"
#include "battle/logic/context/use_context.h"
#include "battle/unit/object.h"
#include "battle/unit/player.h"
#include "data/sections/dungeon_values.h"
#include "tests/battle/battle_system_fixture.h"
#include "tests/battle/test_unit.h"

namespace rules_test {

// An effect record of a kind with its target mask and flag bytes 84 and 85.
inline velkor::info::skillinf_t Effect(std::int32_t id, std::int32_t kind, std::uint8_t mask = 0,
                                       std::uint8_t flags_84 = 0, std::uint8_t flags_85 = 0) {
  auto record = game_tables::Zeroed<velkor::info::skillinf_t>();
  record.id = id;
  record.effect_kind = kind;
  record.target_mask = mask;
  record.flags_84 = flags_84;
  record.flags_85 = flags_85;
  return record;
}

inline velkor::info::conditioninf_t Condition(std::int32_t id, std::uint8_t flags_50 = 0,
                                              std::uint8_t flags_51 = 0) {
  auto record = game_tables::Zeroed<velkor::info::conditioninf_t>();
  record.id = id;
  record.flags_50 = flags_50;
  record.flags_51 = flags_51;
  return record;
}

// A stop object's attack: a fixed 6 that ignores defence.
inline velkor::info::skillinf_t StopAttack(std::int32_t id) {
  auto record = Effect(id, 2);
  auto* bytes = reinterpret_cast<std::uint8_t*>(&record);
  bytes[32] = 0x10 | 0x80;
  const float addend = 6.0f;
  std::memcpy(bytes + 56, &addend, 4);
  return record;
}

// Puts back the rule hooks a test replaces.
struct RuleHooksGuard {
  velkor::battle::logic::rule_hooks_t saved = velkor::battle::logic::rule_hooks();
  ~RuleHooksGuard() { velkor::battle::logic::rule_hooks() = saved; }
};

// Starts with empty floor settings and kept settings, and puts both back.
struct SettlementSettingsGuard {
  SettlementSettingsGuard() {
    velkor::battle::logic::floor_settings() = {};
    velkor::battle::logic::kept_settings() = {};
  }
  ~SettlementSettingsGuard() {
    velkor::battle::logic::floor_settings() = saved;
    velkor::battle::logic::kept_settings() = {};
  }
  velkor::battle::logic::floor_settings_t saved = velkor::battle::logic::floor_settings();
};

class RulesTest : public battle_test::BattleSystemTest {
 protected:
  void SetUp() override {
    battle_test::BattleSystemTest::SetUp();
    saved_serial_ = velkor::battle::logic::action_serial_counter();
  }
  void TearDown() override {
    velkor::battle::logic::action_serial_counter() = saved_serial_;
    battle_test::BattleSystemTest::TearDown();
  }

  // A battle on a 6 x 4 open floor.
  velkor::battle::system_t& Start() {
    velkor::battle::system_t& system = StartBattle();
    LoadFloor({"111111", "111111", "111111", "111111"});
    return system;
  }
  // A unit at a cell; `type` holds the side bytes A (low) and B.
  std::shared_ptr<battle_test::TestUnit> Place(velkor::battle::grid_point_t cell, std::int32_t type = 0,
                                               std::int32_t size = 1, std::int32_t id = 0x21000100) {
    velkor::battle::system_t& system = *velkor::battle::current_system();
    const velkor::info::unitinf_t& info = infos_.emplace_back(battle_test::UnitInfo(id, size));
    auto unit = battle_test::MakeUnit(&system, info, cell, *system.next_serial);
    unit->type = type;
    unit->size = size;
    unit->area = {cell.x, cell.z, cell.x + size, cell.z + size};
    system.units[unit->serial] = unit;
    return unit;
  }
  // A companion unit at a cell, entered in the companion map under the key {order, late}.
  std::shared_ptr<battle_test::TestUnit> Companion(velkor::battle::grid_point_t cell, std::uint32_t order,
                                                   bool late = false) {
    velkor::battle::system_t& system = *velkor::battle::current_system();
    auto unit = Place(cell, 0x0002);
    system.valet_order[{order, late}] = unit;
    system.valet_key_by_serial[unit->serial] = {order, late};
    return unit;
  }
  // The battle's player of a race record, at a cell with its HP.
  std::shared_ptr<velkor::battle::unit::player_unit_t> AddPlayer(std::int32_t race,
                                                                 velkor::battle::grid_point_t cell,
                                                                 double hp) {
    velkor::battle::system_t& system = *velkor::battle::current_system();
    velkor::battle::unit::object_args_t args;
    args.owner = &system;
    args.serial = velkor::battle::unit::take_serial(*system.next_serial);
    args.info = velkor::info::find_unitinf(race);
    args.type = 1;
    args.cell = cell;
    auto player = std::make_shared<velkor::battle::unit::player_unit_t>(args);
    player->store_hp(hp);
    system.units[player->serial] = player;
    system.player_cache.reset();
    return player;
  }
  // A trap of a record kind lying at a cell.
  void LayTrap(velkor::battle::grid_point_t cell, std::int32_t kind) {
    velkor::battle::system_t& system = *velkor::battle::current_system();
    auto& info = infos_.emplace_back(battle_test::UnitInfo(0x21000900 + kind));
    info.kind = kind;
    velkor::battle::unit::trap_args_t args;
    args.owner = &system;
    args.serial = velkor::battle::unit::take_serial(*system.next_serial);
    args.info = &info;
    args.cell = cell;
    system.lowers.add(std::make_shared<velkor::battle::unit::ltrap_t>(args));
  }
  // A stop object of a record id lying at a cell; the floor finds its stop cells anew.
  void LayStop(velkor::battle::grid_point_t cell, std::int32_t id) {
    velkor::battle::system_t& system = *velkor::battle::current_system();
    infos_.push_back(battle_test::UnitInfo(id));
    velkor::battle::unit::object_args_t args;
    args.owner = &system;
    args.serial = velkor::battle::unit::take_serial(*system.next_serial);
    args.info = &infos_.back();
    args.cell = cell;
    auto object = std::make_shared<velkor::battle::unit::lower_t>(args);
    object->point = cell;
    system.lowers.add(std::move(object));
    system.stop_cells.reset();
  }
  // Every rule stream from its own word: seed + the stream's number.
  static void SeedStreams(std::uint32_t seed) {
    auto& state = velkor::data::dungeon_state_for_write();
    for (int stream = 0; stream <= static_cast<int>(velkor::data::rule_stream_t::target_side_1); ++stream)
      velkor::data::rule_stream_word(state, static_cast<velkor::data::rule_stream_t>(stream)) =
          seed + static_cast<std::uint32_t>(stream);
  }
  static std::uint32_t StreamWord(velkor::data::rule_stream_t stream) {
    return velkor::data::rule_stream_word(velkor::data::dungeon_state(), stream);
  }

  std::deque<velkor::info::unitinf_t> infos_;
  std::int32_t saved_serial_ = 0;
};

// A rules test around one use of a skill: the skill, its use context, the act record, the
// touched items, and the user with its target entry.
class UseTest : public RulesTest {
 protected:
  explicit UseTest(std::int32_t skill_id) : skill_(Effect(skill_id, 1)) {}

  velkor::info::skillinf_t skill_;
  velkor::battle::logic::use_context_t context_{&skill_, 0, {}, 0};
  velkor::battle::act::action_t act_;
  velkor::battle::logic::touched_items_t touched_;
  std::shared_ptr<battle_test::TestUnit> user_;
  std::unique_ptr<velkor::battle::logic::target_entry_t> user_entry_;
};

// A use whose user stands at the corner of the started floor, with its record, entry and act.
class PlacedUseTest : public UseTest {
 protected:
  using UseTest::UseTest;
  void SetUp() override {
    RulesTest::SetUp();
    Start();
    user_ = Place({0, 0}, 0x0001);
    user_entry_ = std::make_unique<velkor::battle::logic::target_entry_t>(user_);
    use_.act = &act_;
    use_.user = user_entry_.get();
    use_.context = &context_;
  }

  velkor::battle::logic::use_t use_;
};

}  // namespace rules_test
