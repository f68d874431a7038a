#pragma once
// The scripts' message box: a callback menu of the script's lines (cut at CR, LF and "/"), also
// written into the backlog. A modal box takes the keyboard until closed; a display-only box
// closes on the next click. Up or the wheel up on its first line opens the backlog.
#include <cstddef>
#include <cstdint>

class CMenu;

inline constexpr size_t kMessageBoxTextLimit = 4095;

// `y` is the box's top in client pixels (CMenu::kCentredPosition centres it). Null when the
// menu framework refuses the box.
CMenu* ShowMessageBox(const char* text, bool modal, int y);
int OnMessageMenuEvent(CMenu* menu, int code, intptr_t arg, intptr_t user_data);
