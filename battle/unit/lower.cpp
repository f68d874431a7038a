// Floor objects: markers, traps and items lying on a cell; their saved keys and their names in
// battle messages.
#include <limits>
#include <optional>

#include "battle_records/bt_text.h"
#include "battle/unit/object.h"
#include "battle/unit/properties.h"
#include "data/items/item_list.h"
#include "data/items/item_text.h"
#include "vlib/tree/packed_writer.h"

namespace velkor::battle::unit {

namespace {

// The three litem_t name methods differ only in these arguments. The name and the display name
// differ in the first ability pair alone, 5 and 10 against 3 and 8, while the label keeps the
// name's pairs but turns the icon and plus level off and reveal on.
data::item_name_options_t item_options(std::int32_t first_a, std::int32_t first_b, std::int32_t later_a,
                                       std::int32_t later_b, bool icon, bool plus_level, bool reveal) {
  data::item_name_options_t options;
  options.name_index = 0;
  options.first_ability_index[0] = first_a;
  options.first_ability_index[1] = first_b;
  options.later_ability_index[0] = later_a;
  options.later_ability_index[1] = later_b;
  options.icon = icon;
  options.plus_level = plus_level;
  options.reveal = reveal;
  return options;
}

// A missing key, a node that is not an integer and a value that as_int cannot deliver all give
// nullopt, so each caller chooses its own default with value_or.
std::optional<std::int32_t> property_int(const packed_node_t& properties, const char* key) {
  const packed_node_t* node = properties.find(key);
  if (node == nullptr || (node->type() != packed_int && node->type() != packed_uint)) return std::nullopt;
  const packed_result_t<std::int32_t> value = node->as_int();
  return value.ok ? std::optional<std::int32_t>(value.value) : std::nullopt;
}

}  // namespace

void lower_t::write_properties(tree_writer_t& properties) const {
  object_t::write_properties(properties);
  properties.put_string("x");
  properties.write_int(point.x);
  properties.put_string("z");
  properties.write_int(point.z);
}

// Only values that differ from their defaults are written. make_trap_args puts the same defaults
// back for absent keys, so the two must change together.
void ltrap_t::write_properties(tree_writer_t& properties) const {
  lower_t::write_properties(properties);
  if (no != 0) {
    properties.put_string("no");
    properties.write_int(no);
  }
  if (ext) {
    properties.put_string("ext");
    properties.write_bool(true);
  }
  if (rem != kNoRemainingCount) {
    properties.put_string("rem");
    properties.write_int(rem);
  }
}

// The count is shown only below kNoRemainingCount: a trap named "Pit" with rem 3 reads "Pit(3)".
basic_string_t<char> ltrap_t::get_display_name() const {
  if (rem >= kNoRemainingCount) return get_name();
  basic_string_t<char> text;
  text.format("%s(%d)", get_name().c_str(), rem);
  return text;
}

void litem_t::write_properties(tree_writer_t& properties) const {
  lower_t::write_properties(properties);
  if (item.id != 0) {
    properties.put_string("item");
    data::encode_record(properties, item);
  }
}

basic_string_t<char> litem_t::get_name() const {
  return data::format_item_name(item, item_options(5, 10, 3, 8, true, true, false));
}

basic_string_t<char> litem_t::get_display_name() const {
  return data::format_item_name(item, item_options(3, 8, 3, 8, true, true, false));
}

basic_string_t<char> litem_t::get_label() const {
  return data::format_item_name(item, item_options(5, 10, 3, 8, false, false, true));
}

// Each coordinate falls back to 0 on its own, so a record with x 7 and no z gives {7, 0}. The
// range is not checked here; make_trap_args clamps the result.
grid_point_t read_cell(const packed_node_t& properties) {
  return {property_int(properties, "x").value_or(0), property_int(properties, "z").value_or(0)};
}

// The trap gets a fresh serial from the counter, not the one saved under "unit", so the order in
// which traps are restored decides their serials.
trap_args_t make_trap_args(system_t* owner, std::int32_t& counter, const info::unitinf_t* info,
                           const packed_node_t& properties) {
  trap_args_t args;
  args.owner = owner;
  args.serial = take_serial(counter);
  args.info = info;
  args.cell = clamp_saved_cell(read_cell(properties));
  args.no = property_int(properties, "no").value_or(0);
  const packed_node_t* ext = properties.find("ext");
  const packed_result_t<bool> hidden = ext != nullptr ? ext->as_bool() : packed_result_t<bool>{};
  // A failed conversion counts as false.
  args.ext = hidden.ok && hidden.value;
  args.rem = property_int(properties, "rem").value_or(kNoRemainingCount);
  return args;
}

bt_message_t& fill_unit_name(bt_message_t& message, const unit_t& unit) {
  // The low byte of the type is tested first and wins: 0x0101 gives [80ffff], 0x0100 gives
  // [ff8000], and a type with neither byte set gives the empty brackets.
  const wchar_t* colour = (unit.type & 0xFF) != 0 ? L"[80ffff]" : (unit.type & 0xFF00) != 0 ? L"[ff8000]" : L"[]";
  return fill_tag_narrow(message, tag_unit, unit.get_name(), colour);
}

bt_message_t& fill_lower_name(bt_message_t& message, const lower_t& object) {
  // Items go first because their label is built from the item record, not from the information
  // record's kind.
  if (const auto* item = dynamic_cast<const litem_t*>(&object)) {
    data::format_item_label(message, item->item);
    return message;
  }
  const std::int32_t kind = info_int(object.info, 12);
  if (kind >= 6 && kind <= 11) return fill_tag_narrow(message, tag_item, object.get_name(), L"[ffff40]");
  if ((kind >= 3 && kind <= 5) || kind == 12) return fill_tag_narrow(message, tag_trap, object.get_name(), L"[40ff40]");
  // Kinds outside 3 to 12 are named like a unit, with no colour passed.
  return fill_tag_narrow(message, tag_unit, object.get_name(), nullptr);
}

}  // namespace velkor::battle::unit
