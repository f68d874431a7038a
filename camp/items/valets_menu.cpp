/*
 * Builds the rows, order and sheet texts that the companion lists share. A list's fill asks
 * listed_valet_races for the races and hands each to make_row, which the concrete list supplies.
 * For a description, describe fetches the balloon viewer, append_balloon tests it, and
 * append_valet_sheet adds the sheet's handle.
 */
#include "camp/items/valets_menu.h"

#include <climits>
#include <cstdio>
#include <map>

#include "battle_records/bt_text.h"
#include "camp/describe/describe_valet.h"
#include "camp/menu/row_menus.h"
#include "camp/system/camp_system.h"
#include "data/party/valet_records.h"
#include "vlib/records/fld_table_records.h"
#include "vlib/records/info_lookups.h"

namespace velkor::camp {

// The multimap sorts by the unit's order and keeps equal orders in the sequence they were
// inserted, so ties follow the iteration of data::valets().
std::vector<int32_t> listed_valet_races() {
  std::multimap<int32_t, int32_t> by_order;
  for (const auto& [race, record] : data::valets()) {
    if (record.grows) continue;
    const info::unitinf_t* unit = info::find_unitinf(race);
    // INT32_MAX puts a race without a unit record behind those with a smaller order.
    by_order.emplace(unit != nullptr ? unit->order : INT32_MAX, race);
  }
  std::vector<int32_t> races;
  races.reserve(by_order.size());
  for (const auto& [order, race] : by_order) races.push_back(race);
  return races;
}

string_t valet_number_text(int32_t value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%d", value);
  return string_t(buffer);
}

void append_valet_sheet(held_handles_t& held, system_t* system, int32_t race, int32_t mode) {
  // The viewer and io are dereferenced below, so a camp that lacks either adds nothing.
  if (system == nullptr || !system->balloon_viewer() || system->io() == nullptr) return;
  if (std::shared_ptr<void> sheet = describe_valet_plain(*system->balloon_viewer(), *system->io(), system, race, mode))
    held.push_back(std::move(sheet));
}

string_t valetslike_menu_t::data_t::label() const { return get_bt_text(1, race); }

void valetslike_menu_t::data_t::describe(held_handles_t& held, int32_t) const {
  append_balloon(held, system != nullptr ? system->balloon_viewer().get() : nullptr);
}

string_t base_valets_menu_t::data_t::count_text() const {
  const data::valet_record_t* record = race != 0 ? data::peek_valet(race) : nullptr;
  return record != nullptr ? valet_number_text(record->level.level) : string_t();
}

void base_valets_menu_t::data_t::append_balloon(held_handles_t& held, balloon_viewer_t* viewer) const {
  if (viewer != nullptr) append_valet_sheet(held, system, race, mode);
}

void base_valets_menu_t::plugin_t::adjust_position(position_t& position) {
  // The centred point replaces whatever position came in.
  const menu_point_t centred = centred_list_position(width());
  position = {centred.x, centred.y};
}

void base_valets_menu_t::plugin_t::fill(widget::menu::menu_t& list, itemlike_menu_t& menu) {
  for (int32_t race : listed_valet_races()) add_item_row(list, make_row(menu, race));
}

}  // namespace velkor::camp
