#pragma once
// One appender per suborder kind of the running action: each makes the suborder, appends it
// and returns it (still owned by the action). Lists and handles passed by move leave the
// caller's empty.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "battle/act/orders/views/display_suborders.h"
#include "battle/act/orders.h"
#include "battle/act/orders/deaths/reward_orders.h"
#include "battle/logic/orders/show_log.h"

namespace velkor::battle::unit {
class unit_t;
}

namespace velkor::battle::logic {

template <int Timing>
std::shared_ptr<act::discard_object_t<Timing>> make_discard_object(std::shared_ptr<void>&& held) {
  auto made = std::make_shared<act::discard_object_t<Timing>>(std::move(held));
  held.reset();
  return made;
}

template <int Timing>
act::discard_object_t<Timing>& append_discard_object(act::action_t& action, std::shared_ptr<void>&& held) {
  return append_suborder(action, make_discard_object<Timing>(std::move(held)));
}

// The flag is bit 0 of the marker record's second byte.
act::update_marker_t& append_update_marker(act::action_t& action, std::int32_t serial, std::uint32_t marker);
act::show_hp_t& append_show_hp(act::action_t& action, const unit::unit_t& unit, double hp, double max_hp,
                               bool danger, std::uint8_t flag);
act::shows_so<3>& append_shows(act::action_t& action, std::vector<act::shows_so<3>::entry_t>&& units,
                               std::uint8_t first_flag, std::uint8_t second_flag, std::int32_t value);
act::erase_actors_t& append_erase_actor(act::action_t& action, std::int32_t serial,
                                        const std::shared_ptr<void>& hold, std::uint8_t flag,
                                        std::int32_t value);
act::erase_actors_t& append_erase_actors(act::action_t& action, std::vector<std::int32_t>&& serials);
act::actor_condition_so& append_actor_condition(act::action_t& action, std::int32_t serial,
                                                std::vector<std::int32_t>&& first,
                                                std::vector<std::int32_t>&& second, std::uint8_t flag);
act::shake_so& append_shake(act::action_t& action, double strength, std::uint8_t flag, double length);

// Puts the suborder ahead of every suborder already in the list; the others keep their order.
void prepend_suborder(act::action_t& action, std::shared_ptr<act::suborder_t> suborder);

}  // namespace velkor::battle::logic
