#pragma once
// The procedure of the game's one top-level window: activation and pause rules, the menu and
// accelerator commands, the private messages, the menu state and the dialog helpers around it.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/win/menu.h"
#include "platform/win/types.h"

// Window state (main thread).
extern platform::win::HMENU mainMenu;      // menu 134, attached only in windowed mode
extern uint8_t closing;                    // a close is under way
extern uint8_t modalLoop;                  // a menu or the sizing loop of the main window runs
extern int clickActivated;                 // the next button-down only activated the window
extern platform::win::HMENU popupMenu;     // fullscreen pop-up menu, built on first use
extern platform::win::HMENU popupSubMenu;  // its only item's sub-menu: the copy of menu 134
inline constexpr int kTypedCharsSize = 80;
extern char typedChars[kTypedCharsSize];   // the last 79 characters typed, for debug consoles
// Whether the last character of `typedChars` came while the Applications key (the consoles' key)
// was down, as its message found the key: a console that polls later than the key went up still
// knows the word was typed for it.
bool LastTypedCharWithConsoleKey();
extern uint8_t windowDestroyed;            // set when the window is destroyed, never cleared
extern int programClosing;                 // set when the program closes, never cleared

// Set by the start-up: the main window and the device exist (window rectangles may be
// saved), and the message pump runs (repaints run a frame).
extern uint8_t windowInitialised;
extern uint8_t running;

platform::win::LRESULT MainWndProc(HWND window, platform::win::UINT message,
                                   platform::win::WPARAM wparam, platform::win::LPARAM lparam);

// A message box shown by the window on behalf of any code (message 0x411); when the answer
// equals `closingAnswer` the program closes.
struct MessageBoxRequest {
  HWND owner = nullptr;
  std::string text;     // code page 932
  std::string caption;  // code page 932
  platform::win::UINT type = 0;
  int closingAnswer = 0;
};
// Posts the request to the main window, which frees it after showing it.
bool PostMessageBoxRequest(std::unique_ptr<MessageBoxRequest> request);

// The input method has no meaning here: the call keeps its place in the window's order.
void CloseImeIfOpen(HWND window);
