/*
 * Writes a text snapshot of the battle to the debug log: the player's items, then units, floor
 * objects, the stage grid and the view's log history, divided by rules. write_state_dump drives
 * it: it copies units and objects into sorted lists, has write_unit or write_lower format each
 * into a fresh stream, and passes the result to the writer as one line. Which fields a unit shows
 * depends on its type bits and, for valets, also on its class. The writer has to be flushed at the
 * end, since it has no destructor that would hand over what is left.
 */
#include "battle/debug/state_dump.h"

#include <algorithm>
#include <locale>
#include <sstream>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "battle_records/bt_text.h"
#include "battle/core/system.h"
#include "battle/debug/debug_text_writer.h"
#include "battle/debug/floor_summary.h"
#include "battle/debug/unit_ordering.h"
#include "battle/stratum/floor_holder.h"
#include "battle/stratum/stage_floor.h"
#include "battle_records/devil_skills.h"
#include "battle/unit/player.h"
#include "battle/unit/valet.h"
#include "data/items/item_list.h"
#include "data/items/item_text.h"
#include "data/party/player_status_record.h"
#include "data/party/valet_records.h"
#include "data/sections/game_sections.h"
#include "data/sections/game_variables.h"

namespace velkor::battle {
namespace {

constexpr const char* kRule = "-------------------------";
const char* const kDirectionNames[] = {"North", "NE", "East", "SE", "South", "SW", "West", "NW"};

std::string dump_item_name(const data::item_t& item) {
  data::item_name_options_t options;
  options.first_ability_index[0] = 5;
  options.first_ability_index[1] = 10;
  options.later_ability_index[0] = 3;
  options.later_ability_index[1] = 8;
  return data::format_item_name(item, options).c_str();
}

void write_cell(std::ostringstream& out, grid_point_t cell) { out << '(' << cell.x << ',' << cell.z << ')'; }

void write_position(std::ostringstream& out, grid_point_t cell, std::int32_t dir) {
  out << " Pos:";
  write_cell(out, cell);
  out << ',';
  // Directions 0 to 7 index the table, so 2 prints East; -1 is the one value printed as Unknown,
  // and others appear as plain numbers.
  if (dir >= 0 && dir < 8) {
    out << kDirectionNames[dir];
  } else if (dir == -1) {
    out << "Unknown";
  } else {
    out << dir;
  }
}

// Rounded toward zero after one step away from zero, so a value a hair below a whole number
// still prints as that number.
long long whole(double value) {
  // NaN becomes 0 here. For finite values other than 0 the step below matters: 2.9999999999999996
  // moves to 3.0 and prints 3, while 2.5 still prints 2.
  if (value == 0.0 || !std::isfinite(value)) return static_cast<long long>(value == value ? value : 0.0);
  return static_cast<long long>(std::trunc(std::nextafter(value, value > 0.0 ? INFINITY : -INFINITY)));
}

void write_signed(std::ostringstream& out, long long value) {
  if (value >= 0) out << '+';
  out << value;
}

void write_unit(std::ostringstream& out, system_t& system, unit::unit_t& unit) {
  out << unit.get_label().c_str();
  const grid_rect_t area = unit::current_area(unit);
  write_position(out, {area.x0, area.z0}, unit.dir);
  out << " Lv:" << unit.get_level();
  out << " HP:" << unit.get_hp() << '/' << unit.get_max_hp();
  const unit::status_t computed = unit.get_status();
  const unit::status_t base = unit.compute_status();
  const char letters[] = {'L', 'A', 'D', 'M'};
  for (int i = 0; i < 4; ++i) {
    const long long first = whole(computed[static_cast<std::size_t>(i)]);
    const long long second = whole(base[static_cast<std::size_t>(i)]);
    // A letter is left out only when both numbers are zero. The signs also divide the pair, so 12
    // and -3 under L print as "L:+12-3".
    if (first == 0 && second == 0) continue;
    out << ' ' << letters[i] << ':';
    write_signed(out, first);
    write_signed(out, second);
  }
  const bool is_player = (unit.type & 0x01) != 0;
  auto* valet = dynamic_cast<unit::valet_unit_t*>(&unit);
  if (is_player) {
    const std::int32_t max_mp = data::get_signed(14);
    // std::clamp needs an upper bound no lower than its lower one, so a negative maximum is raised
    // to 0 for the bound, though the printed maximum stays as read.
    out << " MP:" << std::clamp(unit::get_player_raw_mp(), 0, std::max(max_mp, 0)) << '/' << max_mp;
    out << " TP:" << std::clamp(unit::get_player_raw_tp(), 0, std::max(unit::get_player_max_tp(), 0));
    out << " DP:" << unit::get_player_raw_dp() << '/' << static_cast<float>(info::devil_skills_t(99).highest);
  }
  if (valet != nullptr && (unit.type & 0x02) != 0) {
    out << " order:" << valet->order_key.order;
    if (valet->order_key.late) out << ".devil";
  }
  const std::vector<std::int32_t> conditions = unit.get_condition_ids();
  if (!conditions.empty()) {
    std::vector<std::int32_t> sorted = conditions;
    std::sort(sorted.begin(), sorted.end());
    out << " condition:";
    for (std::size_t i = 0; i < sorted.size(); ++i) {
      if (i != 0) out << ',';
      out << get_bt_text_at(1, sorted[i], 1).c_str();
    }
  }
  const logic::log_t* controller = unit::existing_controller(unit);
  if (controller != nullptr && !controller->history.empty()) {
    out << " history:";
    for (std::size_t i = 0; i < controller->history.size(); ++i) {
      if (i != 0) out << ',';
      write_cell(out, logic::cell_point(controller->history[i]));
    }
  }
  if (is_player) out << " Money:" << data::get_signed(3);
  // Either bit of 0x0C gives the first mark; a type of 0x404 therefore prints "mutant(f)(i)".
  const bool first_kind = (unit.type & 0x0C) != 0;
  const bool second_kind = (unit.type & 0x400) != 0;
  if (first_kind || second_kind) {
    out << " mutant";
    if (first_kind) out << "(f)";
    if (second_kind) out << "(i)";
  }
  if ((unit.type & 0x200) != 0) out << " boss";
  if (valet != nullptr && (unit.type & 0x02) != 0) {
    const bool active = data::active_valets().count(valet->valet_id) != 0;
    // A valet in the active set with HP below 1 falls through to the next test, so it prints
    // inactive or ungained, not active.
    if (active && data::get_valet_hp(valet->valet_id) >= 1.0) {
      out << " active";
    } else if (data::has_valet(valet->valet_id)) {
      out << " inactive";
    } else {
      out << " ungained";
    }
  }
  (void)system;
}

const char* exit_name(std::int32_t kind) {
  // The cast lets negative values match the labels: -2147483647 is 0x80000001 and yields " next".
  // A null answer makes write_lower print the number instead, unless it is 0.
  switch (static_cast<std::uint32_t>(kind)) {
    case 0x80000001u:
      return " next";
    case 0x80000002u:
      return " skip";
    case 0x80000003u:
      return " exit";
    case 0x80000005u:
      return " exit2";
    case 0x80000007u:
      return " retreat";
    case 0x80000008u:
      return " rescue";
    default:
      return nullptr;
  }
}

void write_lower(std::ostringstream& out, unit::lower_t& object) {
  out << object.get_label().c_str() << " Pos:";
  write_cell(out, object.point);
  const auto* trap = dynamic_cast<const unit::ltrap_t*>(&object);
  if (trap == nullptr) return;
  if (const char* name = exit_name(trap->no)) {
    out << name;
  } else if (trap->no != 0) {
    // Hex must be switched off again, because the remaining count below goes to the same stream.
    out << " no:" << std::hex << trap->no << std::dec;
  }
  if (trap->rem < unit::kNoRemainingCount) out << " remain:" << trap->rem;
  if (trap->ext) out << " hide";
}

// One line of the writer: the text as it is, then the line end.
void write_line(debug_text_writer_t& writer, const std::string& text) {
  writer.stream() << text;
  writer.new_line();
}

}  // namespace

void write_state_dump(system_t& system) {
  debug_text_writer_t writer([](const std::string& text) { debug_log(text); });
  write_line(writer, kRule);
  const std::int32_t race = data::get_signed(0);
  for (const data::item_t& item : data::bag().records()) {
    const bool carried = item.info != nullptr && (item.info->flags1 & info::unitinf_t::kCarried) != 0;
    // Zero is excluded so that an item with wearer 0 does not match when variable 0 is itself 0.
    const bool worn = item.is_equipment() && item.wearer != 0 && item.wearer == race;
    if (carried || worn) write_line(writer, dump_item_name(item));
  }
  write_line(writer, kRule);

  // Holding shared pointers keeps the units alive during the dump, and sorting this list leaves
  // the system's own container as it was.
  std::vector<std::shared_ptr<unit::unit_t>> units;
  for (const auto& [serial, unit] : system.units) {
    if (unit) units.push_back(unit);
  }
  std::stable_sort(units.begin(), units.end(),
                   [](const auto& a, const auto& b) { return party_order_less(*a, *b); });
  for (const auto& unit : units) {
    std::ostringstream line;
    // A new stream takes the global locale, which could put grouping marks into numbers; the
    // classic one does not.
    line.imbue(std::locale::classic());
    write_unit(line, system, *unit);
    write_line(writer, line.str());
  }

  std::vector<std::shared_ptr<unit::lower_t>> objects;
  for (const auto& entry : system.lowers.entries) {
    if (entry.object) objects.push_back(entry.object);
  }
  std::stable_sort(objects.begin(), objects.end(),
                   [](const auto& a, const auto& b) { return floor_object_less(*a, *b); });
  for (const auto& object : objects) {
    std::ostringstream line;
    line.imbue(std::locale::classic());
    write_lower(line, *object);
    write_line(writer, line.str());
  }
  write_line(writer, kRule);
  // DumpStageGrid is not given this writer, so buffered text has to leave first to come before
  // anything the grid logs itself.
  writer.flush();
  if (system.stratum && system.stratum->structure) stratum::DumpStageGrid(*system.stratum->structure);
  // The floor's candidate tables belong to parts not built yet; the dump keeps their frame.
  write_line(writer, kRule);
  for (const char* table : {"item", "extra", "trap", "stopper"}) {
    write_line(writer, table);
    write_line(writer, "");
  }
  // The history goes into the stream directly; the size is next checked at the following line end,
  // and the last flush sends the rest.
  if (system.view) system.view->write_log_history(writer.stream());
  write_line(writer, kRule);
  writer.flush();
}

}  // namespace velkor::battle
