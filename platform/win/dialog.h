#pragma once
// Dialogs: a layout of controls (dialog_template.h) brought to life with a dialog procedure
// that receives the messages of dialog_messages.h, and the calls the procedure makes on its
// dialog and controls, shaped after the Windows dialog manager.
//
// The model needs no display: a dialog created here can be sent messages and its controls
// read and changed by tests. The user's clicks and keys reach it through dialog_input.h. A
// modal dialog is run by the modal loop that a renderer installs (SetModalDialogLoop); without
// one, DialogBoxParamA cannot show anything and returns -1.
//
// Dialog and control handles stay comparable after destruction; every call checks that the
// handle is alive and fails (returns 0, false or null) otherwise. Main thread only, except
// PostMessage, which any thread may call.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/dialog_messages.h"
#include "platform/win/dialog_template.h"
#include "platform/win/types.h"
#include "platform/win/window.h"

namespace platform::win {

struct Dialog;
struct DialogControl;

using INT_PTR = intptr_t;
// Returns non-zero when it handled the message (see SendMessage for what the caller receives).
using DLGPROC = INT_PTR (*)(Dialog* dialog, UINT message, WPARAM wparam, LPARAM lparam);

// ---- creation and end -------------------------------------------------------------------------
// Creates the dialog and its controls, then sends WM_INITDIALOG with `param`. A child layout
// (WS_CHILD) is placed in `parent`'s client area; a top-level one is centred on the screen when
// the renderer shows it. Null when the layout has no procedure or the parent is not alive.
Dialog* CreateDialogParamA(const DialogTemplate& layout, Dialog* parent, DLGPROC procedure,
                           LPARAM param);
// A child dialog placed as if it were a child of `host` (a tab control's pages): its origin is
// the host control's top-left corner; it belongs to the host's dialog.
Dialog* CreateDialogOnControl(const DialogTemplate& layout, DialogControl* host,
                              DLGPROC procedure, LPARAM param);
// Runs the dialog modally until EndDialog and returns the value given there; -1 when it cannot
// be shown. `owner` may be null.
INT_PTR DialogBoxParamA(const DialogTemplate& layout, Dialog* owner, DLGPROC procedure,
                        LPARAM param);
// Marks the dialog ended with `result` and hides it; a modal loop then returns the result.
bool EndDialog(Dialog* dialog, INT_PTR result);
// True once EndDialog was called; *result receives its value.
bool IsDialogEnded(Dialog* dialog, INT_PTR* result);

// The loop that runs a modal dialog until it has ended, returning its result. Returns the
// previous loop; null restores "no display".
using ModalDialogLoop = INT_PTR (*)(Dialog* dialog);
ModalDialogLoop SetModalDialogLoop(ModalDialogLoop loop);

// Sends WM_DESTROY to the dialog and then to its child dialogs, and forgets them and their
// controls and timers.
bool DestroyWindow(Dialog* dialog);
bool IsWindow(Dialog* dialog);
bool IsWindow(DialogControl* control);
// Adds a control at run time (shown when `style` has WS_VISIBLE): `rect` in pixels of the
// dialog's client area, placed after `after` in the tab order (at the end when null). Null
// when the dialog is not alive.
DialogControl* CreateControl(Dialog* dialog, int id, ControlKind kind, const char* text, const RECT& rect,
                             UINT style, DialogControl* after);
// Removes one control from its dialog.
bool DestroyWindow(DialogControl* control);

// ---- messages ---------------------------------------------------------------------------------
// Calls the dialog procedure. For WM_INITDIALOG and WM_CTLCOLORSTATIC the caller receives the
// procedure's own result; otherwise a procedure that returns 0 gets the default handling
// (WM_CLOSE becomes the cancel command; WM_SETTEXT sets the title) and one that returns
// non-zero gives the value it set with SetDialogMsgResult (0 unless set).
LRESULT SendMessage(Dialog* dialog, UINT message, WPARAM wparam, LPARAM lparam);
// Sets what SendMessage returns for the message being handled (DWLP_MSGRESULT).
void SetDialogMsgResult(Dialog* dialog, LRESULT result);
// Queues a message; DispatchDialogMessages delivers it unless the dialog is gone by then.
bool PostMessage(Dialog* dialog, UINT message, WPARAM wparam, LPARAM lparam);
// Delivers the queued messages, then WM_TIMER for each due timer (one per timer however late);
// returns how many messages were delivered. Modal loops call it; tests call it to let time pass.
int DispatchDialogMessages();
// Messages to a control (its kind's messages, WM_SETTEXT / WM_GETTEXT / WM_GETTEXTLENGTH).
LRESULT SendMessage(DialogControl* control, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT SendDlgItemMessageA(Dialog* dialog, int id, UINT message, WPARAM wparam, LPARAM lparam);

// ---- timers (WM_TIMER to the dialog, on the message clock of message_queue.h) -----------------------
uintptr_t SetTimer(Dialog* dialog, uintptr_t id, UINT period_ms);
bool KillTimer(Dialog* dialog, uintptr_t id);

// ---- dialogs ------------------------------------------------------------------------------------
Dialog* GetParentDialog(Dialog* dialog);  // null for a top-level dialog
std::vector<Dialog*> GetChildDialogs(Dialog* dialog);  // creation order
// The control the dialog was created on (CreateDialogOnControl), or null.
DialogControl* GetDialogHost(Dialog* dialog);
const DialogTemplate* GetDialogLayout(Dialog* dialog);
bool SetWindowTextA(Dialog* dialog, const char* text);  // the title
bool SetWindowTextW(Dialog* dialog, const wchar_t* text);
std::string GetWindowTextA(Dialog* dialog);
bool ShowWindow(Dialog* dialog, int command);  // SW_HIDE or any showing command
bool IsWindowVisible(Dialog* dialog);
// Client area: top-level dialogs in screen coordinates, child dialogs in their parent's client
// coordinates.
bool GetClientRect(Dialog* dialog, RECT* rect);  // (0, 0, width, height)
bool GetWindowRect(Dialog* dialog, RECT* rect);  // in screen coordinates
bool SetWindowPos(Dialog* dialog, int x, int y, int width, int height, UINT flags);
intptr_t GetWindowUserData(Dialog* dialog);
intptr_t SetWindowUserData(Dialog* dialog, intptr_t value);
// The display's scale (DPI / 96) where the dialog is shown. Dialogs are created at the default
// scale (1 unless set), which also scales their font and so their layout.
float GetDialogDpiScale(Dialog* dialog);
void SetDialogDpiScale(Dialog* dialog, float scale);
void SetDefaultDialogDpiScale(float scale);

// ---- controls -------------------------------------------------------------------------------------
DialogControl* GetDlgItem(Dialog* dialog, int id);
int GetDlgCtrlID(DialogControl* control);
Dialog* GetParent(DialogControl* control);
ControlKind GetControlKind(DialogControl* control);
bool SetWindowTextA(DialogControl* control, const char* text);  // code page 932
bool SetWindowTextW(DialogControl* control, const wchar_t* text);
std::string GetWindowTextA(DialogControl* control);
std::wstring GetWindowTextW(DialogControl* control);
bool EnableWindow(DialogControl* control, bool enable);  // returns whether it was disabled
// Gives the control the keyboard focus (when the dialog is next drawn). A dialog whose
// WM_INITDIALOG answers non-zero gives it to its first tab stop as it opens.
bool SetFocus(DialogControl* control);
bool IsWindowEnabled(DialogControl* control);
bool ShowWindow(DialogControl* control, int command);    // returns whether it was visible
bool IsWindowVisible(DialogControl* control);
// Control rectangles: in the dialog's client coordinates, and in screen coordinates.
bool GetClientRect(DialogControl* control, RECT* rect);  // (0, 0, width, height)
bool GetControlRect(DialogControl* control, RECT* rect);
bool GetWindowRect(DialogControl* control, RECT* rect);
// x, y in the dialog's client coordinates; SWP_NOMOVE and SWP_NOSIZE keep either.
bool SetWindowPos(DialogControl* control, int x, int y, int width, int height, UINT flags);
UINT GetControlStyle(DialogControl* control);
void SetControlStyle(DialogControl* control, UINT style);
// The font the control draws and measures its text with: a face and a height in pixels
// (0 restores the dialog's font).
void SetControlFont(DialogControl* control, const char* face, int pixel_height);
int GetControlFontHeight(DialogControl* control);

// ---- the dialog manager's item helpers ----------------------------------------------------------------
bool SetDlgItemTextA(Dialog* dialog, int id, const char* text);
bool SetDlgItemTextW(Dialog* dialog, int id, const wchar_t* text);
// Copies at most size - 1 bytes and a terminator; returns the bytes copied.
UINT GetDlgItemTextA(Dialog* dialog, int id, char* buffer, int size);
std::string GetDlgItemTextA(Dialog* dialog, int id);
bool SetDlgItemInt(Dialog* dialog, int id, int value, bool is_signed);
// The text read as a decimal number; *ok is false for text that is not one (or does not fit).
int GetDlgItemInt(Dialog* dialog, int id, bool* ok, bool is_signed);
bool CheckDlgButton(Dialog* dialog, int id, UINT check);
UINT IsDlgButtonChecked(Dialog* dialog, int id);
// Checks `check` and unchecks the other radio buttons with ids from first to last.
bool CheckRadioButton(Dialog* dialog, int first, int last, int check);

// ---- images ------------------------------------------------------------------------------------------
// A picture the program renders itself and a control shows in place of its own face, stretched
// to the control's rectangle (owner-drawn controls use it instead of drawing on a device
// context). RGBA rows, top row first.
struct ControlImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};
// The largest side an image may have.
inline constexpr int kMaxControlImageSide = 8192;
// Copies width x height x 4 bytes from `rgba`; a null `rgba` removes the image. False when the
// control is missing or a side is not within 1..kMaxControlImageSide.
bool SetDlgItemImage(Dialog* dialog, int id, int width, int height, const uint8_t* rgba);
// False when the control is missing or shows no image.
bool GetDlgItemImage(Dialog* dialog, int id, ControlImage* image);

// ---- hints ---------------------------------------------------------------------------------------------
// A hint balloon the renderer shows while the pointer rests on the control. Empty text removes it.
bool SetControlHint(DialogControl* control, const char* text);
std::wstring GetControlHint(DialogControl* control);
struct HintSettings {
  bool enabled = true;
  uint32_t delay_ms = 500;
};
// Asked each time a hint is about to show; null restores the defaults above.
void SetHintSettingsSource(HintSettings (*source)());
HintSettings CurrentHintSettings();

// ---- text measure ----------------------------------------------------------------------------------------
// Dialog text is drawn in a monospaced Japanese face: a single-byte character of code page 932
// is half the pixel height wide, a double-byte one the full height.
struct TextSize {
  int cx = 0;
  int cy = 0;
};
bool GetTextExtentPoint32A(DialogControl* control, const char* text, int length, TextSize* size);
// The width of a vertical scroll bar (SM_CYVSCROLL) in pixels.
int GetScrollBarSize();

}  // namespace platform::win
