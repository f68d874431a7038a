/*
 * Lays out the companion rows and the DP block above them, put off until the relocater node takes
 * its first step. Either advance or on_frame ends the node, and on_suicide then runs the layout.
 * lay_out_valets collects the living drawers, sorts them, settles the DP block and numbers the
 * rows from 1.
 */
#include "interface/hud/valet_relocater.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

#include "interface/hud/cockpit.h"
#include "interface/hud/dp_drawer.h"
#include "interface/hud/vl_drawer.h"
#include "scene/node/pre_shared.h"

namespace velkor::Interface {

namespace {

struct row_t {
  std::int32_t turn_key;
  bool turn_flag;
  std::int32_t valet;
  std::shared_ptr<vl_drawer_t> drawer;
};

bool row_before(const row_t& a, const row_t& b) {
  const auto key = [](const row_t& row) {
    // Unflagged rows come first. The unsigned cast puts a turn key of -1 last in its group, since
    // it compares as 4294967295.
    return std::make_tuple(row.turn_flag, static_cast<std::uint32_t>(row.turn_key), row.valet);
  };
  if (key(a) != key(b)) return key(a) < key(b);
  return std::less<const vl_drawer_t*>()(a.drawer.get(), b.drawer.get());
}

void place_dp_block(cockpit_t& cockpit, bool any_rows, bool immediate) {
  std::shared_ptr<dp_drawer_t> block = cockpit.dp_drawer.lock();
  if (!any_rows) {
    if (!block) return;
    // A delayed hide starts only if none is running, so repeated layouts do not postpone it.
    if (immediate)
      block->hide(true);
    else if (block->hide_countdown < 0.0)
      block->hide_countdown = 0.1;
    return;
  }
  if (!block || !block->attached()) {
    block = pre_shared::make<dp_drawer_t>(*cockpit.core, cockpit.current_hud_opacity());
    cockpit.dp_drawer = block;
    block->show(immediate);
  } else if (block->hide_countdown >= 0.0) {
    block->show(immediate);
  }
  block->set_dp(cockpit.dp_value, false);
}

}  // namespace

void valet_relocater_t::advance(const inputter::state_t&) { suicide(); }

bool valet_relocater_t::on_frame() {
  suicide();
  return true;
}

void valet_relocater_t::on_suicide(bool by_owner) {
  // Clearing pending before the layout keeps it to one run.
  if (by_owner || !pending) return;
  pending = false;
  lay_out_valets(*cockpit, immediate);
}

void lay_out_valets(cockpit_t& cockpit, bool immediate) {
  std::vector<row_t> rows;
  for (const auto& [valet, entry] : cockpit.valets) {
    // Braced initialisers are evaluated left to right, so the drawer's fields are read before the
    // pointer is moved away.
    if (auto drawer = entry.lock()) rows.push_back({drawer->turn_key, drawer->turn_flag, valet, std::move(drawer)});
  }
  std::sort(rows.begin(), rows.end(), row_before);
  place_dp_block(cockpit, !rows.empty(), immediate);
  std::int32_t row_number = 1;
  for (const row_t& row : rows) row.drawer->relocate(row_number++, immediate);
}

}  // namespace velkor::Interface
