/*
 * Builds the display suborders of a running action and hands each to the shared append step, so
 * the order of calls is the order in the action's list. The returned reference points at an object
 * the action owns and can still be adjusted through it. Prepending is the one exception to adding
 * at the end.
 */
#include "battle/logic/orders/suborder_appenders.h"

#include "battle/unit/object.h"

namespace velkor::battle::logic {

// Shifting by 8 and masking keeps one bit: a marker of 0x0100 gives 1, and 0x00FF gives 0.
act::update_marker_t& append_update_marker(act::action_t& action, std::int32_t serial, std::uint32_t marker) {
  return append_suborder(
      action, std::make_shared<act::update_marker_t>(serial, static_cast<std::uint8_t>((marker >> 8) & 1u)));
}

// HP and maximum come from the caller and not from the unit, so the values shown may differ from
// its current ones. Only the low byte of the unit's type goes into the target.
act::show_hp_t& append_show_hp(act::action_t& action, const unit::unit_t& unit, double hp, double max_hp,
                               bool danger, std::uint8_t flag) {
  auto made = std::make_shared<act::show_hp_t>();
  made->target = static_cast<std::uint8_t>(unit.type & 0xFF);
  made->serial = unit.serial;
  made->hp = hp;
  made->max_hp = max_hp;
  made->extra = danger ? 1 : 0;
  made->immediate = flag;
  return append_suborder(action, std::move(made));
}

act::shows_so<3>& append_shows(act::action_t& action, std::vector<act::shows_so<3>::entry_t>&& units,
                               std::uint8_t first_flag, std::uint8_t second_flag, std::int32_t value) {
  auto made = std::make_shared<act::shows_so<3>>(std::move(units), first_flag != 0, second_flag != 0, value);
  // A moved-from vector is only promised to be valid, so clearing it is what makes the caller's
  // list surely empty.
  units.clear();
  return append_suborder(action, std::move(made));
}

// The hold is copied, so the caller keeps its own share and the suborder keeps the object alive as
// well.
act::erase_actors_t& append_erase_actor(act::action_t& action, std::int32_t serial,
                                        const std::shared_ptr<void>& hold, std::uint8_t flag,
                                        std::int32_t value) {
  auto made = std::make_shared<act::erase_actors_t>();
  made->targets.push_back(serial);
  made->hold = hold;
  made->flag = flag;
  made->value = value;
  return append_suborder(action, std::move(made));
}

act::erase_actors_t& append_erase_actors(act::action_t& action, std::vector<std::int32_t>&& serials) {
  auto made = std::make_shared<act::erase_actors_t>();
  made->targets = std::move(serials);
  serials.clear();
  return append_suborder(action, std::move(made));
}

act::actor_condition_so& append_actor_condition(act::action_t& action, std::int32_t serial,
                                                std::vector<std::int32_t>&& first,
                                                std::vector<std::int32_t>&& second, std::uint8_t flag) {
  auto made = std::make_shared<act::actor_condition_so>(serial, std::move(first), flag != 0, false);
  made->second_marks = std::move(second);
  first.clear();
  second.clear();
  return append_suborder(action, std::move(made));
}

// Length and flag change places on the way to the maker, which takes both numbers first.
act::shake_so& append_shake(act::action_t& action, double strength, std::uint8_t flag, double length) {
  return append_suborder(action, act::make_shake_so(strength, length, flag, 0.0));
}

void prepend_suborder(act::action_t& action, std::shared_ptr<act::suborder_t> suborder) {
  action.log_suborders.insert(action.log_suborders.begin(), std::move(suborder));
}

}  // namespace velkor::battle::logic
