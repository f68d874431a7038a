#pragma once
// The item record of the game data: a kind id, its information record and the per-piece state
// (identification, curse, stack count or wearer, decay or plus level, two added abilities).
#include <cstdint>
#include <functional>

#include "data/passives/passive_table.h"
#include "vlib/random/xorshift.h"

namespace velkor::data {

// The kinds of item records: equipment (7 to 9) and ordinary items (6, 10, 11).
inline bool is_equipment_type(int32_t type) { return type >= 7 && type <= 9; }
inline bool is_ordinary_type(int32_t type) { return type == 6 || type == 10 || type == 11; }

// The flag bits of an item that a script's flag request never changes.
inline constexpr uint32_t item_flags_kept_mask = 0x0001fd5f;

struct item_t {
  static constexpr uint32_t kEquipment = 0x01;
  static constexpr uint32_t kUnidentified = 0x08;
  static constexpr uint32_t kIdentified = 0x10;
  static constexpr uint32_t kCursed = 0x20;
  static constexpr uint32_t kMark = 0x200;

  int32_t id = 0;  // 0: no item
  const info::unitinf_t* info = nullptr;
  uint32_t flags = 0;
  int32_t stack_count = 0;  // ordinary items
  int32_t wearer = 0;       // equipment: the race that wears it, 0 when not worn
  float decay = 0.0f;       // ordinary items
  int32_t level = 0;        // equipment: the plus level
  int32_t abilities[2] = {0, 0};  // equipment: a value 0 or below is an empty slot

  // Sets up a record of info's kind. Mode 0 leaves the identification open, 1 makes it
  // unidentified, 2 and above identified.
  void init(const info::unitinf_t* kind_info, int mode);

  bool is_equipment() const { return (flags & kEquipment) != 0; }
  bool is_cursed() const { return (flags & kCursed) != 0; }
  bool has_mark() const { return (flags & kMark) != 0; }
  int32_t item_type() const;  // 0 without information record
  // 1 for equipment, else the stack count.
  int32_t count() const { return is_equipment() ? 1 : stack_count; }
  bool is_identified() const;
  bool is_worn_cursed() const { return is_equipment() && is_cursed() && wearer != 0; }
  // The low flag byte with an open identification replaced by the kind's default.
  uint32_t normalised_flag_byte() const;
  // 2 when the kind has two ability slots, else 1.
  int slot_count() const;

  void make_identified();    // nothing for id 0
  void make_unidentified();  // nothing for id 0

  bool can_stack_with(const item_t& other) const;
  friend bool operator==(const item_t& left, const item_t& right);
  friend bool operator<(const item_t& left, const item_t& right);
};

}  // namespace velkor::data
