/*
 * Sets up item records and settles how they are identified, stacked and sorted. A piece may leave
 * its identification open, with neither of the two flag bits set, and then the kind's default
 * decides. The comparisons build a key that resolves this first, so an open piece matches one that
 * carries the same state explicitly.
 */
#include "data/items/item_record.h"

#include <tuple>

namespace velkor::data {
namespace {

// The mask drops bits 0x02, 0x04 and 0x40, so pieces that differ only there still stack.
uint32_t stack_key(const item_t& item) { return (item.flags & ~0xFFu) | (item.normalised_flag_byte() & 0xb9); }

}  // namespace

void item_t::init(const info::unitinf_t* kind_info, int mode) {
  *this = item_t();
  info = kind_info;
  id = kind_info != nullptr ? kind_info->id : 0;
  flags = kind_info != nullptr && is_equipment_type(kind_info->kind) ? kEquipment : 0;
  if (id != 0) {
    if (mode == 1) flags |= kUnidentified;
    if (mode >= 2) flags = (flags & kEquipment) | kIdentified;
  }
  // Equipment keeps a stack count of 0; count() answers 1 for it.
  if (!is_equipment()) stack_count = 1;
}

int32_t item_t::item_type() const { return info != nullptr ? info->kind : 0; }

bool item_t::is_identified() const {
  if (id == 0) return false;
  if (flags & kIdentified) return true;
  if (flags & kUnidentified) return false;
  return info != nullptr && (info->flags1 & info::unitinf_t::kIdentifiedByDefault);
}

uint32_t item_t::normalised_flag_byte() const {
  uint32_t byte = flags & 0xFF;
  if ((byte & 0x18) == 0) {
    const bool by_default = id != 0 && info != nullptr && (info->flags1 & info::unitinf_t::kIdentifiedByDefault);
    byte |= by_default ? kIdentified : kUnidentified;
  }
  return byte;
}

int item_t::slot_count() const {
  return info != nullptr && (info->flags1 & info::unitinf_t::kTwoAbilitySlots) ? 2 : 1;
}

void item_t::make_identified() {
  if (id != 0) flags = (flags & ~kUnidentified) | kIdentified;
}

// Clears the opposite bit too, because is_identified tests kIdentified first and would let it win.
void item_t::make_unidentified() {
  if (id != 0) flags = (flags & ~kIdentified) | kUnidentified;
}

// Wearer, stack count and decay are left out here; operator== adds them.
bool item_t::can_stack_with(const item_t& other) const {
  if (id != other.id || stack_key(*this) != stack_key(other)) return false;
  if (is_equipment() != other.is_equipment()) return false;
  if (!is_equipment()) return true;
  return level == other.level && abilities[0] == other.abilities[0] && abilities[1] == other.abilities[1];
}

bool operator==(const item_t& left, const item_t& right) {
  if (!left.can_stack_with(right)) return false;
  if (left.is_equipment()) return left.wearer == right.wearer;
  return left.stack_count == right.stack_count && left.decay == right.decay;
}

// Orders by the same fields that operator== compares, so records of which neither sorts first are
// equal, as long as decay is not NaN.
bool operator<(const item_t& left, const item_t& right) {
  if (left.id != right.id) return left.id < right.id;
  if (stack_key(left) != stack_key(right)) return stack_key(left) < stack_key(right);
  if (left.is_equipment() != right.is_equipment()) return !left.is_equipment();
  if (!left.is_equipment()) {
    if (left.stack_count != right.stack_count) return left.stack_count < right.stack_count;
    return left.decay < right.decay;
  }
  return std::tie(left.level, left.abilities[0], left.abilities[1], left.wearer) <
         std::tie(right.level, right.abilities[0], right.abilities[1], right.wearer);
}

}  // namespace velkor::data
