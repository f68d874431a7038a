#pragma once
// The in-game message box: lines of text and a row of buttons chosen by a MB_ type, reporting
// the Windows answer id to a result callback. While the program quits it is a native box.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "save/menus/toplevel_menu.h"

namespace velkor::save {

// The program's own type bit: cancelling plays no "se002".
inline constexpr uint32_t kSilentCancel = 0x10000000u;

class messagebox_t : public toplevel_menu_ex {
 public:
  using callback_fn = std::function<void(int result)>;

  messagebox_t(bool from_system_menu, const char* text, const char* title, uint32_t type, callback_fn callback);

  void finish(int result);
  void on_decide(menu2::CMenu2& widget, bool decided, const menu2::CMenu2::Cell* cursor, bool alternate) override;
  bool on_message(HWND window, uint32_t message, uintptr_t wparam, intptr_t lparam) override;

  // Key states: 0 pressed this frame, 1 held, 2 released this frame, 3 up, 4 ignored until released.
  struct hot_key_t {
    int result;
    int virtual_key;
  };
  static const std::array<hot_key_t, 8>& hot_keys();

  callback_fn callback;
  int native_result = 0;
  bool ok_only;
  bool silent_cancel;
  bool native = false;
  bool has_cancel = false;
  bool has_no = false;
  int pressed_item = -1;
  std::array<int, 8> key_states;
  int space_state = 4;
};

// The quit question, so that an open one can be found on the stack.
class end_messagebox_t : public messagebox_t {
 public:
  using messagebox_t::messagebox_t;
};

// Builds and pushes a box.
std::shared_ptr<messagebox_t> PushMessageBox(bool from_system_menu, const char* text, const char* title,
                                             uint32_t type, messagebox_t::callback_fn callback);

// The text's lines: maximal runs without CR and LF (code page 932 pairs read as one), empty runs
// dropped, each at most 4095 bytes, cut at a character boundary.
std::vector<std::string> MessageBoxLines(const char* text);

}  // namespace velkor::save
