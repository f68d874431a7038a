#pragma once
// The record book's command list: the race list (74), the record book (75) and close (41). Each
// list command opens an item-list menu over it; the help balloon stays up while it lives.
#include <cstdint>
#include <memory>

#include "camp/menu/menu_node.h"

namespace velkor::camp {

class record_menu_t : public menu_node_t {
 public:
  static constexpr int32_t kCaption = 73;
  static constexpr int32_t kRaceList = 74;
  static constexpr int32_t kRecordBook = 75;
  static constexpr int32_t kClose = 41;

  class plugin_t;
  class data_t;
  class active_data_t;
  class inactive_data_t;

  record_menu_t(std::weak_ptr<node_t> self, system_t* system, const path_t& parent_path);
  ~record_menu_t() override;

  void build() override;
  void add_rows(widget::menu::menu_t& list, cursor_memory_t& cursor);
  void decide(const item_t* item, const any::CAny& payload, const inputter::state_t& state, bool flag) override;
  void describe(const item_t* item, held_list_t& held) override;

 private:
  std::shared_ptr<void> balloon_;
  menu_point_t position_;
};

// Opens the record book's command list over parent: "se001" when it opened, else "se003".
bool open_record_menu(menu_node_t& parent, const inputter::state_t& state);

}  // namespace velkor::camp
