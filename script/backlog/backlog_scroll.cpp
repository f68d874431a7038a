/*
 * Moves the view and the selection through the log for scroll commands. ScrollBacklogUp and
 * ScrollBacklogDown handle the jumps to either end themselves and leave the rest to StepRows,
 * which tries a page jump or single steps through StepUp and StepDown. Whenever the top index
 * changes, the scroll bar is updated and the slots refilled before the selection is touched,
 * because the slots decide what can be selected. Scrolling up can open a closed backlog, and
 * scrolling down with nothing left to move closes it.
 */
#include <algorithm>

#include "scene/process/process_stack.h"
#include "script/backlog/backlog_host.h"
#include "script/backlog/backlog_window.h"
#include "script/message/layer_fonts.h"
#include "script/message/message_layers.h"

namespace {

constexpr int kSlots = CBacklogWindow::kViewSlots;


bool Filled(const CBacklogView& view, int slot) {
  return slot >= 0 && slot < kSlots && view.slots[static_cast<size_t>(slot)] != nullptr;
}

// Does not check the range: callers make sure that top is above 0 before moving up and below
// BacklogLastTop before moving down.
void MoveView(CBacklogView& view, int delta) {
  view.top = static_cast<size_t>(static_cast<int>(view.top) + delta);
  UpdateBacklogScroll();
  FillBacklogSlots();
}

bool MayOpenFromScroll() {
  const backlog_host_links_t& host = BacklogHost();
  return host.page_waiting() && IsTopProcess("Script") && !host.toplevel_menu_open() &&
         !host.save_load_menu_open() && !host.scenario_locked() && host.log_button_enabled();
}

enum class StepResult { kNone, kView, kSelection };

StepResult StepUp(CBacklogView& view, int mode) {
  if (mode == 1 && view.top > 0) {
    MoveView(view, -1);
    return StepResult::kView;
  }
  // At the top slot the view moves instead and the selection keeps its slot number, so it now
  // marks the next older entry.
  if (view.selected <= 0) {
    if (view.top == 0) return StepResult::kNone;
    MoveView(view, -1);
    return StepResult::kView;
  }
  int slot = view.selected - 1;
  while (slot < kSlots - 1 && !Filled(view, slot)) ++slot;
  // A short log sits in the bottom slots. With two entries in slots 2 and 3 and slot 2 selected,
  // the search starts at the empty slot 1 and comes back to 2, so there is nothing older to
  // select.
  if (slot >= view.selected || !Filled(view, slot)) return StepResult::kNone;
  view.SelectSlot(slot);
  return StepResult::kSelection;
}

StepResult StepDown(CBacklogView& view, int mode) {
  const bool above_bottom = static_cast<int>(view.top) < BacklogLastTop();
  if (mode == 1 && above_bottom) {
    MoveView(view, 1);
    return StepResult::kView;
  }
  // Below the last slot Filled gives false, so the view moves down instead while newer entries
  // remain.
  if (Filled(view, view.selected + 1)) {
    view.SelectSlot(view.selected + 1);
    return StepResult::kSelection;
  }
  if (above_bottom) {
    MoveView(view, 1);
    return StepResult::kView;
  }
  return StepResult::kNone;
}

// Mode 2 jumps a page of three rows (or steps three times at an end), other modes step once,
// upwards (direction -1) or downwards (+1); "se004" when the selection moved. True when
// anything moved.
bool StepRows(CBacklogView& view, int mode, int direction) {
  int repeats = 1;
  if (mode == 2) {
    // The target is clamped, so a page up from index 1 goes to 0 and still counts as a move. Only
    // when the view is already at that end do the three single steps run.
    if (ScrollBacklogTo(static_cast<int>(view.top) + 3 * direction)) return true;
    repeats = 3;
  }
  bool selection_moved = false;
  bool view_moved = false;
  for (int i = 0; i < repeats; ++i) {
    const StepResult step = direction < 0 ? StepUp(view, mode) : StepDown(view, mode);
    if (step == StepResult::kNone) break;
    if (step == StepResult::kView && mode == 1) return true;
    (step == StepResult::kSelection ? selection_moved : view_moved) = true;
  }
  if (selection_moved) BacklogHost().play_effect("se004");
  return selection_moved || view_moved;
}


}  // namespace

bool ScrollBacklogUp(int mode) {
  if (GetMessageWindow().log.empty()) return false;
  CBacklogView* view = BacklogView();
  if (!view || !view->open) {
    if (MayOpenFromScroll()) OpenBacklog(mode == 3);
    return false;
  }
  TrimFontCache();
  if (mode == 3) {
    const size_t old_top = view->top;
    const int old_selected = view->selected;
    view->top = 0;
    UpdateBacklogScroll();
    FillBacklogSlots();
    // The loop leaves out the newest slot; a lone entry sits there and simply keeps the old
    // selection.
    int first = old_selected;
    for (int slot = 0; slot < kSlots - 1; ++slot) {
      if (Filled(*view, slot)) {
        first = slot;
        break;
      }
    }
    view->SelectSlot(first);
    if (old_top != view->top || old_selected != view->selected) {
      BacklogHost().play_effect("se004");
      return true;
    }
    // Already at the oldest entry: the page steps below find nothing to move either, and the
    // result is false.
    mode = 2;
  }
  return StepRows(*view, mode, -1);
}

bool ScrollBacklogDown(int mode) {
  CBacklogView* view = BacklogView();
  if (!view || !view->open) return false;
  TrimFontCache();
  if (mode == 3) {
    const size_t old_top = view->top;
    const int old_selected = view->selected;
    view->top = static_cast<size_t>(BacklogLastTop());
    UpdateBacklogScroll();
    const int last = FillBacklogSlots();
    if (last >= 0) view->SelectSlot(last);
    if (old_top != view->top || old_selected != view->selected) {
      BacklogHost().play_effect("se004");
      return true;
    }
    // Already at the newest entry: the page steps fail as well, so a second jump to the end closes
    // the backlog.
    mode = 2;
  }
  if (StepRows(*view, mode, 1)) return true;
  // Scrolling down past the newest entry closes the backlog.
  CloseBacklog();
  return false;
}
