/*
 * Writes the view's revealed unit ids into a save and reads them back. The encoded bytes are kept
 * in the view and reused while record_valid is set, so code that changes the revealed set must
 * clear that flag. Loading empties the view's own set and returns the decoded one, leaving it to
 * the caller to apply.
 */
#include "interface/marker/marker_record.h"

#include "interface/view/implement.h"
#include "vlib/log.h"
#include "vlib/tree/packed_value.h"
#include "vlib/tree/packed_writer.h"

namespace velkor::Interface {
namespace {

constexpr const char* kKey = "marker";

std::set<std::int32_t> decode(const std::uint8_t* first, const std::uint8_t* last) {
  std::set<std::int32_t> units;
  // A missing or empty record is a normal case and gives an empty set without a log line.
  if (first == nullptr || last == nullptr || first >= last) return units;
  const std::uint8_t* position = first;
  const packed_node_t root = packed_node_t::read(position, last, false);
  const packed_node_t::array_t* array = root.array();
  if (array == nullptr) {
    LogPrintf("battle\\btSystem(-1): error: load_markers: the \"marker\" record of %zu bytes holds no array.",
              static_cast<std::size_t>(last - first));
    return units;
  }
  // Bad entries are only counted, so a damaged record logs one line and its good ids survive. The
  // set also folds repeats: 4, a non-integer and 4 give just 4, with one bad entry.
  std::size_t bad = 0;
  for (const packed_node_t& element : *array) {
    const packed_result_t<std::int32_t> unit = element.as_int();
    if (unit.ok) {
      units.insert(unit.value);
    } else {
      ++bad;
    }
  }
  if (bad != 0) {
    LogPrintf("battle\\btSystem(-1): error: load_markers: %zu of the %zu entries of the \"marker\" record are no "
              "unit ids; they are left out.",
              bad, array->size());
  }
  return units;
}

}  // namespace

const std::vector<std::uint8_t>& marker_record(implement_t& view) {
  if (!view.record_valid) {
    tree_array_writer_t array;
    for (const std::int32_t unit : view.revealed) array.write_int(unit);
    view.marker_record = array.finish();
    view.record_valid = 1;
  }
  return view.marker_record;
}

void save_markers(implement_t& view, tree_writer_t& document) {
  const std::vector<std::uint8_t>& record = marker_record(view);
  // The key goes in directly before its value; load_markers looks for a binary member of the same
  // name.
  document.put_string(kKey);
  document.put_binary(record.data(), record.data() + record.size());
}

std::set<std::int32_t> load_markers(implement_t& view, const packed_node_t& document) {
  const auto [first, last] = document.find_binary_member(kKey);
  view.revealed.clear();
  view.set_valid = 1;
  // The kept bytes describe the set just cleared, so the next save must encode afresh.
  view.record_valid = 0;
  return decode(first, last);
}

}  // namespace velkor::Interface
