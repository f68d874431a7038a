/*
 * Builds trees of values in memory and turns them into the packed bytes that the reader takes. arr
 * and obj make the nested values, encode walks them through a tree writer, and read parses the
 * bytes back into a node tree that travels with its bytes. The walk is a recursion between two
 * functions, one for a single value and one for the members of a container.
 */
#include "tests/puppet/tree_value.h"

#include "vlib/tree/packed_writer.h"

namespace puppet_test {
namespace {

// Declared ahead because the two functions call each other.
void write_into(velkor::tree_writer_t& writer, const tree_value& value);

void write_members(velkor::tree_writer_t& writer, const tree_value& value) {
  for (std::size_t i = 0; i < value.items.size(); ++i) {
    // An object's key goes out just before its value; an array writes the values alone.
    if (value.kind == tree_value::kind_t::object) writer.put_string(value.keys[i].c_str());
    write_into(writer, value.items[i]);
  }
}

void write_into(velkor::tree_writer_t& writer, const tree_value& value) {
  switch (value.kind) {
    case tree_value::kind_t::null:
      writer.write_null();
      break;
    case tree_value::kind_t::boolean:
      writer.write_bool(value.integer != 0);
      break;
    case tree_value::kind_t::integer:
      writer.write_int64(value.integer);
      break;
    case tree_value::kind_t::unsigned_integer:
      writer.write_uint64(static_cast<std::uint64_t>(value.integer));
      break;
    case tree_value::kind_t::real:
      writer.write_double(value.real);
      break;
    case tree_value::kind_t::text:
      writer.put_string(value.text.c_str(), static_cast<std::ptrdiff_t>(value.text.size()));
      break;
    case tree_value::kind_t::array: {
      auto nested = velkor::tree_array_writer_t::open_nested(writer);
      write_members(nested, value);
      break;
    }
    case tree_value::kind_t::object: {
      // The nested writer is itself a tree writer, so the members go through the same functions at
      // any depth.
      auto nested = velkor::tree_object_writer_t::open_nested(writer);
      write_members(nested, value);
      break;
    }
  }
}

}  // namespace

tree_value arr(std::initializer_list<tree_value> items) {
  // There is no default constructor, so the value starts as null and then gets its kind.
  tree_value value(nullptr);
  value.kind = tree_value::kind_t::array;
  value.items.assign(items.begin(), items.end());
  return value;
}

tree_value obj(std::initializer_list<std::pair<const char*, tree_value>> members) {
  tree_value value(nullptr);
  value.kind = tree_value::kind_t::object;
  for (const auto& [key, item] : members) {
    value.keys.emplace_back(key);
    value.items.push_back(item);
  }
  return value;
}

std::vector<std::uint8_t> encode(const tree_value& root, bool with_pool) {
  if (root.kind == tree_value::kind_t::object) {
    velkor::tree_object_writer_t writer(with_pool);
    write_members(writer, root);
    return writer.finish();
  }
  // Any root that is not an object is written as an array, so a scalar root would come out as an
  // empty one.
  velkor::tree_array_writer_t writer(with_pool);
  write_members(writer, root);
  return writer.finish();
}

read_tree read(const tree_value& root, bool with_pool) {
  read_tree tree;
  tree.bytes = encode(root, with_pool);
  const std::uint8_t* position = tree.bytes.data();
  tree.root = packed_node_t::read(position, tree.bytes.data() + tree.bytes.size(), false);
  // The node's scalars point into tree.bytes. Returning the tree keeps that buffer in place, but a
  // copy's nodes would still point into the original's bytes.
  return tree;
}

}  // namespace puppet_test
