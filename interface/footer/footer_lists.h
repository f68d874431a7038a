#pragma once
// The two process-wide handle lists the footers read: while a handle of the show list lives,
// every footer part that follows the input shows; while a handle of the hold list lives, the
// gauges of kinds 12 and 13 stay away.
#include <memory>
#include <vector>

namespace velkor::Interface {

using footer_handle_list_t = std::vector<std::weak_ptr<const void>>;

footer_handle_list_t& footer_show_list();
footer_handle_list_t& footer_hold_list();

// Drops expired handles from the end; true when a live one remains.
bool holds_live_handle(footer_handle_list_t& list);
void show_footers(const std::shared_ptr<const void>& handle);

}  // namespace velkor::Interface
