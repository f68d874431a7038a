#pragma once
// The game-options list: three on/off battle settings and the four
// item-organizing modes, each stored in the settings file as soon as it is
// chosen.
#include <cstdint>
#include <memory>
#include <string>

#include "camp/callbacks/key_binding_callbacks.h"
#include "camp/menu/menu_node.h"

namespace velkor::camp {

enum any_config_row_id : int32_t {
  kOptionsCaption = 66,
  kSkipEnableRow = 68,
  kTextVisibleRow = 69,
  kExclamationRow = 70,
  kSortCaption = 173,
};

// "{00}" leads every label, indented labels twice; a chosen value gets a column
// of its own with the mark "{20}".
std::string format_option_label(const std::string& text, bool on, bool indent);

class any_config_menu_t : public menu_node_t, public any_config_menu_steps_t {
 public:
  any_config_menu_t(std::weak_ptr<node_t> self, system_t* system, const path_t& parent_path);

  void build() override;
  void decide(const item_t* item, const any::CAny& payload, const inputter::state_t& state, bool flag) override;
  void describe(const item_t* item, held_list_t& held) override;
  void build_group_rows(widget::menu::menu_t& menu, cursor_memory_t& cursor) override;

  std::shared_ptr<void> balloon;
  menu_point_t position;
  // While it lives, settings changed elsewhere (the settings dialog) rebuild the rows.
  std::shared_ptr<int> settings_token;

 private:
  void changed(bool stored);
};

}  // namespace velkor::camp
