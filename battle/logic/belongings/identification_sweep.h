#pragma once
// Effects that name items without picking them up: every item lying on the floor or carried by
// an enemy that is still to be identified, and that the filter accepts by its id, becomes
// identified. A floor item then gets a callback or a footer with its new name; carried items
// get neither.
#include <cstdint>
#include <functional>

#include "battle/act/action.h"
#include "battle/act/order.h"

namespace velkor::data {
struct item_t;
}

namespace velkor::battle {
class system_t;
namespace unit {
class litem_t;
}
}  // namespace velkor::battle

namespace velkor::battle::logic {

using item_id_filter_t = std::function<bool(std::int32_t item_id)>;
using identified_floor_item_t = std::function<void(unit::litem_t&, data::item_t&)>;

// Still to be identified: not marked identified, and marked unidentified or of a kind that is
// not known without identification. A record without an item (id 0) always is, and stays as
// it is when accepted.
bool awaits_identification(const data::item_t& item);

// The game-data interface's form: each accepted floor item goes to the callback.
void run_identification_sweep(system_t& system, const item_id_filter_t& filter,
                              const identified_floor_item_t& identified);
// Each accepted floor item's new name as a footer suborder appended to the list.
void append_identification_footers(system_t& system, const item_id_filter_t& filter,
                                   act::suborders_t& suborders);
// The item use's form: the footers go to the running action.
void append_identification_footers(system_t& system, const item_id_filter_t& filter, act::action_t& action);

}  // namespace velkor::battle::logic
