// The grid menu's cursor: placing and validating it, moves by rows, lines and pages that skip
// unselectable items and may wrap, the menu inputs as moves, and the pointer put on the cursor.
#include <algorithm>
#include <cmath>

#include "menu2/callback_menu_links.h"
#include "menu2/grid_menu.h"
#include "platform/win/cursor.h"

namespace menu2 {

// Flag 0x08 bars the cursor from an item. A cell without an item counts as selectable, so in a
// line shorter than the others the cursor can rest on an empty cell.
bool CMenu2::Selectable(int line, int index) {
  const CMenu2Item* item = GetItem(Cell{line, index});
  return item == nullptr || !(item->flags & 0x08);
}

// Clamps the target into the grid and, if that cell is barred, slides along one axis to the
// nearest selectable one in the direction of the move. Returns false when none is found or when
// the result is the cell the cursor is already on; in both cases no callback runs and nothing
// scrolls.
bool CMenu2::SetCursor(const Cell& target, bool scroll_into_view) {
  // Keeps the menu alive to the end of the call: on_cursor_moved may drop the last other
  // reference, and ScrollToCell still needs the object.
  std::shared_ptr<CWidget> hold = weak_from_this().lock();
  RunPending();
  // The max with 1 keeps the upper bound at 0 for an empty grid; std::clamp must not get an upper
  // bound below its lower one.
  int index = std::clamp(target.index, 0, std::max(row_count, 1) - 1);
  int line = std::clamp(target.line, 0, std::max(line_count, 1) - 1);
  if (!Selectable(line, index)) {
    // The search runs across lines only when the target differs from the cursor in line alone;
    // otherwise it runs along the rows.
    const bool line_axis = target.index == cursor.index && target.line != cursor.line;
    int* coordinate = line_axis ? &line : &index;
    const int limit = line_axis ? line_count : row_count;
    int step = (line_axis ? target.line < cursor.line : target.index < cursor.index) ? -1 : 1;
    bool reversed = false;
    for (;;) {
      const int next = *coordinate + step;
      if (next < 0 || next > limit - 1) {
        // The search turns round once at an edge and gives up at the second. With five rows, the
        // cursor on 1, the target 3, and rows 3 and 4 barred: 4 fails, 5 is outside, then 3 fails
        // again and 2 is taken.
        if (reversed) return false;
        reversed = true;
        step = -step;
        continue;
      }
      *coordinate = next;
      if (Selectable(line, index)) break;
    }
  }
  if (line == cursor.line && index == cursor.index) return false;
  change_flags |= CHANGE_CURSOR;
  previous_cursor = cursor;
  cursor = Cell{line, index};
  // The animation restarts only if the appearance was last tied to a different cell.
  if (cursor_appearance && (cursor_appearance->cell_line != line || cursor_appearance->cell_item != index)) {
    cursor_appearance->cell_line = line;
    cursor_appearance->cell_item = index;
    cursor_appearance->ResetAnimation();
  }
  if (on_cursor_moved) on_cursor_moved(*this, cursor);
  if (scroll_into_view) ScrollToCell(cursor);
  return true;
}

// Where SetCursor would clamp or slide, this refuses: a target outside the grid or barred returns
// {false, false}, which tells the directional moves to offer their next candidate.
CMenu2::SMoveResult CMenu2::TryMoveCursor(const Cell& target, bool snap_pointer, bool keep_screen_offset,
                                          int scroll_mode) {
  // As unsigned, a negative coordinate becomes huge, so one comparison checks both ends of the
  // range.
  const bool line_ok = static_cast<unsigned>(target.line) < static_cast<unsigned>(line_count);
  // With no rows at all, index 0 is still accepted, so the cursor can change between empty lines.
  const bool index_ok = static_cast<unsigned>(target.index) < static_cast<unsigned>(row_count) ||
                        (row_count == 0 && target.index == 0);
  if (!line_ok || !index_ok) return {};
  if (const CMenu2Item* item = GetItem(target); item != nullptr && (item->flags & 0x08)) return {};
  bool moved;
  if (keep_screen_offset) {
    // Scroll and cursor are copied before SetCursor, which overwrites the cursor and runs a
    // callback that may scroll.
    const float s[2] = {scroll[0], scroll[1]};
    const Cell c = cursor;
    moved = SetCursor(target, false);
    // Scrolls by as many cells as were asked for, so the target takes the old cell's place on
    // screen. With 20-pixel rows, a scroll of 40 and a move from row 4 to 9, the request is 20 * 5
    // + 40 = 140; both cells then lie 40 pixels below the top.
    SetScroll(cell_size[0] * (target.line - c.line) + s[0], cell_size[1] * (target.index - c.index) + s[1]);
  } else {
    moved = SetCursor(target, false);
  }
  // For a line of 30 items and 20-pixel rows this asks for 580, so that labels after the landing
  // cell can show too. ScrollToCell follows, to keep the cursor in view.
  if (scroll_mode == 1) SetScroll(scroll[0], cell_size[1] * (GetCurrentLineSize() - 1));
  if (scroll_mode == 2) SetScroll(scroll[0], 0);
  ScrollToCell(cursor);
  // Comes last because the pointer position is derived from where the cell lies after scrolling.
  if (snap_pointer) SnapMouse(true, true);
  return {true, moved};
}

namespace {

// Every item of `line` in [from, to) exists and is flagged as a label.
bool AllLabels(CMenu2& m, int line, int from, int to) {
  for (int i = from; i < to; ++i) {
    const CMenu2Item* item = m.GetItem({line, i});
    if (item == nullptr || !(item->flags & 0x08)) return false;
  }
  return true;
}

}  // namespace

// Tries the target first, then the rows beyond it, then those between it and the cursor. From row
// 7 with n = 3 the order is 4, 3, 2, 1, 0, 5, 6. The search ends at the first handled cell, and
// the result tells whether the cursor changed.
bool CMenu2::MoveUp(int n, bool snap, bool keep, bool blocked) {
  if (n < 0) return MoveDown(-n, snap, keep, blocked);
  if (n == 0) return false;
  const Cell c = GetCursor();
  const auto attempt = [&](int i, SMoveResult& r) { return (r = TryMoveCursor({c.line, i}, snap, keep, -1)).handled; };
  SMoveResult r;
  const int t = c.index - n;
  // From row 0 the clamped target is the cursor's own cell: it counts as handled and returns
  // false, but the view and the pointer are still brought to it.
  if (attempt(std::max(t, 0), r)) return r.moved;
  for (int i = t - 1; t > 0 && i >= 0; --i) {
    if (attempt(i, r)) return r.moved;
  }
  // When t is negative the first candidates are too, and TryMoveCursor rejects them.
  for (int i = t + 1; i <= c.index - 1; ++i) {
    if (attempt(i, r)) return r.moved;
  }
  // Nothing above can take the cursor. If only labels lie there, the view goes to the top so they
  // can be read, as far as keeping the cursor visible allows; the result stays false.
  if (blocked) {
    RunPending();
    if (scroll[1] > 0 && AllLabels(*this, c.line, 0, c.index)) {
      SetScroll(scroll[0], 0);
      ScrollToCell(cursor);
      if (snap) SnapMouse(true, true);
    }
  }
  return false;
}

// The mirror of MoveUp: with ten rows, from row 2 with n = 3, the order is 5, 6, 7, 8, 9, 4, 3.
bool CMenu2::MoveDown(int n, bool snap, bool keep, bool blocked) {
  if (n < 0) return MoveUp(-n, snap, keep, blocked);
  if (n == 0) return false;
  const Cell c = GetCursor();
  const auto attempt = [&](int i, SMoveResult& r) { return (r = TryMoveCursor({c.line, i}, snap, keep, -1)).handled; };
  SMoveResult r;
  const int t = c.index + n;
  if (attempt(std::min(t, row_count - 1), r)) return r.moved;
  for (int i = t + 1; i <= row_count - 1; ++i) {
    if (attempt(i, r)) return r.moved;
  }
  for (int i = t - 1; i >= c.index + 1; --i) {
    if (attempt(i, r)) return r.moved;
  }
  if (blocked) {
    RunPending();
    auto* items = LineItems(c.line);
    // Uses this line's own item count, since row_count spans the whole grid and AllLabels fails on
    // a missing item.
    const int count = items != nullptr ? static_cast<int>(items->size()) : 0;
    if (AllLabels(*this, c.line, c.index + 1, count)) {
      SetScroll(scroll[0], cell_size[1] * (count - 1));
      ScrollToCell(cursor);
      if (snap) SnapMouse(true, true);
    }
  }
  return false;
}

// Searches lines in MoveUp's order at a fixed row index. `blocked` has no effect sideways; it is
// only handed on when a negative n changes direction.
bool CMenu2::MoveLeft(int n, bool snap, bool keep, bool blocked) {
  if (n < 0) return MoveRight(-n, snap, keep, blocked);
  if (n == 0) return false;
  const Cell c = GetCursor();
  SMoveResult r;
  const auto attempt = [&](int l) { return (r = TryMoveCursor({l, c.index}, snap, keep, -1)).handled; };
  const int t = c.line - n;
  if (attempt(std::max(t, 0))) return r.moved;
  for (int l = t - 1; t > 0 && l >= 0; --l) {
    if (attempt(l)) return r.moved;
  }
  for (int l = t + 1; l <= c.line - 1; ++l) {
    if (attempt(l)) return r.moved;
  }
  return false;
}

bool CMenu2::MoveRight(int n, bool snap, bool keep, bool blocked) {
  if (n < 0) return MoveLeft(-n, snap, keep, blocked);
  if (n == 0) return false;
  const Cell c = GetCursor();
  SMoveResult r;
  const auto attempt = [&](int l) { return (r = TryMoveCursor({l, c.index}, snap, keep, -1)).handled; };
  const int t = c.line + n;
  if (attempt(std::min(t, line_count - 1))) return r.moved;
  for (int l = t + 1; l <= line_count - 1; ++l) {
    if (attempt(l)) return r.moved;
  }
  for (int l = t - 1; l >= c.line + 1; --l) {
    if (attempt(l)) return r.moved;
  }
  return false;
}

// The target is not clamped here, so one above row 0 is rejected and the search goes on from the
// bottom. With ten rows, from row 2 with n = 1, the order is 1, 0, then 9 down to 3; with n = 5 it
// starts at 9.
bool CMenu2::MoveUpWrap(int n, bool snap, bool keep, bool blocked) {
  if (!wrap_vertical) return MoveUp(n, snap, keep, blocked);
  if (n < 0) return MoveDownWrap(-n, snap, keep, blocked);
  if (n == 0) return false;
  const Cell c = GetCursor();
  SMoveResult r;
  const auto attempt = [&](int i, int mode) { return (r = TryMoveCursor({c.line, i}, snap, keep, mode)).handled; };
  const int t = c.index - n;
  if (attempt(t, -1)) return r.moved;
  for (int i = t - 1; t > 0 && i >= 0; --i) {
    if (attempt(i, -1)) return r.moved;
  }
  for (int i = row_count - 1; i >= c.index + 1; --i) {
    if (attempt(i, 1)) return r.moved;
  }
  return false;
}

bool CMenu2::MoveDownWrap(int n, bool snap, bool keep, bool blocked) {
  if (!wrap_vertical) return MoveDown(n, snap, keep, blocked);
  if (n < 0) return MoveUpWrap(-n, snap, keep, blocked);
  if (n == 0) return false;
  const Cell c = GetCursor();
  SMoveResult r;
  const auto attempt = [&](int i, int mode) { return (r = TryMoveCursor({c.line, i}, snap, keep, mode)).handled; };
  const int t = c.index + n;
  if (attempt(t, -1)) return r.moved;
  for (int i = t + 1; i <= row_count - 1; ++i) {
    if (attempt(i, -1)) return r.moved;
  }
  // Mode 2 scrolls to the top after wrapping, so that labels above the first selectable row can
  // come into view.
  for (int i = 0; i <= c.index - 1; ++i) {
    if (attempt(i, 2)) return r.moved;
  }
  return false;
}

// Wraps like MoveUpWrap but over lines, and without scrolling to an edge first.
bool CMenu2::MoveLeftWrap(int n, bool snap, bool keep, bool blocked) {
  if (!wrap_horizontal) return MoveLeft(n, snap, keep, blocked);
  if (n < 0) return MoveRightWrap(-n, snap, keep, blocked);
  if (n == 0) return false;
  const Cell c = GetCursor();
  SMoveResult r;
  const auto attempt = [&](int l) { return (r = TryMoveCursor({l, c.index}, snap, keep, -1)).handled; };
  const int t = c.line - n;
  if (attempt(t)) return r.moved;
  for (int l = t - 1; t > 0 && l >= 0; --l) {
    if (attempt(l)) return r.moved;
  }
  for (int l = line_count - 1; l >= c.line + 1; --l) {
    if (attempt(l)) return r.moved;
  }
  return false;
}

bool CMenu2::MoveRightWrap(int n, bool snap, bool keep, bool blocked) {
  if (!wrap_horizontal) return MoveRight(n, snap, keep, blocked);
  if (n < 0) return MoveLeftWrap(-n, snap, keep, blocked);
  if (n == 0) return false;
  const Cell c = GetCursor();
  SMoveResult r;
  const auto attempt = [&](int l) { return (r = TryMoveCursor({l, c.index}, snap, keep, -1)).handled; };
  const int t = c.line + n;
  if (attempt(t)) return r.moved;
  for (int l = t + 1; l <= line_count - 1; ++l) {
    if (attempt(l)) return r.moved;
  }
  for (int l = 0; l <= c.line - 1; ++l) {
    if (attempt(l)) return r.moved;
  }
  return false;
}

// Wrapping needs both the caller's permission and the menu's own flag; a zero n ends in a move to
// the right that returns false.
bool CMenu2::MoveHorizontal(int n, bool keep, bool allow_wrap, bool snap, bool blocked) {
  const bool wrap = allow_wrap && wrap_horizontal;
  if (n < 0) return wrap ? MoveLeftWrap(-n, snap, keep, blocked) : MoveLeft(-n, snap, keep, blocked);
  return wrap ? MoveRightWrap(n, snap, keep, blocked) : MoveRight(n, snap, keep, blocked);
}

bool CMenu2::MoveVertical(int n, bool keep, bool allow_wrap, bool snap, bool blocked) {
  const bool wrap = allow_wrap && wrap_vertical;
  if (n < 0) return wrap ? MoveUpWrap(-n, snap, keep, blocked) : MoveUp(-n, snap, keep, blocked);
  return wrap ? MoveDownWrap(n, snap, keep, blocked) : MoveDown(n, snap, keep, blocked);
}

bool CMenu2::ExecuteInput(Input_ID id, bool is_repeat, bool by_pointer) {
  // An input that came from the pointer must not move the pointer.
  const bool snap = !by_pointer;
  // A held key stops at the edge; only a fresh press may wrap.
  const bool wrap = !is_repeat;
  switch (id) {
    case INPUT_UP: return MoveVertical(-1, false, wrap, snap, true);
    case INPUT_DOWN: return MoveVertical(1, false, wrap, snap, true);
    case INPUT_LEFT: return MoveHorizontal(-1, false, wrap, snap, true);
    case INPUT_RIGHT: return MoveHorizontal(1, false, wrap, snap, true);
    // The scroll and page inputs keep the cursor's place on screen, so the view moves along with
    // it.
    case INPUT_SCROLL_UP: return MoveVertical(-1, true, false, snap, true);
    case INPUT_SCROLL_DOWN: return MoveVertical(1, true, false, snap, true);
    case INPUT_SCROLL_LEFT: return MoveHorizontal(-1, true, false, snap, true);
    case INPUT_SCROLL_RIGHT: return MoveHorizontal(1, true, false, snap, true);
    case INPUT_PAGE_UP: return MoveVertical(-GetPageSize().index, true, false, snap, true);
    case INPUT_PAGE_DOWN: return MoveVertical(GetPageSize().index, true, false, snap, true);
    case INPUT_PAGE_LEFT: return MoveHorizontal(-GetPageSize().line, true, false, snap, true);
    case INPUT_PAGE_RIGHT: return MoveHorizontal(GetPageSize().line, true, false, snap, true);
    // A full row_count reaches past any row, and the move clamps it: from row 4 of ten, -6 becomes
    // 0. If row 0 is barred, the search takes the first selectable row above the cursor.
    case INPUT_HOME: return MoveVertical(-row_count, snap);
    case INPUT_END: return MoveVertical(row_count, snap);
    case INPUT_FIRST_LINE: return MoveHorizontal(-line_count, snap);
    case INPUT_LAST_LINE: return MoveHorizontal(line_count, snap);
    case INPUT_PREV_MENU:
    case INPUT_NEXT_MENU: {
      CWidgets& widgets = CWidgets::GetInstance();
      CWidget* next = id == INPUT_PREV_MENU ? widgets.FocusPrev(this) : widgets.FocusNext(this);
      // The cast yields null when no widget was returned or it is of another kind, and the pointer
      // then stays put.
      if (auto* grid = dynamic_cast<CMenu2*>(next); grid != nullptr && !by_pointer) grid->SnapMouse(false, true);
      return true;
    }
    // Keys, pad and pointer decide alike: an item that reports no cell reports none for any of them.
    case INPUT_DECIDE:
      InvokeDecide(true, decide_without_cell ? nullptr : &GetCursor(), by_pointer);
      return false;
    case INPUT_CANCEL:
      InvokeDecide(false, cancel_without_cell ? nullptr : &cursor, by_pointer);
      return false;
    default: return false;
  }
}

// Aims near the lower right corner, falling back to the centre for small cells. For a rectangle
// from (100, 50) to (200, 70), x is max(150, 194) = 194 and y is min(69, max(67, 60)) = 67.
platform::win::POINT CMenu2::SnapPoint(const SRectF& r) {
  const int x = TruncateToInt(std::max((r.right - r.left) * 0.5f + r.left, r.right - 6));
  const int y = std::min(TruncateToInt(r.bottom - 1),
                         std::max(TruncateToInt(r.bottom - 3), TruncateToInt((r.bottom - r.top) * 0.5f + r.top)));
  return {x, y};
}

// Puts the pointer on the cursor's cell, at once or by gliding. A call that was not requested does
// nothing unless automatic pointer movement is on.
void CMenu2::SnapMouse(bool jump, bool requested) {
  const bool auto_move = CursorAutoMove();
  if (!requested && !auto_move) return;
  AutoSize();
  Refresh();
  SRectF clipped;
  bool visible = false;
  const SRectF whole = GetCellRect(cursor, &clipped, &visible);
  SRectF r = visible ? clipped : whole;
  const float* A = scroll_area;
  r.left = std::clamp(r.left, A[0], A[2]);
  r.right = std::clamp(r.right, A[0], A[2]);
  r.top = std::clamp(r.top, A[1], A[3]);
  r.bottom = std::clamp(r.bottom, A[1], A[3]);
  // A cell wholly outside the area collapses to zero width when clamped: with an area from 100 to
  // 300, a cell from 320 to 360 becomes 300 to 300. The first cell-sized stretch of the area is
  // used instead.
  if (!(r.left < r.right)) {
    r.left = A[0];
    r.right = std::min(A[2], A[0] + cell_size[0]);
  }
  if (!(r.top < r.bottom)) {
    r.top = A[1];
    r.bottom = std::min(A[3], A[1] + cell_size[1]);
  }
  const platform::win::POINT p = SnapPoint(r);
  // Gliding needs automatic movement, so a requested snap without it warps. The target of (-1, -1)
  // replaces any earlier glide target.
  if (jump || (requested && !auto_move)) {
    WarpPointer(p.x, p.y);
    SetGlideTarget(-1, -1);
  } else {
    SetGlideTarget(p.x, p.y);
  }
  RestartGlide();
  hover_request = 0;
}

}  // namespace menu2
