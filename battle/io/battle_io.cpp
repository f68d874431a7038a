/*
 * Reads the player, the companions and the floor out of the live system_t, and turns to stored
 * records where no player unit stands on the floor. install_battle_io() registers create() as the
 * maker, which yields null unless a system and its top node exist. Queries about the player start
 * at player(), which may be empty, and have an answer ready for that case. The status queries use
 * the live unit only for the race it has.
 */
#include "battle/io/battle_io.h"

#include <algorithm>
#include <utility>

#include "battle/act/order.h"
#include "battle_records/devil_skills.h"
#include "battle/core/system.h"
#include "battle_records/game_mode_state.h"
#include "battle/logic/targets/blocker_cells.h"
#include "battle/stratum/grid.h"
#include "battle/main/main.h"
#include "battle/unit/placement_changes.h"
#include "battle/unit/player.h"
#include "battle/unit/valet.h"
#include "data/camp/camp_status.h"
#include "data/io_factory.h"
#include "data/party/player_status_record.h"
#include "data/party/valet_records.h"
#include "data/sections/game_sections.h"
#include "data/sections/game_variables.h"
#include "data/sections/saving_switch.h"
#include "vlib/records/info_lookups.h"

namespace velkor::battle {
namespace {

constexpr std::uint32_t kSecondGauge = 14;
constexpr std::int32_t kCompanionMark = 0x02;
constexpr std::int32_t kCompanionKind = 1;

bool is_companion_on_floor(const unit::unit_t& unit) {
  // The mark alone is not enough: the unit must also be of the companion class.
  return (unit.type & kCompanionMark) != 0 && dynamic_cast<const unit::valet_unit_t*>(&unit) != nullptr;
}

}  // namespace

std::shared_ptr<io_t> io_t::create() {
  system_t* system = current_system();
  if (system == nullptr) return nullptr;
  std::shared_ptr<main_t> main = system->controller.lock();
  if (!main) return nullptr;
  auto io = std::make_shared<io_t>(system, main);
  // Raised only after both checks, so a refused creation leaves the serial as it was.
  ++act::event_serial();
  return io;
}

// The system is a plain pointer that the methods use without a null check, so it must be non-null
// and outlive this object; only the top node is held weakly.
io_t::io_t(system_t* system, std::weak_ptr<main_t> main) : system(system), main(std::move(main)) {}
io_t::~io_t() = default;

std::shared_ptr<unit::player_unit_t> io_t::player() const { return system->get_player(); }

bool io_t::is_input_free() { return !system->conditions.loss; }

bool io_t::player_has_condition_37() {
  const auto unit = player();
  return unit && unit->has_passive(37);
}

bool io_t::get_battle_global_flag() { return game_mode_state().floor_flag; }

bool io_t::is_menu_allowed() { return data::saving_switch() != 0 || !system->save_disabled; }

int32_t io_t::get_floor_number() {
  return system->floor_state ? static_cast<int32_t>(system->floor_state->floor_key) : 0;
}

core::has_3d_t* io_t::get_has_3d() { return system; }

void* io_t::get_battle_view() { return system->view.get(); }

std::pair<double, double> io_t::get_player_hp() {
  const auto unit = player();
  // Without a unit the current value is 0 and the stored hp, kept at 0 or above, stands in as the
  // maximum.
  if (!unit) return {0.0, std::max(data::player_status().hp, 0.0)};
  const double maximum = unit->get_max_hp();
  const double raw = unit->get_raw_hp();
  // A remainder below 1 shows as 0, so 0.6 reads as empty; 130 against a maximum of 100 shows as
  // 100.
  return {raw < 1.0 ? 0.0 : std::min(raw, maximum), maximum};
}

std::pair<int32_t, int32_t> io_t::get_player_gauge14() {
  const int32_t gauge = data::get_signed(kSecondGauge);
  const int32_t cap = data::player_status().mp;
  // With a player, a gauge of 50 and a cap of 30 give 30 and 50, the second value being the raw
  // gauge. Without one the same numbers give 0 and 30.
  if (player()) return {gauge < cap ? gauge : std::max(cap, 0), gauge};
  const int32_t clamped = std::max(gauge, 0);
  return {0, clamped < cap ? clamped : std::max(cap, 0)};
}

data::status_values_t io_t::get_player_base_status() {
  if (const auto unit = player()) return unit->compute_status();
  return get_base_status(get_player_race());
}

std::vector<int32_t> io_t::get_valet_units() {
  std::vector<int32_t> races;
  for (const auto& [serial, unit] : system->units) {
    // The unit map can hold empty pointers, so each entry is tested before use.
    if (unit && is_companion_on_floor(*unit)) races.push_back(unit->get_race());
  }
  return races;
}

int32_t io_t::count_valet_units() { return static_cast<int32_t>(get_valet_units().size()); }

std::vector<data::valet_entry_t> io_t::get_valets() {
  std::vector<data::valet_entry_t> entries;
  for (const auto& [race, record] : data::valets()) {
    data::valet_entry_t entry;
    entry.race = race;
    entry.stored_value = record.level.level;
    entry.race_again = race;
    // The same test as is_valet_present(), so the list and the single query agree.
    entry.on_floor = system->is_unit_alive(race, true);
    entries.push_back(entry);
  }
  return entries;
}

bool io_t::is_valet_present(int32_t race) { return system->is_unit_alive(race, true); }

io_t::skill_list_t io_t::get_player_skills() {
  const auto unit = player();
  if (!unit) return {};
  const auto list = unit->get_skill_list();
  return list ? list->skills : skill_list_t{};
}

io_t::skill_list_t io_t::get_player_devil_skills() {
  if (!player()) return {};
  return system->get_devil_skills().skills;
}

bool io_t::has_player_unit() { return player() != nullptr; }

bool io_t::can_call_valet(int32_t race) {
  // A call needs the player on the floor, a companion that is not already there, a unit record of
  // the companion kind, and a stored companion of that race.
  if (!has_player_unit() || system->is_unit_alive(race, true)) return false;
  const info::unitinf_t* record = info::find_unitinf(race);
  return record != nullptr && record->kind == kCompanionKind && data::has_valet(race);
}

std::shared_ptr<void> io_t::register_blocker_cells() {
  std::set<std::int32_t> cells;
  // The loop has no step of its own: erase() returns the next entry, and only a kept unit reaches
  // the increment at the end. The map change is noted before an empty entry goes.
  for (auto at = system->units.begin(); at != system->units.end();) {
    if (!at->second) {
      unit::note_unit_map_change();
      at = system->units.erase(at);
      continue;
    }
    const unit::unit_t& unit = *at->second;
    // The unit model keeps no separate standing-aside mark yet; the inactive query covers it.
    if (unit.ai_inactive()) {
      const grid_rect_t area = unit.get_area();
      // The upper bounds are exclusive: x0 of 4 and x1 of 6 cover columns 4 and 5. Negative cell
      // numbers are dropped, and the set merges cells shared by two units.
      for (std::int32_t z = area.z0; z < area.z1; ++z) {
        for (std::int32_t x = area.x0; x < area.x1; ++x) {
          const std::int32_t number = to_grid_no({x, z});
          if (number >= 0) cells.insert(number);
        }
      }
    }
    ++at;
  }
  return logic::blocker_cell_registry::instance().add(1, std::move(cells));
}

data::status_values_t io_t::get_base_status(int32_t race) {
  const auto unit = player();
  // The live unit answers only for its own race; another race gets the stored values even while
  // the player is on the floor.
  if (unit && unit->get_race() == race) return unit->compute_status();
  return data::stored_base_status(race);
}

data::status_values_t io_t::apply_status_bonus(int32_t race, const data::status_values_t& base) {
  const auto unit = player();
  if (unit && unit->get_race() == race) return unit->get_passive_status_bonus(base);
  return data::stored_status_bonus(race, base);
}

data::status_values_t io_t::apply_player_status_bonus(const data::status_values_t& base) {
  if (const auto unit = player()) return unit->get_passive_status_bonus(base);
  // With no player unit this call ends in the stored bonus for the player's race.
  return apply_status_bonus(get_player_race(), base);
}

bool io_t::player_has_condition_107() {
  const auto unit = player();
  return unit && unit->has_passive(107);
}

void install_battle_io() {
  data::install_battle_io_maker([]() -> std::shared_ptr<data::io_t> { return io_t::create(); });
}

}  // namespace velkor::battle
