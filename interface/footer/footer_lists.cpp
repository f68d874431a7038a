/*
 * Keeps two lists of weak handles as function-local statics, so a handle's effect ends when its
 * owner drops it.
 */
#include "interface/footer/footer_lists.h"

#include <algorithm>

namespace velkor::Interface {

footer_handle_list_t& footer_show_list() {
  static footer_handle_list_t list;
  return list;
}

footer_handle_list_t& footer_hold_list() {
  static footer_handle_list_t list;
  return list;
}

bool holds_live_handle(footer_handle_list_t& list) {
  while (!list.empty() && list.back().expired()) list.pop_back();
  // Expired handles ahead of a live one are still in the list, so the search must skip them.
  return std::any_of(list.begin(), list.end(), [](const std::weak_ptr<const void>& h) { return !h.expired(); });
}

void show_footers(const std::shared_ptr<const void>& handle) {
  footer_handle_list_t& list = footer_show_list();
  holds_live_handle(list);
  list.push_back(handle);
}

}  // namespace velkor::Interface
