#pragma once
// What the battle's game-data operations share: bag records by index, the item tests the menus
// rely on, log lines on the view, and the checks the turn logic will answer.
#include <cstdint>
#include <memory>
#include <string>

#include "data/items/item_record.h"

namespace velkor::info {
struct skillinf_t;
}

namespace velkor::battle {

class system_t;
class main_t;
namespace unit {
class unit_t;
}
namespace logic {
class use_context_t;
}

namespace io_support {

// The bag record at index, null outside the bag.
data::item_t* bag_record(std::int32_t index);
// Unidentified as a use of an identifying item sees it: state 0x08, or no state and no
// identified-by-default kind.
bool is_unidentified(const data::item_t& item);
// Equipment with the curse mark and a wearer.
bool is_worn_cursed(const data::item_t& item);
std::uint8_t info_flags(const data::item_t& item, std::size_t offset);

// The player controller's dash flag; the controller keeps none yet.
bool dash_flag(const unit::unit_t& unit);

// Message `id`'s lines with each item label filled in turn, pushed as battle-log lines on the
// view's second queue; the last node pushed.
std::shared_ptr<void> push_item_message(system_t& system, std::int32_t id, const data::item_t* first,
                                        const data::item_t* second = nullptr);
void refresh_hp_gauge(system_t& system, unit::unit_t& player);

// Hands a use to the top node as the player's command.
void run_use(main_t& main, const std::shared_ptr<unit::unit_t>& player, logic::use_context_t& use);

}  // namespace io_support
}  // namespace velkor::battle
