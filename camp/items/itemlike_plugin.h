#pragma once
// The policy of an item-list menu: which rows, how wide, how many lines, what the title says,
// whether it pages, what a command line and cancel do. The defaults give a plain 15-line list.
#include <cstdint>
#include <memory>

#include "camp/items/itemlike_data.h"

namespace velkor::widget::menu {
class menu_t;
}

namespace velkor::camp {

struct cursor_memory_t;

// A plugin's way of giving no answer: the menu keeps its own result.
inline constexpr int32_t kNoAnswer = -2;
// Item flags of heading lines and titles: drawn, never chosen.
inline constexpr int kHeadingItemFlags = 26;

class itemlike_plugin_t {
 public:
  struct position_t {
    int32_t x;
    int32_t y;
  };

  explicit itemlike_plugin_t(system_t* system) : system(system) {}
  virtual ~itemlike_plugin_t() = default;
  itemlike_plugin_t(const itemlike_plugin_t&) = delete;
  itemlike_plugin_t& operator=(const itemlike_plugin_t&) = delete;

  virtual float offset_x(float left, float width, float offset) { return left + width + offset; }
  virtual int visible_rows() { return 15; }
  virtual int width() { return 337; }
  virtual void adjust_position(position_t& position) { (void)position; }
  virtual void on_filled(itemlike_menu_t& menu, widget::menu::menu_t& list, cursor_memory_t& cursor) {
    (void)menu, (void)list, (void)cursor;
  }
  virtual void after_open(itemlike_menu_t& menu, widget::menu::menu_t& list) { (void)menu, (void)list; }
  virtual string_t title() = 0;
  virtual string_t title_right() { return string_t(); }
  virtual string_t header_left() { return string_t(); }
  virtual string_t header_right() { return string_t(); }
  virtual string_t command_prefix() { return string_t(); }
  virtual int32_t empty_text_id() { return 127; }
  virtual void fill(widget::menu::menu_t& list, itemlike_menu_t& menu) = 0;
  virtual int32_t initial_row() { return -1; }
  virtual bool has_close_line() { return false; }
  virtual bool uses_command_19() { return false; }
  virtual bool digit_picks_row() { return false; }
  virtual bool is_enabled() { return true; }
  virtual bool rebuild_on_switch(itemlike_menu_t& menu) { (void)menu; return false; }
  virtual bool digit_registers_shortcut() { return false; }
  virtual bool uses_balloon() { return true; }
  virtual bool in_battle();
  virtual bool is_paged() { return false; }
  virtual int32_t current_page() { return 0; }
  virtual int32_t page_count() { return 1; }
  virtual bool turn_page(int8_t step, bool clamp) { (void)step, (void)clamp; return false; }
  virtual void set_organize_shown(bool shown) { (void)shown; }
  virtual int32_t resolve_row(itemlike_menu_t& menu, bool to_last, int32_t wanted) {
    (void)menu, (void)to_last;
    return wanted;
  }
  virtual int32_t auto_organize_mode() { return 0; }
  virtual int32_t on_decide(velkor::text_id id, bool enabled, const inputter::state_t& state, itemlike_menu_t& menu,
                            held_handles_t& held);
  virtual int32_t on_close(const inputter::state_t& state) { (void)state; return kNoAnswer; }

  system_t* system;
};

// Adds one data line made from the row; the line's payload keeps the row alive.
void add_item_row(widget::menu::menu_t& list, std::unique_ptr<itemlike_data_t> row);

}  // namespace velkor::camp
