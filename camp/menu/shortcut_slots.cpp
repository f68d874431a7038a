/*
 * Packs and unpacks slot values, finds the slot whose key was pressed, and checks and writes
 * registrations. A slot is one 64-bit number holding an id and an extra value, and 0 is an empty
 * slot. registration_flags only answers whether a key fits, while apply_registration writes
 * without asking it, so a caller has to check first.
 */
#include "camp/menu/shortcut_slots.h"

#include "data/items/equipment.h"
#include "data/items/item_record.h"
#include "data/keys/key_config.h"
#include "data/sections/game_sections.h"
#include "device/input/input_application.h"
#include "device/input/input_bindings.h"
#include "vlib/records/fld_table_records.h"
#include "vlib/records/info_lookups.h"

namespace velkor::camp {
namespace {

constexpr int32_t kFirstSlotCommand = 100;
constexpr uint32_t kSlotPadButtons = 6;

// These ids pass without a look at the owner's mastery list.
bool is_always_registrable_command(int32_t id) {
  return id == 0x10000001 || id == 0x10000050 || id == 0x10000051 || id == 0x10000052;
}

// An id without an item record counts as wearable; otherwise a result of 0 from the equip check
// means no objection.
bool owner_may_wear(int32_t id) {
  const info::unitinf_t* kind = info::find_unitinf(id);
  if (kind == nullptr) return true;
  data::item_t item;
  item.init(kind, 0);
  return data::check_equip_by(item, kShortcutOwnerRace) == 0;
}

bool owner_masters(int32_t id) {
  if (is_always_registrable_command(id)) return true;
  const info::masterinf_t* mastery = info::find_masterinf(kShortcutOwnerRace);
  if (mastery == nullptr) return true;
  for (const info::masterinf_t::entry_t& entry : mastery->entries)
    if (entry.skill_id == id) return true;
  return false;
}

}  // namespace

// The id is the low half and the extra the high half: 0x0000000502000010 gives {0x02000010, 5}.
// Shifting an unsigned value keeps the sign out of the extra.
shortcut_key_t slot_key(int64_t value) {
  const auto bits = static_cast<uint64_t>(value);
  return {static_cast<int32_t>(bits & 0xffffffffu), static_cast<int32_t>(bits >> 32)};
}

// Each half goes through uint32_t first; a negative id widened directly would fill the extra's
// half with ones.
int64_t slot_value(shortcut_key_t key) {
  return static_cast<int64_t>(uint64_t{static_cast<uint32_t>(key.first)} |
                              uint64_t{static_cast<uint32_t>(key.second)} << 32);
}

// Trigger 1 covers slots 0 to 4 and trigger 2 slots 5 to 9. Buttons 4 and 5 share the fifth place,
// so trigger 2 with button 5 gives 5 + 4 = 9.
int32_t pad_shortcut_slot(int triggers, uint32_t button) {
  if ((triggers != 1 && triggers != 2) || button >= kSlotPadButtons) return -1;
  const int32_t first = triggers == 1 ? 0 : 5;
  return first + static_cast<int32_t>(button < 4 ? button : 4);
}

int32_t shortcut_key_index() {
  data::KEYCFG& config = data::KEYCFG::instance();
  const data::KEYCFG::device_mask_t mask = data::KEYCFG::device_mask_t::make(true);
  for (int32_t slot = 0; slot < kShortcutSlotCount; ++slot) {
    // Slot n is bound to command 100 + n; if several fire in one frame, the lowest slot wins.
    data::KEYCFG::overlapable_t* binding = config.secondary(kFirstSlotCommand + slot);
    if (binding != nullptr && binding->trigger(mask, false).fired) return slot;
  }
  const int triggers = DIApplication::GetTriggerState();
  for (uint32_t button = 0; button < kSlotPadButtons; ++button) {
    const int32_t slot = pad_shortcut_slot(triggers, button);
    if (slot >= 0 && PadButtonPushed(button)) return slot;
  }
  return -1;
}

registration_flags_t registration_flags(const data::shortcut_slots_t& slots, int32_t slot, shortcut_key_t key) {
  if (key.first == 0 || slot < 0 || slot >= kShortcutSlotCount) return {false, false};
  // The extra is compared too, so the same item with another level is not "already here".
  if (slot_key(slots[static_cast<size_t>(slot)]) == key) return {false, true};
  // The top byte tells the kind of id: 0x02 is checked for wearing, 0x10 for mastery, and the rest
  // is accepted.
  switch (static_cast<uint32_t>(key.first) >> 24) {
    case 0x02:
      return {owner_may_wear(key.first), false};
    case 0x10:
      return {owner_masters(key.first), false};
    default:
      return {true, false};
  }
}

bool apply_registration(int32_t request, int32_t slot, shortcut_key_t key) {
  if (slot < 0 || slot >= kShortcutSlotCount) return false;
  if (request != kRegisterRow && request != kRemoveRow) return false;
  // The arguments are checked before modify(), because that call marks the table as changed.
  data::shortcut_slots_t& slots = data::shortcuts_section().modify();
  slots[static_cast<size_t>(slot)] = request == kRegisterRow ? slot_value(key) : 0;
  return true;
}

}  // namespace velkor::camp
