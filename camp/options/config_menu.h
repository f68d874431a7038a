#pragma once
// The options menu: opens the key configuration and the game options, calls up
// the system menu, leaves the camp, or closes.
#include <cstdint>
#include <memory>

#include "camp/callbacks/key_binding_callbacks.h"
#include "camp/menu/menu_node.h"

namespace velkor::camp {

enum config_row_id : int32_t {
  kConfigClose = 41,
  kConfigKeys = 61,
  kConfigGameOptions = 66,
  kConfigCaption = 67,
  kConfigLeave = 72,
  kConfigSystemMenu = 80,
};

class config_menu_t : public menu_node_t, public config_menu_steps_t {
 public:
  config_menu_t(std::weak_ptr<node_t> self, system_t* system, const path_t& parent_path);

  void build() override;
  void decide(const item_t* item, const any::CAny& payload, const inputter::state_t& state, bool flag) override;
  void describe(const item_t* item, held_list_t& held) override;
  void build_option_rows(widget::menu::menu_t& menu, cursor_memory_t& cursor) override;

  std::shared_ptr<void> balloon;
  menu_point_t position;

 private:
  void leave(const inputter::state_t& state, bool flag);
};

// Opens the options menu over parent: "se001" when it opened, else "se003".
bool open_config_menu(menu_node_t& parent, const inputter::state_t& state);

// The chosen row of `menu` keeps its highlight colours while a child is open.
void highlight_row(menu_node_t& menu, int32_t code);

// The balloon help of a row whose code is a battle text id (text 1 of the entry
// is the body).
void describe_code(system_t* system, const menu_node_t& menu, const menu_node_t::item_t* item,
                   menu_node_t::held_list_t& held);

}  // namespace velkor::camp
