#pragma once
// The menu shared by the save, load and import menus: ten slots a page with number, date,
// caption, snapshot label and thumbnail, a page bar, a header bar that switches kinds, and copy,
// move and delete of ordinary slots by buttons, the Delete key and drag and drop. What a kind
// does with a chosen slot and which slots it accepts is left to the kinds.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "menu2/grid_menu.h"
#include "save/format/save_slot_info.h"
#include "save/save_files.h"
#include "save/menus/toplevel_menu.h"

class D3DFont;
class D3DTexture;

namespace velkor::save {

enum save_load_kind : int {
  kLoadKind = 0,
  kSaveKind = 1,
  kImportSourceKind = 2,
  kExportSourceKind = 3,
  kExportDestinationKind = 4,
};

enum operation_mode : int {
  kNoOperation = 0,
  kCopySource = 1,
  kMoveSource = 2,
  kDeleteSlot = 3,
  kCopyDestination = 4,
  kMoveDestination = 5,
};

inline constexpr int kSlotsPerPage = 10;
inline constexpr int kOrdinarySlotCount = 100;

// Pixel metrics: virtual units of a 1024 x 576 screen times S = screen_scale x 1.25, offset by
// the screen origin, rounded by adding 0.5 and truncating.
struct save_load_layout_t {
  static save_load_layout_t make(double screen_scale, int page_count, float origin_x = 0, float origin_y = 0);
  int length(double units) const;
  float x(double units) const { return origin_x + static_cast<float>(length(units)); }
  float y(double units) const { return origin_y + static_cast<float>(length(units)); }

  double scale = 1.25;
  float origin_x = 0, origin_y = 0;
  double block_left = 0, block_top = 0;  // virtual units
  float cell_width = 0, cell_height = 0;
  float grid_left = 0, grid_top = 0, grid_width = 0, grid_height = 0;
  float page_bar_top = 0, page_bar_height = 0, label_width = 0, tab_width = 0;
  float thumbnail_width = 0, thumbnail_height = 0, thumbnail_margin = 0;
};

struct slot_item_t {
  bool exists = false;
  bool selectable = false;
  uint16_t badge = 1;  // 1 none, 4 quick, 5 new
  int32_t slot = -1;
  std::string number;
  std::string date_time;
  std::string caption;
  std::string label;
  std::string badge_text;
  std::shared_ptr<D3DTexture> thumbnail;
  bool thumbnail_flag = false;
  std::shared_ptr<D3DTexture> badge_image;
  bool blank = false;  // a position past the last slot: no texts, disabled
};

// The data of the shared menu, apart from its behaviour.
struct raw_save_load_menu_t {
  save_load_kind kind = kLoadKind;
  bool writing = false;
  bool no_operations = false;
  std::array<bool, 2> kept_flags{};
  int auto_slot_count = 10;
  bool has_interrupt_page = false;
  save_load_layout_t layout;
  bool can_switch = false;
  std::vector<std::shared_ptr<menu2::CMenu2>> pages;
  std::map<int, slot_item_t> items;
  int32_t preset_page = -1;
  int current_page = -1;
  int newest_slot = -1;
  int newest_auto_slot = -1;
  std::array<bool, 12> key_was_down{};
  std::shared_ptr<menu2::CMenu2> header_bar;
  std::shared_ptr<menu2::CMenu2> operations_bar;
  std::shared_ptr<menu2::CMenu2> background;
  std::shared_ptr<menu2::CMenu2> page_label;
  std::shared_ptr<D3DTexture> header_image;
  std::shared_ptr<D3DTexture> bin_image;
  std::array<float, 4> bin_rect{};  // left, top, right, bottom in pixels
  std::shared_ptr<D3DTexture> new_image;
  std::shared_ptr<D3DTexture> quick_image;
  std::shared_ptr<D3DTexture> empty_thumbnail;
  std::array<std::shared_ptr<D3DFont>, 5> line_fonts;
  std::shared_ptr<D3DFont> prompt_font;
  std::shared_ptr<D3DFont> bar_font;
  operation_mode mode = kNoOperation;
  int source_slot = -1;
  int pending_slot = -1;
  int target_slot = -1;
  bool press_armed = false;
  bool dragging = false;
  std::array<int, 2> press_point{};
  std::array<int, 2> pressed_cell{};
  operation_mode drag_mode = kNoOperation;
  operation_mode drag_return_mode = kNoOperation;
  int drag_slot = -1;
  std::array<float, 2> grab_offset{};
  bool over_bin = false;
  std::array<int, 2> pointer{};
  std::string prompt;
};

class save_load_menu_t : public toplevel_menu_t, public raw_save_load_menu_t {
 public:
  class frame_appearance_t;
  class cursor_appearance_t;

  // `unused` is read by nothing.
  save_load_menu_t(bool from_system_menu, bool first_kept_flag, save_load_kind kind, bool second_kept_flag,
                   int32_t preset_page, int unused);
  ~save_load_menu_t() override;

  void on_decide(menu2::CMenu2& widget, bool decided, const menu2::CMenu2::Cell* cursor, bool alternate) override;
  virtual void build(const menu2::GridT<int, int>* cursor);
  // A negative slot: cancelled in mode 0.
  virtual void on_slot_chosen(int slot) = 0;
  virtual std::string default_prompt() const { return std::string(); }
  virtual bool read_slot_info(int slot, SaveSlotInfo& info) const = 0;
  virtual bool is_slot_selectable(int slot, const SaveSlotInfo& info) const = 0;
  // The header bar's switch to the other kind; kinds that cannot switch refuse.
  virtual void switch_kind(save_load_kind kind);

  int page_count() const;
  std::shared_ptr<menu2::CMenu2> show_page(int page);
  bool set_mode(operation_mode m, bool refresh, int source);
  void apply_operation(int slot, int return_mode);
  int find_newest_slots();
  void cancel();
  // The per-frame step: keyboard shortcuts from the key table and the mouse drag.
  void frame_step();

  // Test and drawing views.
  const slot_item_t* item(int slot) const;
  std::shared_ptr<menu2::CMenu2> current_grid() const;
  static int page_of_slot(int slot);

  std::unique_ptr<toplevel_menu_ex::hook_t> frame_hook;

 protected:
  // The user-file kind of the slots' files (1: this title's saves).
  virtual int slot_file_kind() const { return 1; }
  void play(const char* name) const;
  slot_item_t build_item(int slot, uint16_t badge);
  bool item_selectable(const slot_item_t& item, const SaveSlotInfo& info) const;
  void rebuild_page(int page);
  void refresh_selectable();
  void colour_operations_bar();
  void colour_tab(int page, uint32_t colour);
  void go_to_page(int page, bool give_grid_focus);
  void step_page(int delta, bool fresh, bool wrap, bool keep_row);
  menu2::Input_ID grid_input(menu2::CMenu2& grid, menu2::Input_ID id, bool repeat);
  menu2::Input_ID page_bar_input(menu2::CMenu2& bar, menu2::Input_ID id, bool repeat);
  bool common_input(menu2::CMenu2& widget, menu2::Input_ID id, bool repeat);
  void focus_ring(menu2::CMenu2& from, bool forward);
  void on_grid_decide(menu2::CMenu2& grid, bool decided, const menu2::CMenu2::Cell* cell);
  void on_header_decide(bool decided, const menu2::CMenu2::Cell* cell);
  void on_operations_decide(bool decided, const menu2::CMenu2::Cell* cell);
  void shortcut_keys();
  void drag_step();
  void end_drag_bars();
  int slot_at(int page, const menu2::CMenu2::Cell& cell) const;
  bool pointer_on_bin() const;
  int tab_under_pointer() const;
  // Drawing (save_load_menu_draw.cpp).
  void draw_item(const menu2::CMenu2& grid, const menu2::CMenu2Item::SDrawParam& p) const;
  void draw_slot(const slot_item_t& item, float x, float y, bool disabled, bool dimmed_thumbnail,
                 float thumbnail_alpha, uint32_t background) const;
  void draw_background(const menu2::CMenu2& widget, bool mask) const;
  void draw_bar_item(const menu2::CMenu2& bar, const menu2::CMenu2Item::SDrawParam& p, bool tabs) const;
  void load_resources();
  void install_frame();
  void wire_widget(menu2::CMenu2& widget);
};

// The frame behind the whole menu: a tiled standard frame plus the separator lines of the grid
// and the page bar.
class save_load_menu_t::frame_appearance_t : public menu2::CStandardFrameAppearance {
 public:
  frame_appearance_t(const save_load_layout_t& layout, int page_count, bool writing);
  void Layout() override;
  void Draw(const menu2::SAppearanceParam& p) override;

  struct line_t {
    float x0, y0, x1, y1;
  };
  struct line_vertex_t {
    float x, y, z, rhw;
    uint32_t colour;
  };
  std::vector<line_t> lines;
  std::vector<line_vertex_t> vertices;
  uint32_t line_colour;
};

// The cursor quad with its texture coordinates at 0.5 and its edges on pixel centres.
class save_load_menu_t::cursor_appearance_t : public menu2::CStandardCursorAppearance {
 public:
  using CStandardCursorAppearance::CStandardCursorAppearance;
  void Layout() override;
};

// The operation a mode belongs to, named by its choose-the-source mode (delete for delete).
operation_mode OperationOf(operation_mode m);
// "%s %s": the slot's file time as local short date and time.
std::string SlotDateText(const SaveSlotTime& time);
// The label cut from its end, one whole character at a time, until `fits` accepts it.
std::string CutLabelToWidth(const std::string& label, const std::function<bool(const std::string&)>& fits);

}  // namespace velkor::save
