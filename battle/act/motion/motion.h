#pragma once
// The motion table "btMotion": for each motion id (and unit kind) how an action is shown, as
// timed parts sorted into six lists, read once per process.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "battle/act/motion/part.h"
#include "vlib/text/basic_string.h"

class packed_node_t;

namespace velkor::battle::act {

// Parts filed by anchor flags, then by time, in file order within one time.
using part_group_t = std::vector<std::shared_ptr<const part_t>>;
using part_list_t = std::map<std::uint32_t, std::map<double, part_group_t>>;

struct motion_t {
  string_t name;  // upper case; empty when the definition has none
  std::uint32_t end_code = 0;
  double end_time = 0.0;
  std::uint32_t end_anchor = 0;
  part_list_t parts;           // always played
  part_list_t staged_parts;    // modifier bit 16
  part_list_t marked_parts;    // bit 26
  part_list_t unmarked_parts;  // bit 17
  part_list_t moved_parts;     // bit 19
  part_list_t still_parts;     // bit 20
  bool has_timing = false;
  bool has_damage = false;
  bool has_valets_flash = false;
  std::uint32_t number = 0;
};

// Variant key in the high word, motion id in the low one.
constexpr std::uint64_t motion_key(std::uint32_t id, std::uint32_t variant) {
  return (std::uint64_t{variant} << 32) | id;
}
using motion_map_t = std::map<std::uint64_t, motion_t>;

// Adds the definitions of a "btMotion" tree to the map; `file_name` names the file in log lines.
void add_motion_definitions(motion_map_t& motions, const packed_node_t& root, const char* file_name);
// The motions of a whole value-tree file; empty when the file is missing or unreadable.
motion_map_t read_motion_file(const char* path);

// The process-wide table, read from the resource "btMotion" on first use and never again.
const motion_map_t& load_motions();
// The variant's own definition when the map has one, else the common one (variant 0), else null.
const motion_t* find_motion(const motion_map_t& motions, std::uint32_t id, std::uint32_t variant);
const motion_t* find_motion(std::uint32_t id, std::uint32_t variant);

}  // namespace velkor::battle::act
