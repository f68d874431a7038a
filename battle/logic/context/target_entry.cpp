/*
 * Builds and maintains the snapshot a use keeps of each unit, and offers the helpers that read
 * passives, traps and act records around it. The constructor copies status, parameters and maximum
 * HP once; afterwards only set_hp refreshes the HP ceiling, so later changes to the unit do not
 * show in the other copies. The last part writes the player's defeat into the shared latest
 * result, where the first recorded outcome stands.
 */
#include "battle/logic/context/target_entry.h"

#include <utility>

#include "battle/act/action.h"
#include "battle/core/system.h"
#include "battle/unit/player.h"
#include "data/sections/game_sections.h"
#include "data/sections/game_variables.h"
#include "data/sections/latest_result.h"
#include "vlib/records/info_lookups.h"

namespace velkor::battle::logic {

std::int32_t side_index(std::uint8_t byte_b) {
  // Bit 0x02 is tested first so that it wins over the others: 0x03 gives 2, while 0x01 gives 1.
  if ((byte_b & 0x02) != 0) return 2;
  return byte_b != 0 ? 1 : 0;
}

parameter_source_t& parameter_source() {
  static parameter_source_t source;
  return source;
}

target_entry_t::target_entry_t(std::shared_ptr<unit::unit_t> unit_in) : unit(std::move(unit_in)) {
  unit_pointer = unit.get();
  // An entry may be made without a unit; it then keeps its default values, and the methods here
  // test for that.
  if (!unit) return;
  hp_snapshot = unit->get_max_hp();
  const std::uint8_t byte_b = side_byte_b(*unit);
  special = byte_b != 0 ? 1 : 0;
  kind = side_index(byte_b);
  status = unit->get_status();
  if (parameter_source()) {
    unit_parameters_t parameters = parameter_source()(*unit, status);
    base_parameters = std::move(parameters.base);
    computed_parameters = std::move(parameters.computed);
  }
  in_danger = unit->is_in_danger() ? 1 : 0;
  inactive = unit->inactive || unit->ai_inactive() ? 1 : 0;
}

bool target_entry_t::is_down() const { return unit && unit->get_raw_hp() < 1.0; }

double target_entry_t::capped_hp() const { return unit ? unit->cap_by_hp(hp_snapshot) : 0.0; }

void target_entry_t::set_hp(double value) {
  // The ceiling is read again only when the unit reports true; otherwise the one taken at the
  // start of the use stays in force.
  if (unit && unit->set_hp(value, false, hp_snapshot)) hp_snapshot = unit->get_max_hp();
}

bool target_entry_t::stands_on_kind5_trap() {
  if (!unit) return false;
  const grid_rect_t area = unit->area;
  // The answer is keyed by the cell alone. A trap that appears or vanishes under a unit standing
  // still goes unnoticed until trap_valid is cleared.
  if (trap_valid == 0 || trap_column != area.x0 || trap_row != area.z0) {
    trap_column = area.x0;
    trap_row = area.z0;
    trap_answer = logic::stands_on_kind5_trap(unit->owner, area) ? 1 : 0;
    trap_valid = 1;
  }
  return trap_answer != 0;
}

bool stands_on_kind5_trap(system_t* world, const grid_rect_t& area) {
  // The upper bounds are exclusive: x0 3 with x1 4 is one column, and x1 5 already makes the area
  // too wide.
  if (world == nullptr || area.x1 - area.x0 > 1 || area.z1 - area.z0 > 1) return false;
  const stratum::grid_no cell = to_grid_no({area.x0, area.z0});
  if (cell == stratum::outside_grid) return false;
  return world->lowers.any_at(cell, [](const unit::lower_t& object) {
    return dynamic_cast<const unit::ltrap_t*>(&object) != nullptr && object.info != nullptr && object.info->kind == 5;
  });
}

double passive_value_sum(const unit::unit_t& unit, std::int32_t kind) {
  double sum = 0.0;
  unit.each_passive(kind, [&](const info::passiveinf_t& record) {
    if (record.required_id != 0) {
      const bool present = unit.has_condition(record.required_id);
      // Flag 0x04 turns the test round: without it the passive counts while the condition is
      // present, with it while the condition is absent.
      if ((record.flags & 0x04) != 0 ? present : !present) return false;
    }
    sum += static_cast<double>(record.addend);
    // Returning false lets the walk go on to the next passive, here as well as after a skipped
    // one.
    return false;
  });
  return sum;
}

std::vector<std::int32_t> serial_pair(const unit::unit_t& first, const unit::unit_t& second) {
  return {first.serial, second.serial};
}

act::subject_t& target_record_for(act::action_t& action, const unit::unit_t& unit) {
  for (act::subject_t& subject : action.subjects)
    if (subject.serial == unit.serial) return subject;
  act::subject_t& made = action.subjects.emplace_back();
  act::take_snapshot(made, unit);
  return made;
}

void set_companion_active(const unit::unit_t& companion, bool active) {
  const std::int32_t race = companion.base_info != nullptr ? companion.base_info->id : 0;
  // The set is keyed by race and not by unit, so companions of one race share an entry, and
  // switching one off erases it for all of them.
  std::set<std::int32_t>& races = data::active_valets_section().modify();
  if (active) {
    races.insert(race);
  } else {
    races.erase(race);
  }
}

namespace {

constexpr std::int32_t kPlayerRaces[] = {10, 20, 30};

// Packs both side bytes into the result's layout, where the bits of b change places: b 0x02
// becomes 0x10 and b 0x04 becomes 0x08, so a 0x01 with b 0x02 gives 0x11.
std::uint32_t killer_bits(std::uint8_t a, std::uint8_t b) {
  std::uint32_t bits = 0;
  bits |= a & 0x03u;
  if ((b & 0x01) != 0) bits |= 0x04;
  if ((b & 0x04) != 0) bits |= 0x08;
  if ((b & 0x02) != 0) bits |= 0x10;
  return bits;
}

}  // namespace

void record_player_defeat(system_t& world, const unit::unit_t* killer, const info::unitinf_t* killer_record,
                          std::int32_t cause) {
  if (auto player = world.get_player()) player->update_actor();
  data::latest_result_t& result = data::latest_result();
  // Only -1 means still undecided. A later call still updates the player's actor above but leaves
  // the recorded result alone.
  if (result.result != -1) return;
  result.result = 3;
  result.extra = false;
  // Notes whether a boss with at least 1 HP was still on the floor at the moment of defeat.
  for (const auto& [serial, unit] : world.units)
    if (unit && (side_byte_b(*unit) & 0x02) != 0 && unit->get_raw_hp() >= 1.0) result.extra = true;
  // The second byte would tell a running display counter of the battle; none runs before the
  // display flags exist.
  std::uint32_t bits = 0;
  std::int32_t race = 0;
  if (killer != nullptr) {
    if ((side_byte_a(*killer) & 0x01) != 0) bits |= 0x40;
    bits |= killer_bits(side_byte_a(*killer), side_byte_b(*killer));
    race = killer->base_info != nullptr ? killer->base_info->id : 0;
  } else if (killer_record != nullptr) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(killer_record);
    // The record's own flag bytes stand for the unit's side bytes.
    bits |= killer_bits(bytes[70], bytes[71]);
    race = killer_record->id;
    if (race == data::get_signed(0)) bits |= 0x40;
  } else {
    bits |= 0x40;
  }
  // Player races are not reported as killers: the race is replaced by 0 and bit 0x40 is set
  // instead.
  for (std::int32_t player_race : kPlayerRaces) {
    if (race == player_race) {
      race = 0;
      bits |= 0x40;
    }
  }
  std::uint32_t second = 0;
  // Runs last so that the cause has the final word on 0x40. A killer worth 0x51 becomes 0x31 under
  // cause 1, which adds 0x20 and takes 0x40 away.
  switch (cause) {
    case 1:
      bits = (bits | 0x20) & ~0x40u;
      break;
    case 3:
      bits |= 0x40;
      break;
    case 4:
      bits = (bits | 0x80) & ~0x40u;
      break;
    case 5:
      second |= 0x01;
      bits &= ~0x40u;
      break;
    default:
      break;
  }
  result.value = race;
  // The shift binds tighter than the |, so second fills the next byte: cause 5 adds 0x100.
  result.flags = bits | second << 8;
}

}  // namespace velkor::battle::logic
