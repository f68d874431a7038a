#pragma once
// Log lines appended to the running action order as show-log suborders. The copying form shares
// the caller's text; the moving form takes it over and leaves the caller's handle empty.
#include <memory>
#include <string>

#include "battle/act/action.h"
#include "battle/act/orders.h"

namespace velkor::battle::logic {

using log_text_t = std::shared_ptr<const std::string>;

template <int Timing>
act::show_log_t<Timing>& append_show_log_at(act::action_t& action, const log_text_t& text) {
  auto suborder = std::make_shared<act::show_log_t<Timing>>(text);
  action.log_suborders.push_back(suborder);
  return *suborder;
}

template <int Timing>
act::show_log_t<Timing>& append_show_log_move_at(act::action_t& action, log_text_t&& text) {
  auto suborder = std::make_shared<act::show_log_t<Timing>>(std::move(text));
  text.reset();
  action.log_suborders.push_back(suborder);
  return *suborder;
}

inline act::show_log_t<4>& append_show_log(act::action_t& action, const log_text_t& text) {
  return append_show_log_at<4>(action, text);
}
inline act::show_log_t<4>& append_show_log_move(act::action_t& action, log_text_t&& text) {
  return append_show_log_move_at<4>(action, std::move(text));
}

}  // namespace velkor::battle::logic
