#pragma once
// The known item kinds of a dungeon run (kept inside the dungeon state) and the ten shortcut
// slots of the camp menus.
#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "data/sections/lazy_section.h"

namespace velkor::data {

struct known_kind_t {
  uint8_t level = 0;     // 0 not met, 1 met and not identified, 2 met and identified
  bool certain = false;  // identified for certain
  uint16_t value() const { return static_cast<uint16_t>(level | (certain ? 0x100 : 0)); }
};

using known_kinds_map_t = std::map<int32_t, known_kind_t>;

struct known_kinds_t {
  // Alternating id and value; a value is the level, negated when certain; a boolean reads as
  // level 2 (true) or 1 (false), certain.
  static void decode(known_kinds_map_t& map, const packed_node_t& root);
  static std::vector<std::uint8_t> encode(const known_kinds_map_t& map);
};

using shortcut_slots_t = std::array<int64_t, 10>;

struct shortcuts_t {
  static void clear(shortcut_slots_t& slots) { slots.fill(0); }
  static void reset(shortcut_slots_t& slots) { clear(slots); }
  // Only the first element is read: a nested array of up to ten slot values.
  static void decode(shortcut_slots_t& slots, const packed_node_t& root);
  static std::vector<std::uint8_t> encode(const shortcut_slots_t& slots);
};

using shortcuts_section_t = lazy_section_t<shortcut_slots_t, shortcuts_t>;

}  // namespace velkor::data
