// Units written as property objects and rebuilt from them.
#include "battle/unit/properties.h"

#include <algorithm>
#include <optional>

#include "battle/unit/creation.h"
#include "data/items/item_list.h"
#include "vlib/tree/packed_writer.h"

namespace velkor::battle::unit {

namespace {

// Saves a unit as keyed values and rebuilds units and floor objects from them. Restoring first
// fills a common argument record, with a fresh serial from the caller's counter; the type bits or
// the record's kind then pick the maker that receives it. A missing or unreadable value falls back
// to a default rather than stopping the restore. The unit's keys and the order of its array
// elements are fixed between write_properties and the readers, so both sides must change together.
constexpr std::int32_t kCellLimit = 1 << 24;
constexpr std::uint32_t kDefaultSeed1 = 0x0139408D;

// An absent, non-integer or unconvertible node gives nullopt, which keeps it apart from a stored 0
// and lets the caller choose the default.
std::optional<std::int32_t> int_node(const packed_node_t* node) {
  if (node == nullptr || (node->type() != packed_int && node->type() != packed_uint)) return std::nullopt;
  const packed_result_t<std::int32_t> value = node->as_int();
  return value.ok ? std::optional<std::int32_t>(value.value) : std::nullopt;
}

// Elements are positional. A short array is accepted: with only two elements, both serials are
// read, dir becomes -1 and the cells become (-1, -1), (-2, -2) and (-1, -1).
std::shared_ptr<hug_t> read_hug(const packed_node_t::array_t& elements) {
  const auto at = [&elements](std::size_t index, std::int32_t fallback) {
    return index < elements.size() ? elements[index].as_int_or(fallback) : fallback;
  };
  auto hug = std::make_shared<hug_t>();
  hug->partner_serial = at(0, 0);
  hug->holder_serial = at(1, 0);
  hug->dir = at(2, -1);
  hug->holder_cell = {at(3, -1), at(4, -1)};
  hug->holder_cell_2 = {at(5, -2), at(6, -2)};
  hug->partner_cell = {at(7, -1), at(8, -1)};
  return hug;
}

}  // namespace

void unit_t::write_properties(tree_writer_t& properties) const {
  object_t::write_properties(properties);
  properties.put_string("x");
  properties.write_int(area.x0);
  properties.put_string("z");
  properties.write_int(area.z0);
  properties.put_string("dir");
  properties.write_int(dir);
  properties.put_string("seeds");
  // Both seeds share one 64-bit value with seed1 in the high half: seed1 = 1 and seed0 = 2 give
  // 0x100000002. The cast must come before the shift, as a 32-bit value cannot be shifted by 32.
  properties.write_uint64(static_cast<std::uint64_t>(seed1) << 32 | seed0);
  properties.put_string("type");
  properties.write_uint(static_cast<std::uint32_t>(type));
  if (pc) {
    properties.put_string("pc");
    pc->write(properties);
  }
  if (ai) {
    properties.put_string("ai");
    ai->write(properties);
  }
  {
    properties.put_string("general");
    auto values = tree_array_writer_t::open_nested(properties);
    values.write_int(general);
  }
  if (hug) {
    properties.put_string("hug2");
    auto values = tree_array_writer_t::open_nested(properties);
    // read_hug picks these nine values by index, so a new one belongs at the end.
    for (std::int32_t value : {hug->partner_serial, hug->holder_serial, hug->dir, hug->holder_cell.x, hug->holder_cell.z,
                               hug->holder_cell_2.x, hug->holder_cell_2.z, hug->partner_cell.x, hug->partner_cell.z})
      values.write_int(value);
  }
}

// Each coordinate is bounded by itself: 20000000 becomes 16777216, while a value within the limit
// passes unchanged.
grid_point_t clamp_saved_cell(grid_point_t cell) {
  return {std::clamp(cell.x, -kCellLimit, kCellLimit), std::clamp(cell.z, -kCellLimit, kCellLimit)};
}

object_args_t read_object_args(system_t* owner, std::int32_t& counter, const info::unitinf_t* info,
                               const packed_node_t& properties, std::int32_t type) {
  object_args_t args;
  args.owner = owner;
  args.serial = take_serial(counter);
  args.info = info;
  args.cell = clamp_saved_cell(read_cell(properties));
  args.dir = int_node(properties.find("dir")).value_or(4);
  // These defaults stay when the key is absent or does not convert to 64 bits; otherwise both
  // seeds are replaced together.
  args.seed0 = 0;
  args.seed1 = kDefaultSeed1;
  if (const packed_node_t* seeds = properties.find("seeds")) {
    const packed_result_t<std::uint64_t> value = seeds->convert<std::uint64_t>();
    if (value.ok) {
      args.seed0 = static_cast<std::uint32_t>(value.value);
      args.seed1 = static_cast<std::uint32_t>(value.value >> 32);
    }
  }
  args.type = type;
  logic::read_controllers_t controllers = logic::read_controllers(properties);
  args.pc = std::move(controllers.pc);
  args.ai = std::move(controllers.ai);
  // The emptiness test must come before front(), which is undefined on an empty array.
  if (const packed_node_t* node = properties.find("general"); node != nullptr && node->array() != nullptr &&
                                                              !node->array()->empty())
    args.general = node->array()->front().as_int_or(0);
  if (const packed_node_t* node = properties.find("hug2"); node != nullptr && node->array() != nullptr)
    args.hug = read_hug(*node->array());
  return args;
}

// An absent or unreadable type counts as 0 and gives an enemy. Type 0x201 has bit 0 set and gives
// the player, 0x204 a companion, and 0x200 an enemy, because its low byte is 0.
std::shared_ptr<unit_t> make_unit_from_properties(const property_context_t& context, const info::unitinf_t* info) {
  const packed_node_t& properties = *context.properties;
  std::uint32_t type = 0;
  if (const packed_node_t* node = properties.find("type")) type = node->as_uint_or(0);
  const object_args_t args =
      read_object_args(context.owner, *context.counter, info, properties, static_cast<std::int32_t>(type));
  if ((type & 1) != 0) return make_player_unit(args);
  if ((type & 0xFF) != 0) {
    valet_args_t valet;
    // Assigning to the base part copies the common arguments and leaves the members added by
    // valet_args_t to be set below.
    static_cast<object_args_t&>(valet) = args;
    valet.order = 0xFFFFFFFE;
    if (const packed_node_t* node = properties.find("valet"); node != nullptr && node->array() != nullptr) {
      const packed_node_t::array_t& values = *node->array();
      // Each element is used only if the array reaches that far, so a shorter array leaves the
      // later members at their defaults.
      if (values.size() > 0) valet.order = values[0].as_uint_or(0xFFFFFFFE);
      if (values.size() > 1) valet.late = values[1].as_bool_or(false);
      if (values.size() > 2) valet.stored_value = values[2].as_int_or(0);
    }
    return make_valet_unit(valet);
  }
  enemy_args_t enemy;
  static_cast<object_args_t&>(enemy) = args;
  enemy.is_new = false;
  enemy.level = static_cast<std::int32_t>(0x80000000u);
  if (const packed_node_t* node = properties.find("npc")) {
    // A null or reversed pair of ends leaves saved_bytes empty; the bytes are copied, so they do
    // not depend on the node afterwards.
    const auto [first, last] = node->as_binary();
    if (first != nullptr && last != nullptr && first <= last) enemy.saved_bytes.assign(first, last);
  }
  return make_enemy_unit(enemy);
}

// The serial is not taken ahead of the branches, because the trap branch hands the counter itself
// to make_trap_args. Kind 8 gives an item, 12 a trap and 0 a plain object.
std::shared_ptr<lower_t> make_lower_from_properties(const property_context_t& context, const info::unitinf_t* info) {
  const packed_node_t& properties = *context.properties;
  const std::int32_t kind = info_int(info, 12);
  if (kind >= 6 && kind <= 11) {
    litem_args_t args;
    args.owner = context.owner;
    args.serial = take_serial(*context.counter);
    args.info = info;
    args.cell = clamp_saved_cell(read_cell(properties));
    // An item without a record array is still made, with args.item left at its default.
    if (const packed_node_t* node = properties.find("item"); node != nullptr && node->array() != nullptr)
      args.item = data::decode_record(*node->array());
    return make_litem(args);
  }
  if ((kind >= 3 && kind <= 5) || kind == 12)
    return make_ltrap(make_trap_args(context.owner, *context.counter, info, properties));
  object_args_t args;
  args.owner = context.owner;
  args.serial = take_serial(*context.counter);
  args.info = info;
  args.cell = clamp_saved_cell(read_cell(properties));
  return make_lower(args);
}

}  // namespace velkor::battle::unit
