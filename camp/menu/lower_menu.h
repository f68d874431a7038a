#pragma once
// The short command list for what lies at the player's feet in a battle: the first floor item
// (use or equip, the three throws, pick up, swap) or, without items, the first other record of
// the tile (step on it).
#include <cstdint>
#include <memory>

#include "camp/menu/menu_node.h"
#include "camp/panel/balloon_viewer.h"
#include "data/items/item_record.h"

namespace velkor::camp {

struct floor_lists_t;

enum lower_command_id : int32_t {
  kLowerUse = 81,
  kLowerEquip = 82,
  kLowerThrow = 84,
  kLowerThrowMode1 = 85,
  kLowerThrowMode2 = 86,
  kLowerPickUp = 88,
  kLowerSwap = 89,
  kLowerStepOn = 93,
  kLowerClose = 41,
};

class lower_menu_t : public menu_node_t {
 public:
  lower_menu_t(std::weak_ptr<node_t> self, system_t* system, const path_t& parent_path, const floor_lists_t& source);

  void build() override;
  void decide(const item_t* item, const any::CAny& payload, const inputter::state_t& state, bool flag) override;
  void describe(const item_t* item, held_list_t& held) override;
  void on_switch_player(int) override;

  menu_point_t position;
  std::shared_ptr<data::item_t> item;
  const info::unitinf_t* object = nullptr;
  balloon_viewer_t::handle_t balloon;
  std::shared_ptr<void> balloon_shown;
  std::shared_ptr<void> description;
  bool not_equipment = true;

 private:
  void fill(widget::menu::menu_t& menu);
  void add_command(widget::menu::menu_t& menu, int32_t id, bool enabled);
  // The interface's answer for a command (−1: nothing done); clears done when the command plays
  // no sound of its own.
  int32_t run_command(int32_t id, const inputter::state_t& state, bool& done, bool& opened_list);
  void open();
};

// Opens the lower menu for source over parent: "se001" when it opened, else "se003".
bool open_lower_menu(menu_node_t& parent, const inputter::state_t& state, const floor_lists_t& source);

}  // namespace velkor::camp
