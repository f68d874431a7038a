#pragma once
// Value trees written in the test as nested values and encoded by the tree writer:
//   obj({{"m", obj({{"figure", obj({{".l", arr({"root", "hip"})}})}})}})
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "vlib/tree/packed_value.h"

namespace puppet_test {

struct tree_value {
  enum class kind_t { null, boolean, integer, unsigned_integer, real, text, array, object };

  tree_value(std::nullptr_t) {}
  tree_value(bool value) : kind(kind_t::boolean), integer(value) {}
  tree_value(int value) : kind(kind_t::integer), integer(value) {}
  tree_value(std::int64_t value) : kind(kind_t::integer), integer(value) {}
  tree_value(std::uint32_t value) : kind(kind_t::unsigned_integer), integer(value) {}
  tree_value(double value) : kind(kind_t::real), real(value) {}
  tree_value(const char* value) : kind(kind_t::text), text(value) {}

  kind_t kind = kind_t::null;
  std::int64_t integer = 0;
  double real = 0.0;
  std::string text;
  std::vector<std::string> keys;      // objects: keys[i] names items[i]
  std::vector<tree_value> items;
};

tree_value arr(std::initializer_list<tree_value> items);
tree_value obj(std::initializer_list<std::pair<const char*, tree_value>> members);

// The bytes of a tree whose root is `root` (an array or an object); with_pool puts short strings
// into the stream's string table.
std::vector<std::uint8_t> encode(const tree_value& root, bool with_pool = false);

// A read tree with the bytes its scalars point into.
struct read_tree {
  std::vector<std::uint8_t> bytes;
  packed_node_t root;
};
read_tree read(const tree_value& root, bool with_pool = false);

}  // namespace puppet_test
