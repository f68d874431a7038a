#pragma once
// The sub-menus opened for one row of an item list: they hold their own copy of the row. The
// command form runs integer command ids, saves the battle after a command that acted, and
// explains a refused command with its text.
#include <cstdint>
#include <memory>

#include "camp/items/itemlike_data.h"
#include "camp/menu/menu_node.h"

namespace velkor::camp {

class itemlike_submenu_t : public menu_node_t {
 public:
  itemlike_submenu_t(std::weak_ptr<node_t> self, system_t* system, const path_t& parent_path,
                     const itemlike_data_t& row)
      : menu_node_t(std::move(self), system, parent_path), row(row.clone()) {}

  std::unique_ptr<itemlike_data_t> row;
};

class itemlike_submenu_ex : public itemlike_submenu_t {
 public:
  using itemlike_submenu_t::itemlike_submenu_t;

  void decide(const item_t* item, const any::CAny& payload, const inputter::state_t& state, bool flag) override;
  void describe(const item_t* item, held_list_t& held) override;

  // A menu result: below 0 refused, else as for apply_result.
  virtual int32_t run_command(int32_t command_id, const inputter::state_t& state, bool flag) = 0;
  virtual void command_help(int32_t command_id, held_list_t& held) = 0;
};

// The payload's command id; 0 for a payload that is not a number or does not fit.
int32_t command_id_of(const any::CAny& payload);

}  // namespace velkor::camp
