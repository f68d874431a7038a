// Reads arbitrary bytes as a value tree (with and without lower-cased keys), decodes every
// scalar through every accessor, dumps the tree, and writes it again: what the writer makes
// must always read back as a complete tree. The same bytes then go through the key file's reader.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>

#include "data/keys/key_config.h"
#include "vlib/log.h"
#include "vlib/tree/packed_value.h"
#include "vlib/tree/packed_writer.h"

namespace {

// Needed ahead of write_members because the two functions call each other, going one call deeper
// for each level of nesting.
void write_value(velkor::tree_writer_t& writer, const packed_node_t& node);

// Writes only the children, into a container the caller has already opened, so the same code
// serves the root and nested containers. Each object key goes out just before its value; a scalar
// node writes nothing.
void write_members(velkor::tree_writer_t& writer, const packed_node_t& node) {
  if (const auto* items = node.array()) {
    for (const packed_node_t& item : *items) write_value(writer, item);
  } else if (const auto* members = node.object()) {
    for (const auto& [key, member] : *members) {
      writer.put_string(key);
      write_value(writer, member);
    }
  }
}

void write_value(velkor::tree_writer_t& writer, const packed_node_t& node) {
  if (node.is_array()) {
    auto nested = velkor::tree_array_writer_t::open_nested(writer);
    return write_members(nested, node);
  }
  if (node.is_object()) {
    auto nested = velkor::tree_object_writer_t::open_nested(writer);
    return write_members(nested, node);
  }
  // Every accessor must stay inside the source range, whatever the header says.
  (void)node.as_bool();
  (void)node.as_bool_or(true);
  (void)node.as_int_or(1);
  (void)node.as_uint_or(1);
  (void)node.as_float();
  (void)node.convert<std::int16_t>();
  (void)node.is_string();
  switch (node.type()) {
    case packed_int:
      return writer.write_int64(node.int64_value());
    case packed_uint:
      return writer.write_uint64(node.uint64_value());
    case packed_real:
      // The shift binds before the mask, so this tests bits 4 to 6 of the node's first byte and
      // ignores the top bit: 0xB4 >> 4 is 11, and 11 & 7 is 3, which takes the float path. Other
      // reals go out as doubles, with 0.5 as the fallback.
      if ((*node.position() >> 4 & 7) == 3) return writer.write_float(node.as_float().value);
      return writer.write_double(node.as_double_or(0.5));
    case packed_string:
    case packed_string_ref:
      return writer.put_string(node.as_string().value);
    case packed_binary: {
      const auto [first, last] = node.as_binary();
      return writer.put_binary(first, last);
    }
    case packed_false:
    case packed_true:
      return writer.write_bool(node.as_bool().value);
    // Any remaining type still writes a null, so a key already put by write_members is not left
    // without a value.
    default:
      return writer.write_null();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  loggingEnabled = 0;
  velkor::data::KEYCFG().load_bytes(data, size);
  for (const bool lower_keys : {false, true}) {
    const std::uint8_t* position = data;
    const packed_node_t root = packed_node_t::read(position, data + size, lower_keys);
    // The reader moves position as it goes; even on damaged input it must stop within the input or
    // exactly at its end.
    if (position < data || position > data + size) std::abort();

    std::ostringstream text;
    root.dump(text);
    const packed_node_t copy = root;

    if (root.is_empty()) continue;
    for (const bool pool : {false, true}) {
      std::vector<std::uint8_t> bytes;
      // The root needs its own writer because finish() yields the bytes. A root that is not an
      // array takes the object branch, where a scalar would give an object with no members.
      if (root.is_array()) {
        velkor::tree_array_writer_t writer(pool);
        write_members(writer, root);
        bytes = writer.finish();
      } else {
        velkor::tree_object_writer_t writer(pool);
        write_members(writer, root);
        bytes = writer.finish();
      }
      const std::uint8_t* again = bytes.data();
      bool complete = false;
      const packed_node_t reread = packed_node_t::read(again, bytes.data() + bytes.size(), false, &complete);
      // The flag alone would not catch surplus bytes, so the reader must also stop exactly at the
      // end of the output.
      if (!complete || again != bytes.data() + bytes.size()) std::abort();
    }
  }
  return 0;
}
