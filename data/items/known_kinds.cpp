/*
 * Packs two tables into byte arrays and reads them back: item kinds keyed by id, and a fixed row
 * of shortcut values. Kinds form a flat run of id and value pairs, while shortcuts sit in an array
 * nested inside another. Neither decoder clears its target, so what the data leaves out keeps its
 * former value.
 */
#include "data/items/known_kinds.h"

#include "vlib/tree/packed_writer.h"

namespace velkor::data {

void known_kinds_t::decode(known_kinds_map_t& map, const packed_node_t& root) {
  const packed_node_t::array_t* elements = root.array();
  if (elements == nullptr) return;
  // The bound drops a trailing id that has no value: five elements give two pairs.
  for (size_t at = 0; at + 1 < elements->size(); at += 2) {
    const packed_result_t<int32_t> key = (*elements)[at].as_int();
    if (!key.ok || key.value == 0) continue;
    const packed_node_t& value = (*elements)[at + 1];
    if (!value.is_scalar()) continue;
    known_kind_t kind;
    switch (value.type()) {
      case packed_int:
      case packed_uint: {
        const int64_t v = value.as_int64_or(0);
        // The sign carries certainty: -2 gives level 2 and certain, 2 gives level 2 and not
        // certain.
        kind.level = static_cast<uint8_t>(v < 0 ? -v : v);
        kind.certain = v < 0;
        break;
      }
      case packed_true:
        kind = {2, true};
        break;
      case packed_false:
        kind = {1, true};
        break;
      default:
        continue;
    }
    map[key.value] = kind;
  }
}

std::vector<std::uint8_t> known_kinds_t::encode(const known_kinds_map_t& map) {
  tree_array_writer_t writer;
  for (const auto& [id, kind] : map) {
    writer.write_int(id);
    writer.write_int(kind.certain ? -static_cast<int32_t>(kind.level) : kind.level);
  }
  return writer.finish();
}

void shortcuts_t::decode(shortcut_slots_t& slots, const packed_node_t& root) {
  const packed_node_t::array_t* elements = root.array();
  if (elements == nullptr || elements->empty()) return;
  const packed_node_t::array_t* values = (*elements)[0].array();
  if (values == nullptr) return;
  for (size_t slot = 0; slot < slots.size() && slot < values->size(); ++slot)
    slots[slot] = (*values)[slot].as_int64_or(0);
}

std::vector<std::uint8_t> shortcuts_t::encode(const shortcut_slots_t& slots) {
  tree_array_writer_t writer;
  {
    // The block ends the nested writer's life before finish() is called on the outer one.
    tree_array_writer_t values = tree_array_writer_t::open_nested(writer);
    for (int64_t value : slots) values.write_int64(value);
  }
  return writer.finish();
}

}  // namespace velkor::data
