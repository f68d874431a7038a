// The floor markers: what is in sight, and the revealed set in the battle save.
#include <set>

#include "interface/command/callback.h"
#include "interface/marker/marker_record.h"
#include "interface/marker/marker_sight.h"
#include "interface/view/view_facade.h"
#include "scene/driver/driver.h"

namespace velkor::Interface {

interface_t::command_t view_facade_t::marker(where_t& where, const std::vector<std::int32_t>& serials) {
  return where.push(make_moment(
      view, [view = view, units = std::set<std::int32_t>(serials.begin(), serials.end())] {
        mark_in_sight(*view, units);
      }));
}

void view_facade_t::save_markers(tree_writer_t& document) { Interface::save_markers(*view, document); }

std::set<std::int32_t> view_facade_t::restore_markers(const packed_node_t& document) {
  return load_markers(*view, document);
}

}  // namespace velkor::Interface
