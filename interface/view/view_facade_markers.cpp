// The floor markers: what is in sight, and the revealed set in the battle save.
#include <algorithm>
#include <memory_resource>
#include <set>
#include <vector>

#include "interface/command/callback.h"
#include "interface/marker/marker_record.h"
#include "interface/marker/marker_sight.h"
#include "interface/view/view_facade.h"
#include "scene/driver/driver.h"

namespace velkor::Interface {

interface_t::command_t view_facade_t::marker(where_t& where, const std::vector<std::int32_t>& serials) {
  // Sorted and kept on the nodes' pool, so that a turn's markers take no block from the heap.
  std::pmr::vector<std::int32_t> units(serials.begin(), serials.end(), driver::node_pool());
  std::sort(units.begin(), units.end());
  return where.push(make_moment(view, [view = view, units = std::move(units)] { mark_in_sight(*view, units); }));
}

void view_facade_t::save_markers(tree_writer_t& document) { Interface::save_markers(*view, document); }

std::set<std::int32_t> view_facade_t::restore_markers(const packed_node_t& document) {
  return load_markers(*view, document);
}

}  // namespace velkor::Interface
