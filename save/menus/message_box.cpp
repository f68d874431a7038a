/*
 * Shows a notice or question and hands the answer id to a callback. The constructor turns the text
 * and the buttons into menu items, each button carrying its answer id as payload, or runs a native
 * box while the program is closing. Menu decisions, hot keys, the space key and the posted native
 * answer end in finish, which closes the box before it calls the callback. Key states advance once
 * per update message, so keys act on being pressed or released and not on being down.
 */
#include "save/menus/message_box.h"

#include <cstdio>

#include "device/input/input_application.h"
#include "device/input/input_snapshot.h"
#include "platform/win/message_box.h"
#include "save/menus/toplevel_links.h"
#include "save/menus/toplevel_process.h"
#include "vlib/text/cp932_lead_byte.h"
#include "vlib/log.h"

namespace velkor::save {
namespace {

using platform::win::IDCANCEL;
using platform::win::IDNO;
using platform::win::IDOK;

constexpr size_t kLineLimit = 4095;
constexpr int kSpaceKey = 0x20;

struct button_t {
  const char* caption;
  int result;
};

struct button_row_t {
  std::vector<button_t> buttons;
  bool has_cancel;
  bool has_no;
};

// The low four bits choose the row. The two flags tell on_decide what cancelling answers; type 2
// sets neither, so cancelling that box does nothing.
button_row_t ButtonsForType(uint32_t type) {
  switch (type & 0xF) {
    case 1: return {{{"ＯＫ", 1}, {"キャンセル", 2}}, true, false};
    case 2: return {{{"中止", 3}, {"再試行", 4}, {"無視", 5}}, false, false};
    case 3: return {{{"はい", 6}, {"いいえ", 7}, {"キャンセル", 2}}, true, true};
    case 4: return {{{"はい", 6}, {"いいえ", 7}}, false, true};
    case 5: return {{{"再試行", 4}, {"キャンセル", 2}}, true, false};
    case 6: return {{{"キャンセル", 2}, {"再実行", 10}, {"続行", 11}}, true, false};
    default: return {{{"ＯＫ", 1}}, false, false};
  }
}

bool KeyDown(int virtual_key) {
  if (virtual_key < 0 || virtual_key >= 256) return false;
  DIApplication* input = DIApplication::Instance();
  return input != nullptr && (input->snapshot().keys[static_cast<size_t>(virtual_key)] & kInputDown) != 0;
}

// A key that starts at 4 and is already down goes to 1 and not 0, so it does not count as a fresh
// press. From 4, the readings down, down, up, up, down give 1, 1, 2, 3, 0.
void Advance(int& state, bool down) {
  if (down) {
    state = (state == 2 || state == 3) ? 0 : 1;
  } else {
    state = (state == 0 || state == 1) ? 2 : 3;
  }
}


void LogDialogEnable(int32_t result, const char* on) {
  if (result < 0) {
    LogPrintf("EnableDialogBox(%s): %s: %s", on, "error", "failed");
  } else if (result == 1) {
    LogPrintf("EnableDialogBox(%s): %s: %s", on, "warning", "already in that state");
  }
}

}  // namespace

const std::array<messagebox_t::hot_key_t, 8>& messagebox_t::hot_keys() {
  // Letter keys have their ASCII codes as virtual keys: 0x59 is Y and answers 6, the id of the
  // "はい" button.
  static const std::array<hot_key_t, 8> keys = {{
      {3, 0x41}, {4, 0x52}, {5, 0x49}, {6, 0x59}, {7, 0x4E}, {9, 0x48}, {10, 0x54}, {11, 0x43},
  }};
  return keys;
}

// Because empty runs are dropped, a blank line needs a space: "A\r\n \r\nB" gives "A", " " and
// "B". A null text gives one line holding a space, an empty text gives none.
std::vector<std::string> MessageBoxLines(const char* text) {
  std::vector<std::string> lines;
  std::string run;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : " ");
  auto end_run = [&] {
    if (!run.empty()) lines.push_back(std::move(run));
    // A moved-from string has an unspecified value, so it is cleared before the next run starts.
    run.clear();
  };
  while (*p != 0) {
    if (*p == '\r' || *p == '\n') {
      end_run();
      ++p;
      continue;
    }
    // A lead byte right before the terminator counts as one byte; taking two would step past the
    // end of the text.
    const size_t width = IsCp932LeadByte(*p) && p[1] != 0 ? 2 : 1;
    if (run.size() + width <= kLineLimit) run.append(reinterpret_cast<const char*>(p), width);
    p += width;
  }
  end_run();
  return lines;
}

messagebox_t::messagebox_t(bool from_system, const char* text, const char* title, uint32_t type, callback_fn cb)
    : toplevel_menu_ex(from_system),
      callback(std::move(cb)),
      ok_only((type & 0xF) == 0),
      silent_cancel((type & kSilentCancel) != 0) {
  // State 4 keeps a key that was already down when the box opened from answering it at once.
  key_states.fill(4);
  space_state = 4;
  const toplevel_links_t& links = ToplevelLinks();
  if (links.program_closing()) {
    widget->Clear();
    widget->visible = 0;
    widget->active = 0;
    native = true;
    LogDialogEnable(links.enable_dialog_box_logged(true), "true");
    // The answer is stored and reported by a posted message, because finish needs
    // shared_from_this, which does not work inside a constructor.
    native_result = links.native_message_box(text ? text : "", title ? title : "お知らせ", type);
    LogDialogEnable(links.enable_dialog_box_logged(false), "false");
    PostToMainWindow(kNativeBoxAnsweredMessage, 0, 0);
    return;
  }
  for (std::string& line : MessageBoxLines(text)) {
    const uint32_t colour = ok_only ? 0xFFFFFFFFu : 0xFF7FF4FFu;
    menu2::CMenu2Item item(ok_only ? 2 : 26, std::move(line), colour, any::CAny());
    item.unfocused_colour = colour;
    // Halves each colour channel and keeps the item opaque: 0xFF7FF4FF becomes 0xFF3F7A7F. The
    // mask removes the bits that the shift carries over from the neighbouring channel.
    item.inactive_colour = ((colour >> 1) & 0x7F7F7Fu) | 0xFF000000u;
    widget->AddItem(std::move(item));
  }
  if (ok_only) {
    widget->show_cursor = 0;
    widget->decide_without_cell = 1;
    return;
  }
  const int first_button = widget->GetCurrentLineSize();
  const button_row_t row = ButtonsForType(type);
  for (const button_t& button : row.buttons) {
    widget->AddItem(menu2::CMenu2Item(0x10000, button.caption, 0xFFFFFFFFu, any::CAny(static_cast<int64_t>(button.result))));
  }
  has_cancel = row.has_cancel;
  has_no = row.has_no;
  const uint32_t default_bits = type & 0x300;
  // Without default bits the index starts past the end and is cut back to the last button. With
  // two text lines and Yes/No, first_button is 2 and the size 4, so 4 becomes 3, the "いいえ" button.
  // Bits 0x100 give 2 + 1 = 3 as well.
  int index = default_bits != 0 ? first_button + static_cast<int>(default_bits >> 8) : widget->GetCurrentLineSize();
  const int last = widget->GetCurrentLineSize() - 1;
  if (index < first_button) index = first_button;
  if (index > last) index = last;
  widget->SetCursor(0, index, false);
}

void messagebox_t::finish(int result) {
  // The box and the overlay outlive the callback, whatever the callback or close does.
  std::shared_ptr<toplevel_menu_t> self = shared_from_this();
  std::shared_ptr<caller_t> held_caller = LockToplevelCaller();
  RefreshKeysAndFlush();
  if ((result == IDCANCEL || result == IDNO) && !silent_cancel) PlaySystemSound("se002");
  callback_fn copy = callback;
  close(false);
  if (copy) copy(result);
  // Releases what the callback captured while the box and the caller are still held.
  copy = nullptr;
  held_caller.reset();
}

void messagebox_t::on_decide(menu2::CMenu2& w, bool decided, const menu2::CMenu2::Cell* cell, bool) {
  if (ok_only) {
    finish(IDOK);
    return;
  }
  if (decided) {
    if (native || cell == nullptr || cell->index < 0 || cell->index >= w.GetCurrentLineSize()) return;
    int64_t value = 0;
    // An item without an integer payload answers 0.
    finish(IntegerPayload(w.LineItem(static_cast<size_t>(cell->index)), value) ? static_cast<int>(value) : 0);
    return;
  }
  // "No" goes before "Cancel": cancelling a type 3 box, which has both, answers 7.
  if (has_no) {
    finish(IDNO);
  } else if (has_cancel) {
    finish(IDCANCEL);
  }
}

bool messagebox_t::on_message(HWND, uint32_t message, uintptr_t, intptr_t) {
  if (message == kNativeBoxAnsweredMessage) {
    if (!native) return true;
    finish(native_result);
    return false;
  }
  if (message != kToplevelUpdateMessage || native) return true;
  const auto& keys = hot_keys();
  for (size_t i = 0; i < keys.size(); ++i) Advance(key_states[i], KeyDown(keys[i].virtual_key));
  for (size_t i = 0; i < keys.size(); ++i) {
    if (key_states[i] != 0) continue;
    // A hot key works just when a button with its answer is in the box; Y does nothing in an
    // OK/Cancel box.
    for (int n = 0; n < widget->GetCurrentLineSize(); ++n) {
      int64_t value = 0;
      if (IntegerPayload(widget->LineItem(static_cast<size_t>(n)), value) && value == keys[i].result) {
        finish(keys[i].result);
        return false;
      }
    }
  }
  Advance(space_state, KeyDown(kSpaceKey));
  const int cursor_index = widget->GetCursor().index;
  if (space_state == 0) {
    pressed_item = cursor_index;
  } else if (space_state == 2) {
    const bool same = pressed_item == cursor_index;
    pressed_item = -1;
    int64_t value = 0;
    // The release counts if the cursor is still on the item where the press began. If space was
    // already down when the box opened, no press was recorded, pressed_item is -1 and the release
    // is ignored.
    if (same && cursor_index >= 0 && IntegerPayload(widget->LineItem(static_cast<size_t>(cursor_index)), value) &&
        value != 0) {
      finish(static_cast<int>(value));
      return false;
    }
  }
  return true;
}

std::shared_ptr<messagebox_t> PushMessageBox(bool from_system_menu, const char* text, const char* title,
                                             uint32_t type, messagebox_t::callback_fn callback) {
  auto box = std::make_shared<messagebox_t>(from_system_menu, text, title, type, std::move(callback));
  PushToplevelMenu(box);
  return box;
}

}  // namespace velkor::save
