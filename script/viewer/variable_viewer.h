#pragma once
// A debugging aid: the modeless "Value List" dialog that lists the script variables named in
// "_variable.esc" with their values in decimal and hexadecimal and a comment each.
#include <string>
#include <vector>

#include "platform/win/dialog.h"

struct VariableListEntry {
  std::string name;
  std::string comment;
};
// The names declared after "グローバル変数インデックス" up to "end", with their comments.
std::vector<VariableListEntry> ParseVariableList(const std::string& text);

// The open viewer, or null.
extern platform::win::Dialog* g_VariableViewer;
// Opens the viewer unless one is open; the main window (when given) is made active again.
void OpenVariableViewer(HWND main_window = nullptr);
// Asks an open viewer to show the current values.
void RefreshVariableViewer();

platform::win::INT_PTR VariableViewerProc(platform::win::Dialog* dialog, platform::win::UINT message,
                                          platform::win::WPARAM wparam, platform::win::LPARAM lparam);
extern const platform::win::DialogTemplate kVariableViewerLayout;
inline constexpr int kVariableListId = 1202;
