#pragma once
// The two generic section kinds: a map of integers (saved as key, value, key, value ... in
// ascending key order) and a set of integers (saved as its members in ascending order).
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "data/sections/lazy_section.h"

namespace velkor::data {

struct int_map_codec {
  static void clear(std::map<std::int32_t, std::int32_t>& map) { map.clear(); }
  // Pairs whose key is no integer or is -2147483648 are skipped; a value that is no integer
  // stores 0; an odd last element is ignored.
  static void decode(std::map<std::int32_t, std::int32_t>& map, const packed_node_t& root);
  static std::vector<std::uint8_t> encode(const std::map<std::int32_t, std::int32_t>& map);
  static void encode_into(const std::map<std::int32_t, std::int32_t>& map, std::vector<std::uint8_t>& out);
};

struct int_set_codec {
  static void clear(std::set<std::int32_t>& set) { set.clear(); }
  // Elements that are no integer or are 0 are skipped.
  static void decode(std::set<std::int32_t>& set, const packed_node_t& root);
  static std::vector<std::uint8_t> encode(const std::set<std::int32_t>& set);
};

using int_map_section_t = lazy_section_t<std::map<std::int32_t, std::int32_t>, int_map_codec>;
using int_set_section_t = lazy_section_t<std::set<std::int32_t>, int_set_codec>;

}  // namespace velkor::data
