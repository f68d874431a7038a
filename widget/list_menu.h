#pragma once
// The list menu of the camp screens and the battle's message boxes: rows with payloads drawn in
// a menu frame, optionally with a right-hand value column, built on one grid menu that it lays
// out every frame from its own properties and drives through callbacks. Decides and cancels
// reach the owner's handlers with the chosen row's payload.
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "menu2/grid_menu.h"
#include "platform/gfx/math/d3dx_math.h"
#include "scene/node/draw.h"
#include "scene/node/inputter.h"
#include "vlib/any.h"
#include "vlib/text/basic_string.h"
#include "widget/list_menu_buttons.h"
#include "widget/widget_base.h"

class D3DFont;

namespace velkor::widget::menu {

// The outline colour every new list menu copies into its items (0: none).
extern uint32_t default_outline_colour_setting;
// List menus alive now.
extern int live_menu_count;

class menu_t : public draw::node_t,  // not copyable through it
               public inputter::node_t,
               public std::enable_shared_from_this<menu_t>,
               public writable_position_t<menu_t>,
               public writable_align_t<menu_t> {
 public:
  using Item = menu2::CMenu2Item;
  using Grid = menu2::CMenu2;

  struct value_column_t {
    std::shared_ptr<D3DFont> font;
    float offset[2] = {0, 0};
  };
  struct action_t {
    int id;
    uint8_t is_repeat;
    uint8_t by_pointer;
  };
  struct event_t {
    bool decided;
    int line, index;
    bool by_pointer;
  };
  struct injected_t {
    int id;
    int flags;
    int cursor;
  };

  using InputIdHandler = std::function<bool(const inputter::state_t&, Grid&, menu2::Input_ID&, bool& is_repeat,
                                            bool& by_pointer)>;
  using RowHandler = std::function<bool(const inputter::state_t&, const Item*, const any::CAny*, bool by_pointer)>;
  using PageHandler =
      std::function<bool(const inputter::state_t&, const Item*, const any::CAny*, bool repeating, bool fired)>;

  static constexpr int kNoCursor = static_cast<int>(0x80000000u);

  menu_t(int input_priority, int font_size, bool has_value_column, const D3DXVECTOR2& position, float width,
         int visible_rows, int align_horizontal, int align_vertical);
  ~menu_t();

  menu_t* push_row(Item&& main, Item&& value, any::CAny&& payload);
  menu_t* set_header(Item&& main, Item&& value);
  menu_t* add_row(int mode, const std::string& text, any::CAny payload, uint32_t colour, int flags);
  menu_t* add_text_row(const std::string& label, const std::string& value, any::CAny payload, uint32_t colour,
                       int label_flags, int value_flags);
  menu_t* add_placeholder_row(const std::string& text, any::CAny payload);
  menu_t* add_text_item(const std::string& text, uint32_t colour);
  void for_each_row(const std::function<bool(const any::CAny&, Item&, Item*)>& fn);
  const any::CAny* row_payload(int index);
  const any::CAny* row_payload(const Item& item) const;

  void notify_cursor();
  int item_count() const;
  int cursor_row_on_page();
  float scroll_offset();
  void set_icon_sheet(const std::string& name);
  void set_item_outline_colours();
  void bring_to_front();
  void inject_decide() { injected.push_back({menu2::INPUT_DECIDE, 0, kNoCursor}); }
  void inject_cancel() { injected.push_back({menu2::INPUT_CANCEL, 0, kNoCursor}); }

  // Builds a button into slot 0 (close), 1 (left) or 2 (right); returns the traits' repeat
  // storage (empty for single-shot traits). A restore target keeps a held button held.
  std::shared_ptr<repeat_storage_t> make_aux_button(int slot, int32_t normal_id, int32_t hover_id, int32_t pressed_id,
                                                    std::unique_ptr<aux_button_t::extra_area_t> extra_area,
                                                    any::CAny payload, inputter::container_t* restore,
                                                    std::unique_ptr<aux_button_t::traits_t> traits);
  void make_close_button(any::CAny payload);

  void prepare(const draw::bone_t& context) override;
  void draw(const draw::bone_t& context) override;
  void input(const inputter::state_t& state) override;

  // Pages the list by half a view when the cursor comes within a quarter of an edge.
  void margin_scroll();
  // The widest row (header included) for an automatic two-column width.
  int measure_rows();

  int font_size;
  int line_height_percent = 120;
  float width;
  int visible_rows;
  std::unique_ptr<value_column_t> value_column;
  basic_string_t<char> prefix;
  basic_string_t<char> icon_sheet_name;
  int icon_cell_size = 0;
  std::vector<any::CAny> rows;
  uint32_t default_outline_colour;
  uint8_t font_flag = 0;  // sets font flag 0x2000000 on the menu's fonts
  std::unique_ptr<aux_button_t> close_button, left_button, right_button;
  std::shared_ptr<Grid> grid;
  std::shared_ptr<int> root_layer_token;
  std::deque<action_t> actions;
  std::deque<event_t> events;
  std::deque<injected_t> injected;

  InputIdHandler on_input_id;
  // Asked once per fresh input before the list reads it; true takes the input.
  std::function<bool(const inputter::state_t&)> on_frame;
  std::function<void(Grid&)> on_layout;
  std::function<void(Grid&, int& line, int& index)> on_place_cursor;
  RowHandler on_decide;
  RowHandler on_cancel;
  PageHandler on_left;
  PageHandler on_right;

  int pending_cursor = kNoCursor;
  float pending_scroll = std::numeric_limits<float>::quiet_NaN();
  int scroll_mode = 0;
  bool first_layout = true;
  D3DXVECTOR3 cached_scale{1, 1, 1};
  D3DXVECTOR3 cached_translation{0, 0, 0};
  int pixel_size = 0;
  uint32_t laid_out_revision = 0;
  int laid_out_width = 0;

 private:
  void lay_out(const draw::bone_t& context);
  bool dispatch_events(const inputter::state_t& state);
  void draw_item(const Grid& grid, const Item::SDrawParam& p) const;
  void button_input(aux_button_t& button, const inputter::state_t& state, const PageHandler& target);
  void reset_button_states();
  bool has_value_column() const { return value_column != nullptr; }
};

// Whether some list menu holds the root-layer token (list menus then draw in the root container).
bool root_layer_alive();

}  // namespace velkor::widget::menu
