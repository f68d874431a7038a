#include "data/carried_array.h"

#include "vlib/packed_value.h"
#include "vlib/packed_writer.h"

namespace velkor::data {
namespace {

void copy_value(tree_writer_t& parent, const packed_node_t& node);

void copy_elements(tree_writer_t& writer, const packed_node_t& node) {
  if (const packed_node_t::array_t* elements = node.array()) {
    for (const packed_node_t& element : *elements) copy_value(writer, element);
  } else if (const packed_node_t::object_t* members = node.object()) {
    for (const auto& [key, member] : *members) {
      writer.put_string(key);
      copy_value(writer, member);
    }
  }
}

void copy_scalar(packed_writer_t& out, const packed_node_t& node) {
  const std::uint8_t* const header = node.position();
  if (node.type() == packed_string_ref) {
    const packed_result_t<basic_string_t<char>> text = packed_value_t::to_text(header, node.end(), node.table());
    out.put_string(text.value.c_str(), static_cast<std::ptrdiff_t>(text.value.length()));
    return;
  }
  const std::uint8_t* after = header;
  packed_value_t::skip(after, node.end(), node.table());
  // The close flag of the source belongs to the container before it; the writer merges its own.
  out.put_header(*header & 0x0F, (*header >> 4) & 0x07);
  if (after > header + 1) out.put_bytes(header + 1, static_cast<std::size_t>(after - header - 1));
}

void copy_value(tree_writer_t& parent, const packed_node_t& node) {
  if (node.is_array()) {
    tree_array_writer_t nested = tree_array_writer_t::open_nested(parent);
    copy_elements(nested, node);
  } else if (node.is_object()) {
    tree_object_writer_t nested = tree_object_writer_t::open_nested(parent);
    copy_elements(nested, node);
  } else if (node.is_scalar()) {
    copy_scalar(parent.buffer(), node);
  }
}

}  // namespace

void carried_array_t::assign(const packed_node_t& array) {
  tree_array_writer_t root;
  copy_elements(root, array);
  bytes_ = root.finish();
}

void carried_array_t::write(tree_writer_t& parent) const {
  // The header goes through the writer so that a pending close merges with it, and the close
  // stays pending for whatever follows.
  packed_writer_t& out = parent.buffer();
  out.put_header(bytes_.front() & 0x0F, 0);
  out.put_bytes(bytes_.data() + 1, bytes_.size() - 2);
  out.put_close();
}

}  // namespace velkor::data
