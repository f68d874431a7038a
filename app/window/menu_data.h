#pragma once
// The program's menus and accelerator tables as data: the main window's menu bar (134), the
// notepad disguise's menu bar (135), the tray menu (136), the main accelerators (103) and the
// disguise's accelerators (104).
#include <vector>

#include "platform/win/accelerators.h"
#include "platform/win/menu.h"

inline constexpr int kMainMenuResource = 134;
inline constexpr int kNotepadMenuResource = 135;
inline constexpr int kTrayMenuResource = 136;
inline constexpr int kMainAcceleratorResource = 103;
inline constexpr int kDisguiseAcceleratorResource = 104;

// The menu's template (empty for an unknown id).
std::vector<platform::win::MenuTemplateItem> MenuResourceTemplate(int id);
// A new menu bar built from the template; the caller owns it. Null for an unknown id.
platform::win::HMENU LoadMenuResource(int id);

std::vector<platform::win::ACCEL> AcceleratorResourceTable(int id);
// The table of that id, made once and shared for the rest of the process; null for an unknown id.
platform::win::HACCEL LoadAcceleratorResource(int id);
