#pragma once
// The one menu node behind every item-like camp list: its plugin decides what the list holds, a
// decide callback what choosing a row does; the node adds the organize, heading, empty and close
// lines, turns pages and maps every decision to a menu result.
#include <cstdint>
#include <functional>
#include <memory>

#include "camp/items/itemlike_plugin.h"
#include "camp/items/organizable.h"
#include "camp/menu/menu_node.h"
#include "scene/node/inputter.h"

namespace velkor::camp {

class itemlike_menu_t : public menu_node_t, public inputter::node_t, public organizable_t {
 public:
  static constexpr int32_t kInputPriority = static_cast<int32_t>(0x80000007u);
  static constexpr int32_t kClose = 41;
  static constexpr int32_t kOrganize = 49;
  static constexpr int32_t kEmpty = 127;
  static constexpr uint32_t kHeadingColour = 0xff00ffffu;
  static constexpr uint32_t kOrganizedColour = 0xff40ff80u;

  using decide_t = std::function<int32_t(itemlike_menu_t& menu, const item_t* item, const itemlike_data_t& row,
                                         const inputter::state_t& state, bool flag)>;

  itemlike_menu_t(std::weak_ptr<camp::node_t> self, system_t* system, const path_t& parent_path,
                  std::unique_ptr<itemlike_plugin_t> plugin, decide_t decide);
  ~itemlike_menu_t() override;

  float offset_x(float left, float width, float dx) override { return plugin_->offset_x(left, width, dx); }
  void build() override;
  int filter_input(int input_id, bool is_repeat, bool by_pointer) override;
  void decide(const item_t* item, const any::CAny& payload, const inputter::state_t& state, bool flag) override;
  void cancel(const inputter::state_t& state, bool flag) override;
  void describe(const item_t* item, held_list_t& held) override;
  void after_open(menu_node_t& node, widget::menu::menu_t& menu) override;
  // Registered with the camp's input the first time the menu is attached.
  void attach(bool first) override;
  // The list's own input, ahead of its widget's, while the list is shown in front: a slot key
  // over a registrable row opens the registration menu for that slot, or picks the slot's row.
  void input(const inputter::state_t& state) override;
  void on_switch_player(int value) override;

  bool organize_disabled() override { return organize_disabled_; }
  std::vector<data::item_t>* items() override;
  void organize(int32_t value) override;
  std::unique_ptr<itemlike_data_t> make_data(const data::item_t& item, int32_t index) override;

  itemlike_plugin_t& plugin() { return *plugin_; }
  bool is_enabled() { return plugin_->is_enabled(); }
  // Rebuilds after the plugin turned its page.
  void page_turned();

 private:
  void fill(widget::menu::menu_t& list, cursor_memory_t& cursor, bool turned, bool show_organize);
  bool add_heading(widget::menu::menu_t& list);
  void add_empty_line(widget::menu::menu_t& list, bool prefixed);
  void set_title(widget::menu::menu_t& list);
  void set_page_arrows(widget::menu::menu_t& list);
  void organize_plugin_items();
  int32_t closing_result(int32_t result, const inputter::state_t& state);
  organizable_t* organizable_plugin() { return dynamic_cast<organizable_t*>(plugin_.get()); }

  std::unique_ptr<itemlike_plugin_t> plugin_;
  std::shared_ptr<void> balloon_;
  decide_t decide_;
  menu_point_t position_;
  bool organize_disabled_ = true;
  bool page_turned_ = false;
};

// Opens a list under parent with the standard decide (the row's own); "se001" when it opened,
// else "se003" and the plugin is dropped.
bool open_item_list(menu_node_t& parent, std::unique_ptr<itemlike_plugin_t> plugin, const inputter::state_t& state);

// The organize setting ("BtlSortMode"): 0 no organize line, 1 none in battle, 2 shown, 3 organize
// on every build.
int32_t organize_setting();

}  // namespace velkor::camp
