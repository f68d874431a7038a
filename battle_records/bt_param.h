#pragma once
// The battle parameter table "btParam": per-skill parameter objects ("deliverable",
// "area-ratio", "usage-rate") keyed by skill id, loaded on first use and kept until the
// game-data reset drops it.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "battle_records/weighted_ids.h"
#include "vlib/files/data_file.h"

namespace velkor::info {
struct unitinf_t;
}

namespace velkor::battle {

class bt_param_t {
 public:
  // Reads "btParam"; a missing or damaged file, or a root that is not an object, leaves the
  // table empty.
  bt_param_t();
  // A table over the bytes of a value tree (tests, tools).
  explicit bt_param_t(std::vector<std::uint8_t> bytes);

  // The entry object of the id, or null.
  const packed_node_t* find(std::int32_t id) const;

 private:
  void index();

  data_file_t file_;
  std::vector<std::uint8_t> bytes_;
  std::map<std::int32_t, const packed_node_t*> entries_;
};

// The entry object of the id (a skill id with bit 0x00800000 clear); the shared empty node when
// the table holds no entry of exactly that id. Builds the table on first use.
const packed_node_t& find_bt_param(std::int32_t id);
// Replaces the table (null: the next lookup reads the file again). Entries handed out before
// become invalid.
void reset_bt_param(std::unique_ptr<bt_param_t> replacement);

// The member's number: a numeric scalar, or an array's first numeric element; else fallback.
double param_number(const packed_node_t& entry, const char* name, double fallback);
// As param_number, but an array's element is chosen by the index the callback gives (called
// once, only for an array): the first numeric element at or after it; past the end, the last
// element when it is numeric. An empty callback throws std::bad_function_call.
double param_number_at(const packed_node_t& entry, const char* name, const std::function<unsigned()>& index,
                       double fallback);
// The weighted ids of "deliverable" element `index` (the first object at or after it; past the
// end the last element when it is an object). With split an array's weight is shared among
// its ids.
weighted_ids_t param_weighted_ids(const packed_node_t& entry, unsigned index, bool split);

struct weighted_units_t {
  std::vector<data::weighted_entry_t<const info::unitinf_t*>> entries;
  double total = 0.0;
};
// param_weighted_ids without split, each id replaced by its unit record; ids without one drop.
weighted_units_t param_deliverable_units(const packed_node_t& entry, unsigned index);

}  // namespace velkor::battle
