/*
 * Lists script variables in a modeless dialog. While the dialog is being created, it reads the
 * resource file, parses it into the shared entries and fills the number, name and comment columns.
 * The two value columns are filled on WM_USER, which is sent once at the end of the set-up and
 * again by each RefreshVariableViewer. A row's number is also its index in the entries, so they
 * must not change while the dialog is open; WM_DESTROY empties them.
 */
#include "script/viewer/variable_viewer.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/win/display.h"
#include "platform/win/messages.h"
#include "platform/win/window.h"
#include "lua/script_variables.h"
#include "vlib/text/cp932_lead_byte.h"
#include "vlib/files/file_layer.h"
#include "vlib/files/resource_names.h"

using platform::win::ControlKind;
using platform::win::Dialog;
using platform::win::DialogControl;
using platform::win::DialogItemTemplate;
using platform::win::DialogTemplate;
using platform::win::GetMonitorInfo;
using platform::win::INT_PTR;
using platform::win::LPARAM;
using platform::win::LVCF_TEXT;
using platform::win::LVCF_WIDTH;
using platform::win::LVCOLUMNA;
using platform::win::LVIF_TEXT;
using platform::win::LVITEMA;
using platform::win::LVM_INSERTCOLUMNA;
using platform::win::LVM_INSERTITEMA;
using platform::win::LVM_SETITEMTEXTA;
using platform::win::MONITORINFO;
using platform::win::MONITOR_DEFAULTTOPRIMARY;
using platform::win::MonitorFromWindow;
using platform::win::RECT;
using platform::win::SWP_NOMOVE;
using platform::win::SWP_NOSIZE;
using platform::win::SWP_NOZORDER;
using platform::win::UINT;
using platform::win::WM_CLOSE;
using platform::win::WM_DESTROY;
using platform::win::WM_INITDIALOG;
using platform::win::WM_SIZE;
using platform::win::WM_USER;
using platform::win::WPARAM;
using platform::win::WS_CAPTION;
using platform::win::WS_POPUP;
using platform::win::WS_SYSMENU;
using platform::win::WS_TABSTOP;
using platform::win::WS_VISIBLE;

Dialog* g_VariableViewer = nullptr;

namespace {

constexpr const char* kListHeader = "グローバル変数インデックス";

constexpr DialogItemTemplate kItems[] = {
    {kVariableListId, ControlKind::ListView, nullptr, 0, 0, 240, 160, WS_TABSTOP},
};

struct Column {
  const char* title;
  int width;
};
// The position here is the column index used by SetCell: 1 is the name, 2 decimal, 3 hexadecimal
// and 4 the comment. Moving a column means changing those calls too.
constexpr Column kColumns[] = {{"No.", 15}, {"Name", 120}, {"Dec", 40}, {"Hex", 80}, {"Comment", 200}};

std::vector<VariableListEntry>& Entries() {
  static std::vector<VariableListEntry> entries;
  return entries;
}

bool IsIdentifierStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsIdentifierChar(char c) { return IsIdentifierStart(c) || (c >= '0' && c <= '9'); }
bool IsTokenBreak(char c) { return c == '\r' || c == '\n' || c == '\t'; }
// The second byte of a CP932 character can equal an ASCII letter: 0x83 0x41 ends in the code of
// "A". Stepping by whole characters keeps such bytes from being read as the start of a name. A
// lead byte at the very end counts as one, so the index stays within the text.
size_t CharLength(const std::string& text, size_t i) {
  return IsCp932LeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
}

// Where the list starts: after the first token equal to the header; npos without one.
size_t ListStart(const std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsTokenBreak(text[i])) ++i;
    size_t end = i;
    while (end < text.size() && !IsTokenBreak(text[end])) ++end;
    if (end > i && text.compare(i, end - i, kListHeader) == 0) return end;
    i = end;
  }
  return std::string::npos;
}

// The text after the run of "/", blanks and tabs that follows the next "/", to the line's end.
std::string CommentAfter(const std::string& text, size_t from) {
  size_t i = from;
  while (i < text.size() && text[i] != '/') i += CharLength(text, i);
  if (i >= text.size()) return "";
  while (i < text.size() && (text[i] == '/' || text[i] == ' ' || text[i] == '\t')) ++i;
  size_t end = i;
  while (end < text.size() && text[end] != '\r' && text[end] != '\n') end += CharLength(text, end);
  return text.substr(i, std::min(end, text.size()) - i);
}

void SetCell(DialogControl* list, int row, int column, const char* text) {
  LVITEMA item;
  item.mask = LVIF_TEXT;
  item.iItem = row;
  item.iSubItem = column;
  // The structure declares a non-const pointer, but setting a cell's text only reads from it.
  item.pszText = const_cast<char*>(text);
  SendMessage(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

void PlaceAtWorkAreaCorner(Dialog* dialog) {
  RECT window{};
  MONITORINFO monitor{};
  if (!GetWindowRect(dialog, &window) || !GetMonitorInfo(MonitorFromWindow(nullptr, MONITOR_DEFAULTTOPRIMARY), &monitor)) {
    return;
  }
  const int width = window.right - window.left;
  const int height = window.bottom - window.top;
  // Puts the window flush with the lower right corner of the work area: with its right at 1920 and
  // bottom at 1040, a window of 400 by 300 goes to 1520, 740. SWP_NOSIZE makes the zero sizes
  // ignored.
  SetWindowPos(dialog, monitor.rcWork.right - width, monitor.rcWork.bottom - height, 0, 0, SWP_NOSIZE);
}

void OnInit(Dialog* dialog, HWND main_window) {
  std::string text;
  uint32_t size = 0;
  const char* path = GetResourcePathA(6, "_variable.esc");
  if (void* data = path ? LoadWholeFile(path, &size, 0) : nullptr) {
    // The size is passed along, so the data needs no terminating zero. If the file cannot be
    // loaded, the text stays empty and the dialog opens without rows.
    text.assign(static_cast<const char*>(data), size);
    std::free(data);
  }
  Entries() = ParseVariableList(text);
  PlaceAtWorkAreaCorner(dialog);
  SetWindowTextA(dialog, "Value List");
  DialogControl* list = GetDlgItem(dialog, kVariableListId);
  for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i) {
    LVCOLUMNA column;
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.cx = kColumns[i].width;
    column.pszText = kColumns[i].title;
    SendMessage(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
  }
  for (int row = 0; row < static_cast<int>(Entries().size()); ++row) {
    char number[16];
    std::snprintf(number, sizeof number, "%d", row);
    LVITEMA item;
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.pszText = number;
    // Creates the row together with its first column; the other cells can be set only once the row
    // exists.
    SendMessage(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    SetCell(list, row, 1, Entries()[row].name.c_str());
    SetCell(list, row, 4, Entries()[row].comment.c_str());
  }
  // A debugging aid beside the game: the game keeps the focus (and does not pause).
  if (main_window) SetForegroundWindow(main_window);
  // Sent straight to the dialog, because g_VariableViewer is assigned only after the creating call
  // returns and RefreshVariableViewer could not reach this dialog yet.
  SendMessage(dialog, WM_USER, 0, 0);
}

void OnRefresh(Dialog* dialog) {
  DialogControl* list = GetDlgItem(dialog, kVariableListId);
  for (int row = 0; row < static_cast<int>(Entries().size()); ++row) {
    const int32_t value = GetScriptVar(Entries()[row].name.c_str());
    // Sixteen bytes suffice: the longest text is "-2147483648", 11 characters and the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    SetCell(list, row, 2, text);
    // The cast shows the bit pattern of negative values: -1 appears as "-1" and "ffffffff", 255 as
    // "255" and "000000ff".
    std::snprintf(text, sizeof text, "%08x", static_cast<uint32_t>(value));
    SetCell(list, row, 3, text);
  }
}

}  // namespace

// A modeless dialog shows only with the visible style.
const DialogTemplate kVariableViewerLayout{111, "Value List", "MS Shell Dlg", 9, 0, 0, 240, 160,
                                           WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU, kItems};

std::vector<VariableListEntry> ParseVariableList(const std::string& text) {
  std::vector<VariableListEntry> entries;
  size_t i = ListStart(text);
  if (i == std::string::npos) return entries;
  while (i < text.size()) {
    const char c = text[i];
    // Skips the rest of the line, so the words of a comment are not taken for variable names.
    if (c == '/') {
      while (i < text.size() && text[i] != '\r' && text[i] != '\n') i += CharLength(text, i);
    } else if (IsIdentifierStart(c)) {
      size_t end = i + 1;
      while (end < text.size() && IsIdentifierChar(text[end])) ++end;
      std::string name = text.substr(i, end - i);
      // Compared as a whole identifier: "end_flag" is listed like any other name and does not stop
      // the list.
      if (name == "end") break;
      entries.push_back({std::move(name), CommentAfter(text, end)});
      // Goes on right behind the name, not behind its comment, which the slash branch above then
      // skips.
      i = end;
    } else {
      i += CharLength(text, i);
    }
  }
  return entries;
}

INT_PTR VariableViewerProc(Dialog* dialog, UINT message, WPARAM, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      OnInit(dialog, reinterpret_cast<HWND>(lparam));
      return 1;
    case WM_USER:
      OnRefresh(dialog);
      return 1;
    case WM_SIZE: {
      RECT client{};
      if (GetClientRect(dialog, &client)) {
        // Keeps the list as large as the client area; SWP_NOMOVE leaves it at its place, whatever
        // the zero coordinates say.
        SetWindowPos(GetDlgItem(dialog, kVariableListId), 0, 0, client.right, client.bottom, SWP_NOMOVE | SWP_NOZORDER);
      }
      return 1;
    }
    case WM_CLOSE:
      // A modeless dialog is ended with DestroyWindow. This delivers WM_DESTROY, which frees the
      // entries, before the pointer is cleared.
      DestroyWindow(dialog);
      if (g_VariableViewer == dialog) g_VariableViewer = nullptr;
      return 1;
    case WM_DESTROY:
      Entries().clear();
      Entries().shrink_to_fit();
      return 0;
    default:
      return 0;
  }
}

void OpenVariableViewer(HWND main_window) {
  // The pointer is cleared only on WM_CLOSE, so after the dialog is destroyed in another way it is
  // IsWindow that allows a new one to open.
  if (g_VariableViewer && IsWindow(g_VariableViewer)) return;
  g_VariableViewer =
      CreateDialogParamA(kVariableViewerLayout, nullptr, &VariableViewerProc, reinterpret_cast<LPARAM>(main_window));
}

void RefreshVariableViewer() {
  if (g_VariableViewer && IsWindow(g_VariableViewer)) SendMessage(g_VariableViewer, WM_USER, 0, 0);
}
