#pragma once
// The plugin of the lists over one of the three item lists: ten items a page with the page
// number in the title, and organizing of the list shown.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "camp/items/itemlike_plugin.h"
#include "camp/items/organizable.h"

namespace velkor::data {
class item_list_t;
}

namespace velkor::camp {

// Page count of a list of n records, ten a page; an empty list has one page.
int32_t page_count_for(uint64_t record_count);
// The page clamped into the pages there are.
int32_t clamp_page(int64_t page, int32_t page_count);

class paged_item_plugin_t {
 public:
  static constexpr int32_t kPerPage = 10;

  // Turns by step (negative back, positive on); wraps unless clamp; false for step 0.
  bool turn(int8_t step, bool clamp);

  int32_t current_page = 0;
  uint32_t page_total = 1;
  bool paged = true;
  bool organize_shown = true;
  // Rebuilds the owning menu after a page turn; empty while no menu shows the list.
  std::function<void()> refresh_owner;
};

class packed_itemlike_plugin_t : public virtual itemlike_plugin_t, public organizable_t, public paged_item_plugin_t {
 public:
  packed_itemlike_plugin_t(system_t* system, data::item_list_t* list);

  int visible_rows() override;
  string_t title_right() override;
  string_t command_prefix() override { return "{00}{00}"; }
  void fill(widget::menu::menu_t& list, itemlike_menu_t& menu) override;
  bool is_paged() override { return paged; }
  int32_t current_page() override { return paged_item_plugin_t::current_page; }
  int32_t page_count() override { return static_cast<int32_t>(page_total); }
  bool turn_page(int8_t step, bool clamp) override;
  void set_organize_shown(bool shown) override { organize_shown = shown; }
  int32_t resolve_row(itemlike_menu_t& menu, bool to_last, int32_t wanted) override;
  bool rebuild_on_switch(itemlike_menu_t& menu) override;

  bool organize_disabled() override { return false; }
  std::vector<data::item_t>* items() override;
  void organize(int32_t value) override;

  // "%s %u/%u": text 0/id, the records in the list and its capacity.
  string_t count_title(int32_t text);
  // The rows of the current page (every row when not paged), as fill adds them.
  void fill_page(const std::vector<data::item_t>& records,
                 const std::function<void(std::unique_ptr<itemlike_data_t>)>& add);

  data::item_list_t* list;
};

}  // namespace velkor::camp
