#pragma once
// The behaviour every camp menu inherits: building its list menu widget and restoring the cursor
// after a rebuild, feeding it input, following the cursor with descriptions, and closing one or
// several levels of the menu tree by a menu result.
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <list>
#include <memory>
#include <vector>

#include "camp/menu/camp_node.h"
#include "platform/gfx/math/d3dx_math.h"
#include "vlib/any.h"
#include "widget/list_menu.h"

namespace velkor::inputter {
struct state_t;
}

namespace velkor::camp {

// Where a menu's cursor was: scroll offset (NaN: none), row (kNoRow: none, negative: from the
// end), page and page count of a paged list.
struct cursor_memory_t {
  static constexpr int32_t kNoRow = static_cast<int32_t>(0x80000000u);

  float scroll = std::numeric_limits<float>::quiet_NaN();
  int32_t row = kNoRow;
  int32_t page = 0;
  int32_t page_count = 1;
};

// A screen point with unset coordinates at kUnset.
struct menu_point_t {
  static constexpr int32_t kUnset = static_cast<int32_t>(0x80000000u);

  int32_t x = kUnset;
  int32_t y = kUnset;
};

// What a menu's decide answers; the values above 0 close levels of the menu tree.
enum result_id : int32_t {
  result_none = 0,
  result_refresh = 1,
  result_close = 2,
  result_close_and_parent = 3,
  result_close_to_first_level = 4,
  result_close_to_command_menu = 5,
  result_close_all = 6,
};

class menu_node_t : public node_t, public on_switch_player_t, public suicider::has_on_suicide {
 public:
  using menu_ptr = std::shared_ptr<widget::menu::menu_t>;
  using item_t = widget::menu::menu_t::Item;
  using held_list_t = std::vector<std::shared_ptr<void>>;
  using setup_t = std::function<void(widget::menu::menu_t& menu, cursor_memory_t& cursor)>;

  menu_node_t(std::weak_ptr<node_t> self, system_t* system, const path_t& parent_path);
  ~menu_node_t() override;

  void attach(bool first) override;
  void refresh() override;
  void reannounce_cursor() override;
  virtual float offset_x(float left, float width, float dx) { return left + width + dx; }
  virtual void build() = 0;
  // A non-zero answer replaces the widget's own translation of the input.
  virtual int filter_input(int input_id, bool is_repeat, bool by_pointer) {
    (void)input_id, (void)is_repeat, (void)by_pointer;
    return 0;
  }
  virtual void take_argument(int) {}
  virtual void decide(const item_t* item, const any::CAny& payload, const inputter::state_t& state, bool flag) = 0;
  virtual void cancel(const inputter::state_t& state, bool flag);
  virtual void describe(const item_t* item, held_list_t& held) { (void)item, (void)held; }
  virtual void after_open(menu_node_t& node, widget::menu::menu_t& menu) { (void)node, (void)menu; }
  // Asked once per fresh input while the menu has the input; true takes it.
  virtual bool frame_input(const inputter::state_t& state) { (void)state; return false; }

  void on_switch_player(int) override { reannounce_cursor(); }
  void on_suicide(bool by_owner) override;

  menu_ptr open_menu(int kind, menu_point_t position, int rows, float width, int option, int mask,
                     const setup_t& setup);
  menu_ptr open_menu_at(int kind, menu_point_t position, int rows, float width, int option, const setup_t& setup);
  menu_ptr open_default_menu(const setup_t& setup);

  // Opens the child `make` builds; true when the child has its menu widget: the cursor is then
  // remembered for the rebuild after the child and the input is consumed.
  bool open_child(const inputter::state_t& state, const std::function<std::shared_ptr<menu_node_t>()>& make);

  cursor_memory_t capture_cursor() const;
  const item_t* current_item() const;
  void on_cursor_moved(widget::menu::menu_t& menu, int row, int column);
  void bring_to_focus();

  // Consumes the input and acts on a handled result (0 to 6); false for any other value.
  bool apply_result(int32_t result, const inputter::state_t& state);
  void close();
  void close_to_first_level();
  void close_to_command_menu();
  void close_all();

  // Where a child menu opens: the nearest menu's right edge less 7, and y 133.
  menu_point_t child_position();
  menu_point_t row_position(float dx, int row);

  const menu_ptr& menu() const { return menu_; }

  bool first_open = true;
  cursor_memory_t cursor;
  held_list_t held;

 protected:
  void release_held();

 private:
  menu_ptr menu_;
};

// Camp nodes, the one focused last at the end, each once.
extern std::list<std::weak_ptr<node_t>> focus_stack;

// Re-shows the focused menu's descriptions (after the system menu closed over the camp).
void reannounce_focused();

inline uint32_t enabled_colour(bool enabled) { return enabled ? 0xffffffffu : 0xff808080u; }

}  // namespace velkor::camp
