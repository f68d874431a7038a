#pragma once
// The ten shortcut slots as the menus see them: which slot key was pressed, what a slot holds,
// whether a row's key may go into a slot, and registering or removing it.
#include <cstdint>
#include <utility>

#include "data/items/known_kinds.h"

namespace velkor::camp {

// The character whose race id this is owns the slots.
inline constexpr int32_t kShortcutOwnerRace = 10;
inline constexpr int32_t kShortcutSlotCount = 10;
// Row texts of the registration menu.
inline constexpr int32_t kRegisterRow = 76;
inline constexpr int32_t kRemoveRow = 77;

using shortcut_key_t = std::pair<int32_t, int32_t>;  // {id, extra}

// Slot 0 shows "1", slot 9 shows "0".
constexpr int32_t slot_digit(int32_t slot) { return (slot + 1) % 10; }

shortcut_key_t slot_key(int64_t value);
int64_t slot_value(shortcut_key_t key);

// The slot 0-9 whose key went down in this frame, or -1: the number bindings first (the pad
// only while no trigger is held), then a pad button with exactly one trigger held.
int32_t shortcut_key_index();
// The slot picked by a pad button with the triggers held (bit 1 first, bit 2 second); -1 when
// both or none are held or the button picks nothing.
int32_t pad_shortcut_slot(int triggers, uint32_t button);

struct registration_flags_t {
  bool can_register = false;
  bool already_here = false;
  bool operator==(const registration_flags_t&) const = default;
};

// Whether the key may go into the slot, and whether the slot holds it already.
registration_flags_t registration_flags(const data::shortcut_slots_t& slots, int32_t slot, shortcut_key_t key);

// Applies the register (76) or remove (77) request for the slot; false when nothing was
// written. The slot table is marked changed.
bool apply_registration(int32_t request, int32_t slot, shortcut_key_t key);

}  // namespace velkor::camp
