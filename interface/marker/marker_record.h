#pragma once
// The revealed floor markers in the battle save: under "marker", the unit ids in ascending
// order as a value-tree array. The bytes are kept and written again until the set changes.
#include <cstdint>
#include <set>
#include <vector>

class packed_node_t;
namespace velkor {
class tree_writer_t;
}

namespace velkor::Interface {

class implement_t;

// The view's record, encoded again only when the set changed since.
const std::vector<std::uint8_t>& marker_record(implement_t& view);
void save_markers(implement_t& view, tree_writer_t& document);
// The set a save holds (empty without "marker"); the view's own set is left empty.
std::set<std::int32_t> load_markers(implement_t& view, const packed_node_t& document);

}  // namespace velkor::Interface
