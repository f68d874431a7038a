// The messages each kind of control answers.
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "platform/win/dialog_object.h"

namespace platform::win {
namespace {

// The system's default limit of an edit's text.
constexpr int kDefaultTextLimit = 30000;

// Copies code page 932 text into a caller's buffer of `size` bytes (terminated); returns the
// bytes copied without the terminator.
LRESULT CopyOut(const std::string& text, char* buffer, size_t size) {
  // With no room even for the terminator the buffer is left untouched.
  if (!buffer || size == 0) return 0;
  // One byte is kept for the terminator: "hello" into a buffer of 4 gives "hel" and returns 3.
  const size_t count = std::min(text.size(), size - 1);
  std::memcpy(buffer, text.data(), count);
  buffer[count] = '\0';
  return static_cast<LRESULT>(count);
}

bool ValidIndex(const DialogControl& control, WPARAM index) {
  // WPARAM is unsigned, so an index of -1 arrives as a huge value and fails this one comparison.
  return index < control.items.size();
}

// Case-insensitive for ASCII letters, as the list's searches are.
bool SameText(const std::wstring& a, const std::wstring& b, bool prefix_only) {
  // With `prefix_only` the question is whether `a` begins with `b`, so `a` may be longer but not
  // shorter. This check also keeps a[i] in bounds in the loop below.
  if (prefix_only ? a.size() < b.size() : a.size() != b.size()) return false;
  for (size_t i = 0; i < b.size(); ++i) {
    auto fold = [](wchar_t c) { return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - 32) : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

// Searches the whole list once, beginning after `start` and wrapping round, so `start` itself is
// tried last. With 3 items and start 1 the order is 2, 0, 1. A start of -1 or past the end begins
// at item 0.
LRESULT FindItem(const DialogControl& control, WPARAM start, const char* text, bool prefix_only) {
  if (!text || control.items.empty()) return CB_ERR;
  const std::wstring wanted = DialogTextFromAnsi(text);
  const size_t count = control.items.size();
  const size_t first = (static_cast<intptr_t>(start) < 0 || start >= count) ? 0 : start + 1;
  for (size_t n = 0; n < count; ++n) {
    // `first` may equal `count` when `start` is the last item; the remainder brings it back to 0.
    const size_t index = (first + n) % count;
    if (SameText(control.items[index].text, wanted, prefix_only)) return static_cast<LRESULT>(index);
  }
  return CB_ERR;
}

// std::clamp needs its lower bound first, so the bounds are sorted here. A range given backwards
// still works: 120 in 100..0 becomes 100.
int ClampToRange(int value, int a, int b) { return std::clamp(value, std::min(a, b), std::max(a, b)); }

LRESULT ButtonMessage(DialogControl& control, UINT message, WPARAM wparam) {
  const bool checkable =
      control.kind == ControlKind::CheckBox || control.kind == ControlKind::RadioButton;
  switch (message) {
    case BM_GETCHECK:
      // A push button has no check state: it reads as unchecked, and BM_SETCHECK leaves it alone.
      return checkable ? control.check : BST_UNCHECKED;
    case BM_SETCHECK:
      if (checkable) control.check = static_cast<UINT>(wparam);
      return 0;
    case BM_CLICK:
      // A click sent by message has the same effects as ButtonClicked, including the notification,
      // but a disabled button ignores it.
      if (control.enabled) ButtonClicked(control);
      return 0;
    default:
      return 0;
  }
}

LRESULT EditMessage(DialogControl& control, UINT message, WPARAM wparam) {
  switch (message) {
    case EM_LIMITTEXT:
      // The limit is capped before the cast so that a huge WPARAM cannot turn into a negative int.
      control.text_limit = static_cast<int>(std::min<WPARAM>(wparam, 0x7FFFFFFE));
      return 0;
    case EM_GETLIMITTEXT:
      // A stored limit of 0 means that none was set, and the default is reported instead.
      return control.text_limit > 0 ? control.text_limit : kDefaultTextLimit;
    case EM_SETREADONLY:
      control.style = wparam ? (control.style | ES_READONLY) : (control.style & ~ES_READONLY);
      return 1;
    default:
      return 0;
  }
}

// Item text arrives and leaves as code page 932 but is stored wide. The selection is an index into
// `items`, or -1 for none, so each case that inserts or removes items must adjust it too.
LRESULT ComboMessage(DialogControl& control, UINT message, WPARAM wparam, LPARAM lparam) {
  auto& items = control.items;
  switch (message) {
    case CB_ADDSTRING:
      items.push_back({DialogTextFromAnsi(reinterpret_cast<const char*>(lparam)), 0});
      return static_cast<LRESULT>(items.size() - 1);
    case CB_INSERTSTRING: {
      // A negative index appends; an index equal to the count does the same, and a larger one is
      // an error.
      const size_t index = static_cast<intptr_t>(wparam) < 0 ? items.size() : wparam;
      if (index > items.size()) return CB_ERR;
      items.insert(items.begin() + static_cast<ptrdiff_t>(index),
                   {DialogTextFromAnsi(reinterpret_cast<const char*>(lparam)), 0});
      // Keeps the same item selected: with item 2 selected, an insertion at 1 moves the selection
      // to 3. With no selection (-1) the test fails, as the index is at least 0.
      if (control.selection >= static_cast<int>(index)) ++control.selection;
      return static_cast<LRESULT>(index);
    }
    case CB_DELETESTRING:
      if (!ValidIndex(control, wparam)) return CB_ERR;
      items.erase(items.begin() + static_cast<ptrdiff_t>(wparam));
      // Deleting the selected item leaves nothing selected. Deleting an earlier one shifts the
      // selection with its item: selection 3 becomes 2 when item 1 goes.
      if (control.selection == static_cast<int>(wparam)) {
        control.selection = -1;
      } else if (control.selection > static_cast<int>(wparam)) {
        --control.selection;
      }
      return static_cast<LRESULT>(items.size());
    case CB_GETCOUNT:
      return static_cast<LRESULT>(items.size());
    case CB_GETCURSEL:
      return control.selection >= 0 ? control.selection : CB_ERR;
    case CB_SETCURSEL:
      // Passing -1 is how a caller clears the selection, and that too returns CB_ERR.
      if (!ValidIndex(control, wparam)) {
        control.selection = -1;
        return CB_ERR;
      }
      control.selection = static_cast<int>(wparam);
      return control.selection;
    case CB_GETLBTEXT: {
      if (!ValidIndex(control, wparam) || !lparam) return CB_ERR;
      const std::string text = DialogTextToAnsi(items[wparam].text);
      // The message carries no buffer size, so the caller must provide at least CB_GETLBTEXTLEN +
      // 1 bytes.
      std::memcpy(reinterpret_cast<char*>(lparam), text.c_str(), text.size() + 1);
      return static_cast<LRESULT>(text.size());
    }
    case CB_GETLBTEXTLEN:
      if (!ValidIndex(control, wparam)) return CB_ERR;
      // Counts bytes after conversion, not wide characters, to agree with what CB_GETLBTEXT
      // writes.
      return static_cast<LRESULT>(DialogTextToAnsi(items[wparam].text).size());
    case CB_RESETCONTENT:
      items.clear();
      control.selection = -1;
      return 0;
    case CB_FINDSTRING:
      return FindItem(control, wparam, reinterpret_cast<const char*>(lparam), true);
    case CB_FINDSTRINGEXACT:
      return FindItem(control, wparam, reinterpret_cast<const char*>(lparam), false);
    case CB_SELECTSTRING: {
      const LRESULT index = FindItem(control, wparam, reinterpret_cast<const char*>(lparam), true);
      // When nothing matches, the earlier selection stays.
      if (index != CB_ERR) control.selection = static_cast<int>(index);
      return index;
    }
    case CB_GETITEMDATA:
      return ValidIndex(control, wparam) ? items[wparam].data : CB_ERR;
    case CB_SETITEMDATA:
      if (!ValidIndex(control, wparam)) return CB_ERR;
      items[wparam].data = lparam;
      return 0;
    case CB_GETDROPPEDWIDTH:
      // The list is never reported narrower than the control itself, whatever width was stored.
      return std::max(control.dropped_width, static_cast<int>(control.rect.right - control.rect.left));
    case CB_SETDROPPEDWIDTH:
      if (static_cast<intptr_t>(wparam) < 0) return CB_ERR;
      control.dropped_width = static_cast<int>(std::min<WPARAM>(wparam, 0x7FFFFFFF));
      return std::max(control.dropped_width, static_cast<int>(control.rect.right - control.rect.left));
    default:
      return 0;
  }
}

LRESULT TabMessage(DialogControl& control, UINT message, WPARAM wparam, LPARAM lparam) {
  auto& items = control.items;
  switch (message) {
    case TCM_GETITEMCOUNT:
      return static_cast<LRESULT>(items.size());
    case TCM_INSERTITEMA: {
      const auto* item = reinterpret_cast<const TCITEMA*>(lparam);
      if (!item) return -1;
      // An index past the end appends rather than failing.
      const size_t index = std::min<size_t>(wparam, items.size());
      const std::wstring text =
          (item->mask & TCIF_TEXT) ? DialogTextFromAnsi(item->pszText) : std::wstring();
      items.insert(items.begin() + static_cast<ptrdiff_t>(index), {text, item->lParam});
      // If no tab is selected, the first one becomes current, so a tab control gets a selection
      // with its first insertion. Otherwise the index moves along with the selected tab when the
      // new one goes in at or before it.
      if (control.selection < 0) {
        control.selection = 0;
      } else if (control.selection >= static_cast<int>(index)) {
        ++control.selection;
      }
      return static_cast<LRESULT>(index);
    }
    case TCM_DELETEITEM:
      if (!ValidIndex(control, wparam)) return 0;
      items.erase(items.begin() + static_cast<ptrdiff_t>(wparam));
      // As with a combo box, removing the current tab leaves none selected; no neighbour takes
      // over.
      if (control.selection == static_cast<int>(wparam)) {
        control.selection = -1;
      } else if (control.selection > static_cast<int>(wparam)) {
        --control.selection;
      }
      return 1;
    case TCM_DELETEALLITEMS:
      items.clear();
      control.selection = -1;
      return 1;
    case TCM_GETCURSEL:
      return control.selection;
    case TCM_SETCURSEL: {
      // Unlike CB_SETCURSEL, a bad index keeps the current tab. On success the previous index is
      // returned, and the dialog is not notified from here.
      if (!ValidIndex(control, wparam)) return -1;
      return std::exchange(control.selection, static_cast<int>(wparam));
    }
    default:
      return 0;
  }
}

// The position is clamped again after each change to the range, so it stays between the two
// bounds. The messages that set one bound may leave them crossed for a moment, which ClampToRange
// tolerates: moving 0..100 to 200..300 minimum first takes position 50 to 100, then to 200.
LRESULT TrackbarMessage(DialogControl& control, UINT message, WPARAM wparam, LPARAM lparam) {
  const int value = static_cast<int>(lparam);
  switch (message) {
    case TBM_GETPOS:
      return control.position;
    case TBM_GETRANGEMIN:
      return control.range_min;
    case TBM_GETRANGEMAX:
      return control.range_max;
    case TBM_SETPOS:
      control.position = ClampToRange(value, control.range_min, control.range_max);
      return 0;
    case TBM_SETRANGE:
      // Both bounds are packed into 16-bit words, so this form carries only 0 to 65535. Negative
      // or larger bounds need TBM_SETRANGEMIN and TBM_SETRANGEMAX.
      control.range_min = LOWORD(static_cast<uintptr_t>(lparam));
      control.range_max = HIWORD(static_cast<uintptr_t>(lparam));
      control.position = ClampToRange(control.position, control.range_min, control.range_max);
      return 0;
    case TBM_SETRANGEMIN:
      control.range_min = value;
      control.position = ClampToRange(control.position, control.range_min, control.range_max);
      return 0;
    case TBM_SETRANGEMAX:
      control.range_max = value;
      control.position = ClampToRange(control.position, control.range_min, control.range_max);
      return 0;
    case TBM_SETTICFREQ:
      // A frequency of 0 is raised to 1.
      control.tick_frequency = std::max(1, static_cast<int>(wparam));
      return 0;
    case TBM_SETPAGESIZE: {
      // Read before the change so that the caller gets the size that was in effect, even when it
      // was derived from the range. Storing a negative value brings the derived size back.
      const int previous = TrackbarPageSize(control);
      control.page_size = value;
      return previous;
    }
    case TBM_GETPAGESIZE:
      return TrackbarPageSize(control);
    case TBM_SETLINESIZE:
      return std::exchange(control.line_size, value);
    case TBM_GETLINESIZE:
      return control.line_size;
    default:
      return 0;
  }
}

LRESULT UpDownMessage(DialogControl& control, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case UDM_SETRANGE32:
      // The range alone changes; the position is clamped the next time it is set.
      control.range_min = static_cast<int>(static_cast<intptr_t>(wparam));
      control.range_max = static_cast<int>(lparam);
      return 0;
    case UDM_GETRANGE32:
      // Either pointer may be null when the caller wants only the other bound.
      if (auto* low = reinterpret_cast<int*>(wparam)) *low = control.range_min;
      if (auto* high = reinterpret_cast<int*>(lparam)) *high = control.range_max;
      return 0;
    case UDM_SETPOS32: {
      // Saved first, because setting the position overwrites it and may also rewrite the buddy's
      // text.
      const int previous = control.position;
      SetUpDownPosition(control, static_cast<int>(lparam));
      return previous;
    }
    case UDM_GETPOS32:
      return control.position;
    case UDM_SETBUDDY: {
      DialogControl* previous = control.buddy;
      // The pointer is kept without ownership and is not checked here; SetUpDownPosition tests
      // that the buddy is alive before using it.
      control.buddy = reinterpret_cast<DialogControl*>(wparam);
      return reinterpret_cast<LRESULT>(previous);
    }
    case UDM_GETBUDDY:
      return reinterpret_cast<LRESULT>(control.buddy);
    default:
      return 0;
  }
}

LRESULT ProgressMessage(DialogControl& control, UINT message, WPARAM wparam, LPARAM lparam) {
  const int previous = control.position;
  switch (message) {
    case PBM_SETRANGE32: {
      // The old range is packed before it is overwritten. Each bound keeps only its low 16 bits,
      // so 70000 comes back as 4464.
      const LRESULT old = MAKELPARAM(static_cast<uint16_t>(control.range_min),
                                     static_cast<uint16_t>(control.range_max));
      control.range_min = static_cast<int>(static_cast<intptr_t>(wparam));
      control.range_max = static_cast<int>(lparam);
      control.position = ClampToRange(control.position, control.range_min, control.range_max);
      return old;
    }
    case PBM_SETPOS:
      control.position = ClampToRange(static_cast<int>(wparam), control.range_min, control.range_max);
      return previous;
    case PBM_DELTAPOS:
      // The delta is signed: going through intptr_t lets a negative WPARAM move the bar back, and
      // the clamp stops it at the end of the range.
      control.position = ClampToRange(static_cast<int>(static_cast<intptr_t>(wparam)) + previous,
                                      control.range_min, control.range_max);
      return previous;
    case PBM_SETSTEP:
      return std::exchange(control.step, static_cast<int>(static_cast<intptr_t>(wparam)));
    case PBM_STEPIT: {
      // Past the end the bar starts over from the beginning.
      const long long next = static_cast<long long>(previous) + control.step;
      // With range 0..100 and step 10, position 90 goes to 100 and stays there until the next
      // step, which gives 110 and restarts at 0. The sum is made in long long so that it cannot
      // overflow before the comparison.
      control.position = next > control.range_max ? control.range_min
                                                  : ClampToRange(static_cast<int>(next), control.range_min,
                                                                 control.range_max);
      return previous;
    }
    case PBM_GETPOS:
      return control.position;
    default:
      return 0;
  }
}

LRESULT ListViewMessage(DialogControl& control, UINT message, WPARAM wparam, LPARAM lparam) {
  auto& rows = control.rows;
  switch (message) {
    case LVM_GETITEMCOUNT:
      return static_cast<LRESULT>(rows.size());
    case LVM_INSERTCOLUMNA: {
      const auto* column = reinterpret_cast<const LVCOLUMNA*>(lparam);
      if (!column) return -1;
      // An index past the last column appends.
      const size_t index = std::min<size_t>(wparam, control.columns.size());
      ListColumn added;
      if (column->mask & LVCF_TEXT) added.text = DialogTextFromAnsi(column->pszText);
      if (column->mask & LVCF_WIDTH) added.width = column->cx;
      control.columns.insert(control.columns.begin() + static_cast<ptrdiff_t>(index), added);
      return static_cast<LRESULT>(index);
    }
    case LVM_SETCOLUMNWIDTH:
      if (wparam >= control.columns.size()) return 0;
      control.columns[wparam].width = static_cast<int>(lparam);
      return 1;
    case LVM_INSERTITEMA: {
      const auto* item = reinterpret_cast<const LVITEMA*>(lparam);
      if (!item || item->iItem < 0) return -1;
      const size_t index = std::min<size_t>(static_cast<size_t>(item->iItem), rows.size());
      ListRow row;
      // A row gets one cell per existing column but at least one, so that cells[0] below is valid
      // even before the first column is inserted.
      row.cells.resize(std::max<size_t>(1, control.columns.size()));
      if (item->mask & LVIF_TEXT) row.cells[0] = DialogTextFromAnsi(item->pszText);
      if (item->mask & LVIF_PARAM) row.data = item->lParam;
      rows.insert(rows.begin() + static_cast<ptrdiff_t>(index), std::move(row));
      return static_cast<LRESULT>(index);
    }
    case LVM_SETITEMTEXTA: {
      const auto* item = reinterpret_cast<const LVITEMA*>(lparam);
      // The limit of 255 bounds how far a single message can make the row grow in the next step.
      if (!item || wparam >= rows.size() || item->iSubItem < 0 || item->iSubItem > 255) return 0;
      auto& cells = rows[wparam].cells;
      // The row may hold fewer cells than the column asked for, for example when the column was
      // added after the row, so it grows on demand.
      if (cells.size() <= static_cast<size_t>(item->iSubItem)) cells.resize(item->iSubItem + 1);
      cells[item->iSubItem] = DialogTextFromAnsi(item->pszText);
      return 1;
    }
    case LVM_GETITEMTEXTA: {
      auto* item = reinterpret_cast<LVITEMA*>(lparam);
      if (!item || wparam >= rows.size() || item->iSubItem < 0 || item->cchTextMax <= 0) return 0;
      const auto& cells = rows[wparam].cells;
      // A subitem that was never filled reads as empty text rather than as an error.
      const std::wstring cell =
          static_cast<size_t>(item->iSubItem) < cells.size() ? cells[item->iSubItem] : std::wstring();
      return CopyOut(DialogTextToAnsi(cell), item->pszText, static_cast<size_t>(item->cchTextMax));
    }
    case LVM_DELETEALLITEMS:
      rows.clear();
      return 1;
    default:
      return 0;
  }
}

}  // namespace

// A negative `page_size` means that none was set, and a fifth of the range is used: 0..100 gives
// 20. A range of 0..3 would give 0, so the result is raised to 1.
int TrackbarPageSize(const DialogControl& control) {
  if (control.page_size >= 0) return control.page_size;
  return std::max(1, std::abs(control.range_max - control.range_min) / 5);
}

// Updates the check state before notifying, so that a procedure handling BN_CLICKED already reads
// the new state. A push button has no state to change and only notifies.
void ButtonClicked(DialogControl& control) {
  if (control.kind == ControlKind::CheckBox) {
    control.check = control.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
  } else if (control.kind == ControlKind::RadioButton) {
    CheckRadioInGroup(control);
  }
  NotifyCommand(control, BN_CLICKED);
}

// A group runs from the nearest control at or before this one that has WS_GROUP, or from the first
// control, up to the next one with WS_GROUP. For A (group), B, C, D (group), checking C clears A,
// B and C, stops at D and then checks C. The order of `controls` therefore decides which buttons
// exclude each other.
void CheckRadioInGroup(DialogControl& control) {
  auto& controls = control.dialog->controls;
  size_t index = 0;
  while (index < controls.size() && controls[index].get() != &control) ++index;
  // A control that is not in its dialog's list changes nothing.
  if (index == controls.size()) return;
  size_t first = index;
  while (first > 0 && (controls[first]->style & WS_GROUP) == 0) --first;
  for (size_t i = first; i < controls.size(); ++i) {
    // The first control is exempt, as it normally carries the WS_GROUP that opens this very group.
    if (i > first && (controls[i]->style & WS_GROUP)) break;
    // Other kinds of control inside the group keep their state.
    if (controls[i]->kind == ControlKind::RadioButton) controls[i]->check = BST_UNCHECKED;
  }
  control.check = BST_CHECKED;
}

void SetUpDownPosition(DialogControl& control, int position) {
  control.position = ClampToRange(position, control.range_min, control.range_max);
  // The buddy may have been destroyed since it was set, so it is checked at each use. It shows the
  // clamped position: 150 in a range of 0..100 is written as "100".
  if ((control.style & UDS_SETBUDDYINT) && IsWindow(control.buddy)) {
    const std::string text = std::to_string(control.position);
    // Going through WM_SETTEXT makes an edit buddy report EN_CHANGE as for any other change of its
    // text. `text` only has to live until the call returns.
    SendMessage(control.buddy, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
}

// Text messages are answered the same way for all kinds; anything else goes to the handler for the
// control's kind. A kind without a handler, like a message its handler does not know, gives 0.
LRESULT HandleControlMessage(DialogControl& control, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SETTEXT:
      control.text = DialogTextFromAnsi(reinterpret_cast<const char*>(lparam));
      // An edit reports every change of its text, the program's own included.
      if (control.kind == ControlKind::Edit) NotifyCommand(control, EN_CHANGE);
      return 1;
    case WM_GETTEXT:
      // WPARAM is the buffer's size in bytes with the terminator included.
      return CopyOut(DialogTextToAnsi(control.text), reinterpret_cast<char*>(lparam), wparam);
    case WM_GETTEXTLENGTH:
      // Measured in code page 932 bytes, where a double-byte character counts as 2, so this length
      // + 1 is the buffer size WM_GETTEXT needs for the whole text.
      return static_cast<LRESULT>(DialogTextToAnsi(control.text).size());
    default:
      break;
  }
  switch (control.kind) {
    case ControlKind::PushButton:
    case ControlKind::DefPushButton:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
      return ButtonMessage(control, message, wparam);
    case ControlKind::Edit:
      return EditMessage(control, message, wparam);
    case ControlKind::ComboBox:
      return ComboMessage(control, message, wparam, lparam);
    case ControlKind::TabControl:
      return TabMessage(control, message, wparam, lparam);
    case ControlKind::Trackbar:
      return TrackbarMessage(control, message, wparam, lparam);
    case ControlKind::UpDown:
      return UpDownMessage(control, message, wparam, lparam);
    case ControlKind::ProgressBar:
      return ProgressMessage(control, message, wparam, lparam);
    case ControlKind::ListView:
      return ListViewMessage(control, message, wparam, lparam);
    default:
      return 0;
  }
}

}  // namespace platform::win
