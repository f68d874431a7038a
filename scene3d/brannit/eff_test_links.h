#pragma once
// What the effect test's controls read of the shell beyond the camera controls' input: the
// cursor shape the game last asked for, the cursor in screen coordinates, and which input
// devices exist. The defaults read the input object and the platform; the start-up installs the
// shell's requested cursor shape.
#include <functional>

#include "platform/win/types.h"

namespace brannit {

struct eff_test_links_t {
  std::function<int()> requested_cursor;                  // default 0
  std::function<bool(platform::win::POINT*)> screen_cursor;  // default the system cursor
  std::function<bool()> has_keyboard;
  std::function<bool()> has_mouse;
  std::function<bool()> has_pad;
};

// Members left empty keep what they were.
void set_eff_test_links(eff_test_links_t links);
void restore_default_eff_test_links();
// The input object's and the platform's answers (the defaults), for the start-up to install.
eff_test_links_t device_eff_test_links();
const eff_test_links_t& eff_test_links();

}  // namespace brannit
