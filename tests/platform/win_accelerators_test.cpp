/*
 * Checks how TranslateAccelerator turns a key-down into a WM_COMMAND for a window. The fixture
 * gives each test a window and a table of four accelerators; Press sets the held modifiers and
 * translates one message, and Procedure records in seen whatever reaches the window. Both seen and
 * greyOnInit are globals because a window procedure is a plain function that knows nothing of the
 * fixture. SetUp resets them after creating the window, so messages from the creation do not
 * count.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/win/accelerators.h"
#include "platform/win/key_state.h"
#include "platform/win/menu.h"
#include "platform/win/message_queue.h"
#include "platform/win/messages.h"
#include "platform/win/virtual_keys.h"
#include "platform/win/window.h"

namespace win = platform::win;
using win::MSG;

namespace {

struct Seen {
  win::UINT message;
  win::WPARAM wparam;
};
std::vector<Seen> seen;
bool greyOnInit = false;

win::LRESULT Procedure(HWND window, win::UINT message, win::WPARAM wparam, win::LPARAM lparam) {
  seen.push_back({message, wparam});
  // Greying happens while the popup is being set up, before the command is decided, as in programs
  // that refresh their menus at that moment.
  if (message == win::WM_INITMENUPOPUP && greyOnInit) {
    win::EnableMenuItem(win::GetMenu(window), 200, win::MF_BYCOMMAND | win::MF_GRAYED);
  }
  return win::DefWindowProc(window, message, wparam, lparam);
}

class WinAccelerators : public ::testing::Test {
 protected:
  void SetUp() override {
    // The last argument 0 keeps a video driver that the environment has already chosen.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    win::RegisterClassExA({0, Procedure, "accel-test"});
    window = win::CreateWindowExA(0, "accel-test", "a", 0, 0, 0, 16, 16, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    const win::ACCEL entries[] = {
        {win::FVIRTKEY, win::VK_F5, 100},
        {win::FVIRTKEY | win::FALT, win::VK_RETURN, 200},
        {win::FVIRTKEY | win::FSHIFT, 'I', 300},
        {win::FVIRTKEY | win::FCONTROL, win::VK_F12, 400},
    };
    table = win::CreateAcceleratorTable(entries, 4);
    win::ClearKeyStates();
    seen.clear();
    greyOnInit = false;
  }
  void TearDown() override {
    win::DestroyAcceleratorTable(table);
    win::DestroyWindow(window);
    win::ClearKeyStates();
    win::ResetMessageQueue();
  }
  // Translates a key-down with exactly the given modifiers held (as of the message).
  int Press(win::UINT key, bool shift, bool control, bool alt) {
    // Without this, modifiers from an earlier Press would still count as held.
    win::ClearKeyStates();
    // The table's flags name no side, while the key states do. Using left Shift, right Control and
    // left Alt shows that a key on one side is enough.
    if (shift) win::SetMessageKeyDown(win::VK_LSHIFT, true);
    if (control) win::SetMessageKeyDown(win::VK_RCONTROL, true);
    if (alt) win::SetMessageKeyDown(win::VK_LMENU, true);
    MSG message;
    message.hwnd = window;
    // Windows reports keys pressed with Alt held as WM_SYSKEYDOWN, so the message kind has to
    // agree with the modifier state.
    message.message = alt ? win::WM_SYSKEYDOWN : win::WM_KEYDOWN;
    message.wParam = key;
    return win::TranslateAccelerator(window, table, &message);
  }
  std::vector<win::WPARAM> Commands() const {
    std::vector<win::WPARAM> commands;
    for (const Seen& entry : seen) {
      if (entry.message == win::WM_COMMAND) commands.push_back(entry.wparam);
    }
    return commands;
  }
  HWND window = nullptr;
  win::HACCEL table = nullptr;
};

}  // namespace

TEST_F(WinAccelerators, ModifiersMustMatchExactly) {
  struct Case {
    win::UINT key;
    bool shift, control, alt;
    bool accelerator;
  };
  const Case cases[] = {
      {win::VK_F5, false, false, false, true},   {win::VK_F5, true, false, false, false},
      {win::VK_RETURN, false, false, true, true}, {win::VK_RETURN, false, false, false, false},
      {'I', true, false, false, true},            {'I', false, false, false, false},
      {win::VK_F12, false, true, false, true},    {win::VK_F12, false, false, false, false},
      {win::VK_F12, true, true, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Press(c.key, c.shift, c.control, c.alt) != 0, c.accelerator)
        << "key " << c.key << " shift " << c.shift << " control " << c.control << " alt " << c.alt;
  }
  // The five refused presses leave no trace, so four commands remain, in the order of the cases.
  // The high word 1 marks a command as coming from an accelerator: id 100 gives 0x10064.
  EXPECT_EQ(Commands(), (std::vector<win::WPARAM>{win::MAKEWPARAM(100, 1), win::MAKEWPARAM(200, 1),
                                                   win::MAKEWPARAM(300, 1), win::MAKEWPARAM(400, 1)}));
}

TEST_F(WinAccelerators, OnlyKeyDownsAreAccelerators) {
  MSG message;
  message.hwnd = window;
  message.message = win::WM_KEYUP;
  // F5 alone is in the table, so only the kind of message can be the reason for a refusal.
  message.wParam = win::VK_F5;
  EXPECT_EQ(win::TranslateAccelerator(window, table, &message), 0);
  message.message = win::WM_CHAR;
  EXPECT_EQ(win::TranslateAccelerator(window, table, &message), 0);
  EXPECT_TRUE(seen.empty());
}

// With a menu bar, the window sets up the menu first, and a greyed item sends no command.
TEST_F(WinAccelerators, AGreyedMenuItemSwallowsItsAccelerator) {
  // MF_END closes a menu level, so item 200 ends up in the second popup, at position 1, which is
  // the popup the WM_INITMENUPOPUP check below expects.
  const std::vector<win::MenuTemplateItem> items = {
      {win::MF_POPUP, 0, "&File"}, {win::MF_END, 100, "Reload"},
      {win::MF_POPUP | win::MF_END, 0, "&View"}, {win::MF_END, 200, "Fullscreen"},
  };
  win::SetMenu(window, win::LoadMenuIndirect(items.data(), items.size(), true));
  greyOnInit = true;
  // The result is 1 although no command is sent: the key counts as handled, and a message loop
  // will not process it further.
  EXPECT_EQ(Press(win::VK_RETURN, false, false, true), 1);
  EXPECT_TRUE(Commands().empty());
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen[0].message, win::WM_INITMENU);
  EXPECT_EQ(seen[1].message, win::WM_INITMENUPOPUP);
  EXPECT_EQ(seen[1].wparam, reinterpret_cast<win::WPARAM>(win::GetSubMenu(win::GetMenu(window), 1)));
  // The grey state stays in the menu, so clearing the flag is not enough and the item must be
  // enabled again. Clearing seen drops the records of the first press.
  greyOnInit = false;
  win::EnableMenuItem(win::GetMenu(window), 200, win::MF_BYCOMMAND | win::MF_ENABLED);
  seen.clear();
  EXPECT_EQ(Press(win::VK_RETURN, false, false, true), 1);
  EXPECT_EQ(Commands(), std::vector<win::WPARAM>{win::MAKEWPARAM(200, 1)});
}
