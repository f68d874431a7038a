#pragma once
// Log lines appended to the running action order as show-log suborders, which take their blocks
// from the orders' pool: every hit of every turn leaves some. The copying form shares the
// caller's text; the moving form takes it over and leaves the caller's handle empty.
#include <memory>
#include <string>
#include <string_view>

#include "battle/act/action.h"
#include "battle/act/order_pool.h"
#include "battle/act/orders.h"

namespace velkor::battle::logic {

using log_text_t = std::shared_ptr<const std::string>;

// A line's text shared from the orders' pool. Its characters take the room of a line no longer
// held, and give it back once this one is let go.
log_text_t pooled_log_text(std::string_view text);

// Appends an owned suborder at the end of the running action's list and returns it. The list
// grows without copying its suborders; when it cannot grow, it is left as it was.
template <class Suborder>
Suborder& append_suborder(act::action_t& action, std::shared_ptr<Suborder> suborder) {
  Suborder& made = *suborder;
  action.log_suborders.push_back(std::move(suborder));
  return made;
}

template <int Timing>
act::show_log_t<Timing>& append_show_log(act::action_t& action, const log_text_t& text) {
  return append_suborder(action, act::make_pooled_order<act::show_log_t<Timing>>(text));
}

template <int Timing>
std::shared_ptr<act::show_log_t<Timing>> make_show_log(log_text_t&& text) {
  auto made = act::make_pooled_order<act::show_log_t<Timing>>(std::move(text));
  text.reset();
  return made;
}

template <int Timing>
act::show_log_t<Timing>& append_show_log_move(act::action_t& action, log_text_t&& text) {
  return append_suborder(action, make_show_log<Timing>(std::move(text)));
}

inline act::show_log_t<4>& append_show_log(act::action_t& action, const log_text_t& text) {
  return append_show_log<4>(action, text);
}
inline act::show_log_t<4>& append_show_log_move(act::action_t& action, log_text_t&& text) {
  return append_show_log_move<4>(action, std::move(text));
}

}  // namespace velkor::battle::logic
