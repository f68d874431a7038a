#pragma once
// The small menu a slot key opens over a list row: put the row's key into the slot, take it out,
// or close. Another slot key while it is open moves it to that slot.
#include <cstdint>
#include <memory>

#include "camp/menu/menu_node.h"
#include "camp/menu/shortcut_slots.h"

namespace velkor::camp {

class register_shortcut_menu_t : public menu_node_t {
 public:
  register_shortcut_menu_t(std::weak_ptr<node_t> self, system_t* system, const path_t& parent_path, int32_t slot,
                           shortcut_key_t key, held_list_t cursor_entries);

  void build() override;
  void decide(const item_t* item, const any::CAny& payload, const inputter::state_t& state, bool flag) override;
  bool frame_input(const inputter::state_t& state) override;
  // The slot panel previews what the row under the cursor would leave in the slot.
  void describe(const item_t* item, held_list_t& held) override;

  // The register (76) or remove (77) request a row payload makes; 0 for a grey row and others.
  int32_t request_of(const any::CAny& payload) const;

  int32_t slot;
  shortcut_key_t key;
  held_list_t cursor_entries;  // the list's balloon entries stay shown while this menu is open
  registration_flags_t flags;
};

// Opens the registration menu for the slot from the list; false when it did not open.
bool open_register_shortcut(menu_node_t& from, int32_t slot, shortcut_key_t key, const inputter::state_t& state);

}  // namespace velkor::camp
