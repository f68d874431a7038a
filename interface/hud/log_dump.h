#pragma once
// The battle log's history in key order, and as text: "key: text" lines ended with CR LF, with
// the mark-up removed.
#include <ostream>

namespace velkor::Interface {

class cockpit_t;

// Stable: lines of equal keys keep their order of arrival. Sorts only when lines came since.
void sort_log_history(cockpit_t& cockpit);
void write_log_history(std::ostream& stream, cockpit_t& cockpit);

}  // namespace velkor::Interface
