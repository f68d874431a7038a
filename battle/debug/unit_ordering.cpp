/*
 * Ranks units and floor objects with strict less-than tests, so the same battle state lists in the
 * same order. party_order_less() compares the keys built by party_order_key() and falls back on
 * the info id. floor_object_less() compares info ids, then item contents through compare_items(),
 * then serials.
 */
#include "battle/debug/unit_ordering.h"

#include <cstring>

#include "battle/unit/object.h"
#include "battle/unit/valet.h"
#include "data/items/item_text.h"

namespace velkor::battle {
namespace {

// The largest 32-bit signed value, so such units follow the player and the unflagged companions.
constexpr std::int32_t kOthersRank = 0x7FFFFFFF;

std::int32_t info_id(const unit::object_t& object) { return object.info != nullptr ? object.info->id : 0; }

// The item-name options that leave out the icon, the colour tag and the level sign.
string_t dump_item_text(const data::item_t& item) {
  data::item_name_options_t options;
  options.name_index = 0;
  options.first_ability_index[0] = 5;
  options.first_ability_index[1] = 10;
  options.later_ability_index[0] = 3;
  options.later_ability_index[1] = 8;
  return data::format_item_name(item, options);
}

// -1, 0 or 1 at the first difference of the two items.
int compare_items(const data::item_t& a, const data::item_t& b) {
  // Cheap fields decide first; the formatted name is built only when they tie. Wear level counts
  // between two pieces of equipment, stack and decay between two other items.
  if (a.id != b.id) return a.id < b.id ? -1 : 1;
  if (a.flags != b.flags) return a.flags < b.flags ? -1 : 1;
  if (a.is_equipment() && b.is_equipment()) {
    if (a.level != b.level) return a.level < b.level ? -1 : 1;
  } else if (!a.is_equipment() && !b.is_equipment()) {
    if (a.stack_count != b.stack_count) return a.stack_count < b.stack_count ? -1 : 1;
    if (a.decay < b.decay) return -1;
    if (b.decay < a.decay) return 1;
  }
  const string_t text_a = dump_item_text(a);
  const string_t text_b = dump_item_text(b);
  const int order = std::strcmp(text_a.c_str(), text_b.c_str());
  return order < 0 ? -1 : order > 0 ? 1 : 0;
}

}  // namespace

party_order_key_t party_order_key(const unit::unit_t& unit) {
  if ((unit.type & 0x01) != 0) return {-1, false};
  if ((unit.type & 0x02) != 0) {
    // A unit with the companion bit but another class falls through to kOthersRank.
    if (const auto* valet = dynamic_cast<const unit::valet_unit_t*>(&unit)) {
      return {static_cast<std::int32_t>(valet->order_key.order), valet->order_key.late};
    }
  }
  return {kOthersRank, false};
}

bool party_order_less(const unit::unit_t& a, const unit::unit_t& b) {
  const party_order_key_t ka = party_order_key(a);
  const party_order_key_t kb = party_order_key(b);
  // The flag outweighs the rank: a flagged companion of rank 2 still follows an unflagged unit of
  // kOthersRank.
  if (ka.flag != kb.flag) return !ka.flag && kb.flag;
  if (ka.rank != kb.rank) return ka.rank < kb.rank;
  return info_id(a) < info_id(b);
}

bool floor_object_less(const unit::lower_t& a, const unit::lower_t& b) {
  if (info_id(a) != info_id(b)) return info_id(a) < info_id(b);
  const auto* item_a = dynamic_cast<const unit::litem_t*>(&a);
  const auto* item_b = dynamic_cast<const unit::litem_t*>(&b);
  if (item_a != nullptr && item_b != nullptr) {
    const int order = compare_items(item_a->item, item_b->item);
    if (order != 0) return order < 0;
  }
  return a.serial < b.serial;
}

}  // namespace velkor::battle
