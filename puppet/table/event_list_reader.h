#pragma once
// The events of a motion ("E"): an array of [kind, time, values by kind ...], keyed by time in
// file order. Kind 3, unknown kinds and times that are not numbers are skipped.
#include <map>
#include <memory>

#include "puppet/event/event.h"
#include "vlib/tree/packed_value.h"

namespace velkor::puppet {

using event_map_t = std::multimap<double, std::unique_ptr<event_t>>;

event_map_t read_event_list(const packed_node_t& value);

}  // namespace velkor::puppet
