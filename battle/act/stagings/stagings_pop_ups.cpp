/*
 * Shows a list of items one after another at the corner of the user's area, behind a short wait on
 * the second chain.
 */
#include <cstddef>
#include <memory>
#include <vector>

#include "battle/act/anchor_chain.h"
#include "battle/act/stagings/stagings.h"
#include "battle/core/view.h"
#include "scene/driver/driver.h"

namespace velkor::battle::act {

void stage_pop_ups(const std::vector<std::int32_t>& items, Interface::interface_t& iface, anchor_pair_t& chains,
                   const grid_rect_t& user_area, bool late) {
  constexpr std::int32_t kOverUnit = 1;
  const std::shared_ptr<driver::node_t> anchor = cached_wait_time(chains.second, late ? 0.35 : 0.2);
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Each wait hangs on the shared anchor, not on the previous item, so the third item comes 2 *
    // 0.5 = 1.0 seconds after it.
    const auto wait = iface.wait_time(*anchor, 0.5 * static_cast<double>(i));
    iface.pop_item(*wait, items[i], {user_area.x0, user_area.z0}, kOverUnit);
  }
}

}  // namespace velkor::battle::act
