/*
 * Declares a menu widget that keeps its items in per-line deques, with a cursor cell and a scroll
 * offset shared by input, layout and drawing. An input runs through ExecuteInput to the
 * directional moves, which offer candidate cells to TryMoveCursor until one is accepted; that
 * updates the cursor, then the scroll, then the pointer. Draw runs PrepareDraw first, so that
 * sizes, bars and buttons are placed before it reads them. What a cell looks like and what a
 * decision does are left to callbacks, which receive the menu itself.
 */
#pragma once
// The grid menu: menu items in a grid of equal cells (a line is a column, the index the row in
// it), with an optional header row and side column, a frame, a pulsing cursor, two scroll bars
// and four scroll buttons. Layout is lazy: setters mark `change_flags`, and every query, input
// and draw first runs the pending passes.
#include <cfloat>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "menu2/advancables.h"
#include "menu2/cursor_appearance.h"
#include "menu2/frame_appearance.h"
#include "menu2/grid.h"
#include "menu2/image_appearance.h"
#include "menu2/menu2_item.h"
#include "menu2/scroll_bar_appearance.h"
#include "menu2/widgets.h"
#include "platform/win/types.h"
#include "vlib/records/game_records_menu_appearance.h"

class D3DFont;

namespace menu2 {

// The smallest positive normal float: a size or position the grid fits or centres itself.
inline constexpr float kAutoSize = FLT_MIN;

// LayoutControls consumes this bit: it resizes and places the frame and, when the frame's scale
// differs from controls_scale, raises CHANGE_CONTROLS in the same call.
inline constexpr uint32_t CHANGE_SIZE = 0x00000001u;
inline constexpr uint32_t CHANGE_POSITION = 0x00010000u;
// The sum of six bits: 0x010 for the vertical bar, 0x020 for the horizontal one, and 0x100, 0x200,
// 0x400 and 0x800 for buttons 0 to 3.
inline constexpr uint32_t CHANGE_CONTROLS = 0x00000F30u;
inline constexpr uint32_t CHANGE_LAYOUT = 0x01000000u;
inline constexpr uint32_t CHANGE_GEOMETRY = 0x02000000u;
inline constexpr uint32_t CHANGE_CURSOR = 0x04000000u;
// Draw clears this once it has resized the cursor appearance, which happens only with the cursor
// in view, so the bit can stay pending across frames.
inline constexpr uint32_t CHANGE_LAID_OUT = 0x08000000u;

class CMenu2 : public CWidget, public CAdvancable, public CHasChangeMouseCursor {
 public:
  using Cell = GridT<int, int>;
  using DecideFunc = std::function<void(CMenu2&, bool decided, const Cell* cell, bool by_pointer)>;
  using TranslateFunc = std::function<Input_ID(CMenu2&, Input_ID, bool is_repeat, bool by_pointer, bool& handled)>;

  // The header is kept outside `items`, so index 0 is the first real row; drawing gives the header
  // the index -1.
  struct SLine {
    CMenu2Item header;
    std::deque<CMenu2Item> items;
  };

  struct SDrag {
    uint8_t on_cell = 0;
    Cell cell{-1, -1};
    int press_x = 0, press_y = 0;
    CMenu2* menu = nullptr;
    Cell hit{-1, 0};
    Input_ID button = INPUT_CLICK;
    Cell cursor_at_press{0, 0};
    float scroll_at_press[2] = {0, 0};
    double repeat_time = 0;
    uint8_t moved = 0;
  };

  // `handled` says the target was acceptable, `moved` that the cursor changed cell. A target equal
  // to the current cell gives {true, false}, and the directional moves then stop searching and
  // return false.
  struct SMoveResult {
    bool handled = false;
    bool moved = false;
  };

  CMenu2(const float position[2], const float size[2], DecideFunc on_decide);
  ~CMenu2() override;

  // CWidget
  bool AcceptsLongCancel() const override { return long_cancel != nullptr; }
  bool OnHoverCheck(bool jump, bool snap) override;
  void Draw(int pass) override;
  SInputResult Input(const SInputEvent& event, SInputResult previous) override;
  void OnActiveChanged(bool a) override;
  void OnFocusChanged(bool f) override;
  // CAdvancable
  void Advance(double dt) override;

  void Clear();
  bool SetLineCount(unsigned n);
  bool SetLineHeader(CMenu2Item&& item, unsigned line);
  bool SetLineHeader(const CMenu2Item& item, unsigned line);
  bool HasLineHeaders() const;
  void SetEditLine(int line);
  int GetCurrentLineSize() const;
  void AddItem(const CMenu2Item& item);
  void AddItem(CMenu2Item&& item);
  void ClearEditLine();
  std::deque<CMenu2Item>::iterator LineBegin();
  std::deque<CMenu2Item>::iterator LineEnd();
  CMenu2Item* LineItem(size_t i);
  CMenu2Item* GetItem(const Cell& cell);
  CMenu2Item* GetCursorItem();
  const Cell& GetCursor();
  size_t LineCount() const { return lines.size(); }

  void SetPosition(float x, float y);
  void SetSize(float w, float h);
  void SetCellSize(float w, float h);
  void SetWrap(bool horizontal, bool vertical);
  void SetCursorAppearance(std::shared_ptr<CCursorAppearance> a);
  std::shared_ptr<D3DFont> GetFont();
  void SetFont(std::shared_ptr<D3DFont> f);
  const float* GetCellSize();
  // (lines, rows) of one page.
  GridT<int, int> GetPageSize();
  SRectF GetCellRect(const Cell& cell);
  SRectF GetCellRect(const Cell& cell, SRectF* clipped, bool* visible);
  const float* GetScroll();
  const float* GetScrollArea();
  bool SetScroll(const float s[2]);
  bool SetScroll(float x, float y);
  bool ApplyScroll();
  bool ScrollToCell(const Cell& cell);
  void Refresh();
  void AutoSize();
  void Relayout();
  void UpdateGeometry();
  // Runs the pending layout and geometry passes.
  void RunPending();

  // Cursor and navigation.
  bool SetCursor(const Cell& target, bool scroll_into_view);
  bool SetCursor(int line, int index, bool scroll_into_view) { return SetCursor(Cell{line, index}, scroll_into_view); }
  // scroll_mode 1 scrolls towards the current line's last row and 2 to the top before the cursor
  // is brought into view; other values, such as the -1 of plain moves, skip that step.
  SMoveResult TryMoveCursor(const Cell& target, bool snap_pointer, bool keep_screen_offset, int scroll_mode);
  bool MoveUp(int n, bool snap, bool keep, bool blocked);
  bool MoveDown(int n, bool snap, bool keep, bool blocked);
  bool MoveLeft(int n, bool snap, bool keep, bool blocked);
  bool MoveRight(int n, bool snap, bool keep, bool blocked);
  bool MoveUpWrap(int n, bool snap, bool keep, bool blocked);
  bool MoveDownWrap(int n, bool snap, bool keep, bool blocked);
  bool MoveLeftWrap(int n, bool snap, bool keep, bool blocked);
  bool MoveRightWrap(int n, bool snap, bool keep, bool blocked);
  bool MoveHorizontal(int n, bool keep, bool allow_wrap, bool snap, bool blocked);
  bool MoveVertical(int n, bool keep, bool allow_wrap, bool snap, bool blocked);
  // Turns a signed distance into a direction: -3 becomes MoveLeft(3). It keeps the cursor's place
  // on screen and does not wrap.
  bool MoveHorizontal(int n, bool snap) { return n < 0 ? MoveLeft(-n, snap, true, false) : MoveRight(n, snap, true, false); }
  bool MoveVertical(int n, bool snap) { return n < 0 ? MoveUp(-n, snap, true, false) : MoveDown(n, snap, true, false); }
  // Returns true when the cursor moved or the focus step was taken; decide and cancel return false
  // although they do invoke the decision.
  bool ExecuteInput(Input_ID id, bool is_repeat, bool by_pointer);
  void SnapMouse(bool jump, bool requested);
  // Where SnapMouse puts the pointer for a cell rectangle.
  static platform::win::POINT SnapPoint(const SRectF& r);

  // Drawing.
  void PrepareDraw();
  void LayoutControls();
  // `cache` holds four key words and two offsets for one text. The text, the alignment and the
  // item's flags are not part of the key, so the caller has to invalidate the cache when one of
  // them changes.
  void DrawCellText(const CMenu2Item::SDrawParam& p, const char* text, int length, unsigned colour,
                    unsigned outline, const float* offset, int alignment,
                    std::array<uint32_t, 6>* cache) const;

  // Input.
  Cell HitTest(const float point[2], bool report_background);
  void ShowHoverBalloon(const Cell& hit);
  void InvokeDecide(bool decided, const Cell* cell, bool by_pointer);
  void DropDragIfNotFront();

  DecideFunc on_decide;
  std::function<void(CMenu2&)> on_destroy;
  std::function<bool(CMenu2&, const float point[2], const Cell& hit, int kind)> on_pointer;
  TranslateFunc translate_input;
  TranslateFunc translate_input2;
  std::function<bool(CMenu2&, const Cell&, const SRectF&, const float point[2])> hit_filter;
  // Runs after the cursor and its animation are updated but before SetCursor scrolls the cell into
  // view.
  std::function<void(CMenu2&, const Cell&)> on_cursor_moved;
  std::function<void(CMenu2&, const float requested[2], const float applied[2])> on_scroll;
  std::function<void(CMenu2&, bool)> on_focus_changed;
  std::function<void(CMenu2&, bool)> on_active_changed;
  std::function<void(CMenu2&, double)> on_advance;
  // Without this callback, or without a font, no cell, side or header item is drawn; frame, bars
  // and buttons still are.
  std::function<void(const CMenu2&, const CMenu2Item::SDrawParam&)> draw_item;
  std::function<unsigned(const CMenu2&, const CMenu2Item::SBalloonParam&)> show_balloon;
  // Returning false cancels the whole Draw call, including draw_overlay. The flag is true for a
  // non-zero pass.
  std::function<bool(const CMenu2&, bool)> draw_overlay_test;
  std::function<void(const CMenu2&, bool)> draw_overlay;

  float size[2];
  uint8_t wrap_horizontal = 0, wrap_vertical = 0;
  // When set, the decision is passed with a null cell instead of the cursor. By default deciding
  // reports the cursor and cancelling reports null.
  uint8_t decide_without_cell = 0, cancel_without_cell = 1;
  uint8_t decide_needs_key = 0, cancel_needs_key = 0;
  SBalloonAnchor balloon_anchor;
  double last_wheel_time = 0;
  int max_repeat_input = 18;
  std::shared_ptr<CLongCancel> long_cancel;
  std::deque<SLine> lines;
  std::deque<CMenu2Item> held_items;
  int edit_line = 0;
  Cell cursor{0, 0};
  Cell previous_cursor{0, -1};
  std::unique_ptr<SDrag> drag;
  uint8_t show_cursor = 1, show_frame = 1, show_scroll_bars = 1, v_bar_left = 0, h_bar_top = 0, show_buttons = 1;
  uint8_t cursor_visible = 0, v_scroll_needed = 0, h_scroll_needed = 0, v_bar_shown = 0, h_bar_shown = 0;
  // Indexed like `buttons`: 0 top, 1 left, 2 bottom, 3 right.
  uint8_t button_shown[4] = {0, 0, 0, 0};
  uint8_t snap_scroll_x = 0, snap_scroll_y = 1;
  float scroll[2] = {0, 0};
  // Bars and buttons are placed from this value, while cursor moves compute from `scroll`.
  float applied_scroll[2] = {0, 0};
  float explicit_cell_size[2] = {0, 0};
  float side_width = kAutoSize;
  float header_height = kAutoSize;
  int page_size[2] = {0, 0};
  int line_count = 0, row_count = 0;
  float cell_size[2] = {0, 0};
  float header_origin[2] = {0, 0};
  float side_origin[2] = {0, 0};
  float header_cell_size[2] = {0, 0};
  float side_cell_size[2] = {0, 0};
  float content_size[2] = {0, 0};
  float view_size[2] = {0, 0};
  // Left, top, right and bottom; SnapMouse clamps the cell rectangle to them before choosing the
  // pointer position.
  float scroll_area[4] = {0, 0, 0, 0};
  // The cell drawn at grid_origin; Draw starts here and stops at area_last_pixel.
  Cell first_visible{0, 0};
  float grid_origin[2] = {0, 0};
  float area_last_pixel[2] = {0, 0};
  platform::win::RECT cell_clips[4];
  platform::win::RECT side_clips[4];
  platform::win::RECT header_clips[4];
  float cursor_size[2] = {0, 0};
  SAppearanceParam cursor_param;
  float controls_scale = 1.0f;
  std::shared_ptr<D3DFont> font;
  uint8_t focused = 0;
  std::shared_ptr<CCursorAppearance> cursor_appearance;
  std::shared_ptr<CFrameAppearance> frame_appearance;
  SAppearanceParam frame_param;
  SPlacedAppearance bars[2];
  SPlacedAppearance buttons[4];

 private:
  int RowCount() const;
  std::deque<CMenu2Item>* EditItems();
  std::deque<CMenu2Item>* LineItems(int line);
  bool Selectable(int line, int index);
  int DrawState() const;
  float LineHeight() const;
  int ScreenWidth() const;
  int ScreenHeight() const;
  void Restore(SInputResult& r, SInputResult previous);
  SInputResult ThumbDrag(const SInputEvent& e, SInputResult previous);
  SInputResult Act(Input_ID id, bool is_repeat, bool by_pointer, SInputResult previous);
  void DeleteDrag();
};

// The outline's alpha for a text colour: fainter than linear for translucent text.
int OutlineAlpha(uint32_t colour);
// A trailing full-width comma or full stop, followed only by white space in a text without line
// breaks before it, in its half-width form (code page 932 text); otherwise the text unchanged.
std::string HalfWidthTrailingPunctuation(const std::string& text);

// The back buffer's size, 1280 x 720 without a device.
platform::win::RECT MenuBackBufferRect();

}  // namespace menu2
