/*
 * Walks the floor and then the units, marking each accepted item as identified in place. Both
 * passes share one test, but only the floor pass reports back, through a callback. The footer
 * forms are thin layers over that sweep: their callback turns each reported item into a suborder.
 */
#include "battle/logic/belongings/identification_sweep.h"

#include <memory>
#include <string>

#include "battle/act/orders/views/display_suborders.h"
#include "battle/core/system.h"
#include "battle/unit/enemy.h"
#include "battle/unit/object.h"
#include "data/items/item_text.h"

namespace velkor::battle::logic {
namespace {

// Accepted by the filter after the eligibility test; an accepted item with an id is identified.
bool identify_if_accepted(data::item_t& item, const item_id_filter_t& filter) {
  // The state is tested first, so the filter is only asked about items that still await
  // identification.
  if (!awaits_identification(item) || !filter(item.id)) return false;
  item.make_identified();
  return true;
}

// The name without icon, level sign or colour, with both ability word lists.
std::shared_ptr<const std::string> footer_name(const data::item_t& item) {
  data::item_name_options_t options;
  options.first_ability_index[0] = 3;
  options.first_ability_index[1] = 8;
  options.later_ability_index[0] = 3;
  options.later_ability_index[1] = 8;
  return std::make_shared<const std::string>(data::format_item_name(item, options).c_str());
}

}  // namespace

bool awaits_identification(const data::item_t& item) { return !item.is_identified(); }

void run_identification_sweep(system_t& system, const item_id_filter_t& filter,
                              const identified_floor_item_t& identified) {
  // Copied: a callback may change what lies on the floor.
  const std::vector<cell_index_t::entry_t> entries = system.lowers.entries;
  for (const cell_index_t::entry_t& entry : entries) {
    auto* floor_item = dynamic_cast<unit::litem_t*>(entry.object.get());
    // The item is already identified when the callback runs, so a name formatted there is the new
    // one.
    if (floor_item != nullptr && identify_if_accepted(floor_item->item, filter))
      identified(*floor_item, floor_item->item);
  }
  for (const auto& [serial, unit] : system.units) {
    auto* enemy = dynamic_cast<unit::enemy_unit_t*>(unit.get());
    if (enemy == nullptr) continue;
    // Answering false for every item keeps the search going through all that the enemy carries;
    // true would mean a match was found.
    enemy->any_carried_mut([&filter](data::item_t& item) {
      identify_if_accepted(item, filter);
      return false;
    });
  }
}

void append_identification_footers(system_t& system, const item_id_filter_t& filter,
                                   act::suborders_t& suborders) {
  // The name is formatted at once and stored in the footer, so later changes to the item don't
  // alter the text.
  run_identification_sweep(system, filter, [&suborders](unit::litem_t& floor_item, data::item_t& item) {
    suborders.push_back(std::make_shared<act::footer_so>(floor_item.serial, footer_name(item)));
  });
}

void append_identification_footers(system_t& system, const item_id_filter_t& filter, act::action_t& action) {
  append_identification_footers(system, filter, action.log_suborders);
}

}  // namespace velkor::battle::logic
