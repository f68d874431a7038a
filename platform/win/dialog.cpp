// Dialogs: creation, the procedure call with the dialog manager's default handling, posted
// messages, timers, ending and destruction.
#include "platform/win/dialog.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/win/dialog_object.h"
#include "platform/win/message_box.h"
#include "platform/win/message_queue.h"
#include "platform/win/timers.h"

namespace platform::win {
namespace {

// A message waiting for DispatchDialogMessages. Its dialog may be destroyed before delivery, so
// the pointer is checked against the live dialogs first.
struct PostedDialogMessage {
  Dialog* dialog;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
};

// Owns the dialogs and the state their functions share. Apart from the posted queue nothing here
// is locked, so everything but PostMessage has to stay on one thread.
struct Registry {
  std::vector<std::unique_ptr<Dialog>> dialogs;    // live, creation order
  std::vector<std::unique_ptr<Dialog>> graveyard;  // destroyed while a procedure ran
  // Controls destroyed singly wait here, since a procedure further up the stack may still be using
  // them.
  std::vector<std::unique_ptr<DialogControl>> control_graveyard;
  // Membership decides whether a control handle is valid. Controls are removed here before their
  // memory is released.
  std::unordered_set<const DialogControl*> controls;
  int depth = 0;  // procedure calls in progress
  // While this is null, DialogBoxParamA cannot wait for an answer and returns -1 unless the dialog
  // ended during WM_INITDIALOG.
  ModalDialogLoop modal_loop = nullptr;

  std::mutex posted_lock;  // PostMessage may come from any thread
  std::deque<PostedDialogMessage> posted;
};

Registry& Dialogs() {
  static Registry registry;
  return registry;
}

// Compares addresses without following the pointer, so a handle to a freed dialog can be tested.
// Dialogs in the graveyard count as gone.
Dialog* Live(Dialog* dialog) {
  if (!dialog) return nullptr;
  for (const auto& entry : Dialogs().dialogs) {
    if (entry.get() == dialog) return dialog;
  }
  return nullptr;
}

DialogControl* LiveControl(DialogControl* control) {
  return control && Dialogs().controls.count(control) ? control : nullptr;
}

// Destroyed dialogs stay in memory until no procedure call is on the stack, so a procedure
// that destroys its own dialog can still return through it.
void FreeGraveyard() {
  Registry& registry = Dialogs();
  if (registry.depth == 0) {
    registry.graveyard.clear();
    registry.control_graveyard.clear();
  }
}

// Marks a procedure call as in progress. Nested calls raise the depth to 2 and beyond, and the
// graveyards are emptied when the outermost scope brings it back to 0.
class ProcedureScope {
 public:
  ProcedureScope() { ++Dialogs().depth; }
  ~ProcedureScope() {
    --Dialogs().depth;
    FreeGraveyard();
  }
  ProcedureScope(const ProcedureScope&) = delete;
  ProcedureScope& operator=(const ProcedureScope&) = delete;
};

// Scale for dialogs created without a parent; child dialogs take their parent's instead.
float default_dpi_scale = 1.0f;

// The dialog font: its pixel height at the dialog's dpi and the base units derived from it.
void ApplyFont(Dialog& dialog, const DialogTemplate& layout) {
  // A missing size counts as 9 points. At scale 1 that gives a height of 9 * 96 / 72 = 12 pixels,
  // a base_x of 13 / 2 = 6 and a base_y of 18.
  const int points = std::clamp(layout.font_points > 0 ? layout.font_points : 9, 1, 200);
  dialog.font_face = layout.font_face ? layout.font_face : "";
  dialog.font_height = std::max(1, static_cast<int>(std::lround(points * 96.0 * dialog.dpi_scale / 72.0)));
  dialog.base_x = std::max(1, (dialog.font_height + 1) / 2);
  dialog.base_y = std::max(1, dialog.font_height * 3 / 2);
}

// Dialog units to pixels, rounded like MulDiv.
int UnitsToPixels(int units, int base, int divisor) {
  // The product is 64-bit so large units cannot overflow it. Halves round away from zero: 3 units
  // with base 6 and divisor 4 are 4.5, computed as (18 + 2) / 4 = 5, and -3 units give -5.
  const long long scaled = static_cast<long long>(units) * base;
  return static_cast<int>(scaled >= 0 ? (scaled + divisor / 2) / divisor
                                      : -((-scaled + divisor / 2) / divisor));
}

RECT UnitsToRect(const Dialog& dialog, int x, int y, int cx, int cy) {
  RECT rect;
  // A horizontal unit is a quarter of base_x, a vertical one an eighth of base_y. Sizes are
  // rounded separately from positions, so controls of equal template size get equal pixel sizes
  // wherever they stand.
  rect.left = UnitsToPixels(x, dialog.base_x, 4);
  rect.top = UnitsToPixels(y, dialog.base_y, 8);
  rect.right = rect.left + UnitsToPixels(cx, dialog.base_x, 4);
  rect.bottom = rect.top + UnitsToPixels(cy, dialog.base_y, 8);
  return rect;
}

void CreateControls(Dialog& dialog, const DialogTemplate& layout) {
  Registry& registry = Dialogs();
  // The item just before the current one, which an up-down control with UDS_AUTOBUDDY adopts as
  // its buddy; an up-down that comes first gets none.
  DialogControl* previous = nullptr;
  for (const DialogItemTemplate& item : layout.items) {
    auto control = std::make_unique<DialogControl>();
    control->dialog = &dialog;
    control->id = item.id;
    control->kind = item.kind;
    control->style = item.style;
    control->visible = !item.hidden;
    control->enabled = (item.style & WS_DISABLED) == 0;
    control->text = DialogTextFromAnsi(item.text);
    control->rect = UnitsToRect(dialog, item.x, item.y, item.cx, item.cy);
    control->image = item.image;
    if (item.kind == ControlKind::UpDown) {
      // The system's default range runs from 100 down to 0.
      control->range_min = 100;
      control->range_max = 0;
      if (item.style & UDS_AUTOBUDDY) control->buddy = previous;
    }
    previous = control.get();
    registry.controls.insert(control.get());
    dialog.controls.push_back(std::move(control));
  }
}

// Searches in control order, which starts as template order, and gives null when no visible,
// enabled control has WS_TABSTOP.
DialogControl* FirstTabStop(Dialog& dialog) {
  for (const auto& control : dialog.controls) {
    if ((control->style & WS_TABSTOP) && control->visible && control->enabled) return control.get();
  }
  return nullptr;
}

// Builds the dialog completely and registers it before sending WM_INITDIALOG, because SendMessage
// ignores a dialog that is not registered. The result is null when the procedure destroys the
// dialog during that message.
Dialog* CreateDialogInternal(const DialogTemplate& layout, Dialog* parent, DialogControl* host,
                             Dialog* owner, DLGPROC procedure, LPARAM param, bool modal) {
  if (!procedure) return nullptr;
  Registry& registry = Dialogs();
  auto created = std::make_unique<Dialog>();
  Dialog& dialog = *created;
  // Only the address is kept, so the template must outlive the dialog.
  dialog.layout = &layout;
  dialog.procedure = procedure;
  dialog.parent = parent;
  dialog.host = host;
  dialog.owner = Live(owner);
  dialog.modal = modal;
  dialog.title = DialogTextFromAnsi(layout.caption);
  dialog.style = layout.style;
  // The order matters: the scale sets the font height, the font sets the base units, and those
  // convert the rectangles of the dialog and its controls.
  dialog.dpi_scale = parent ? parent->dpi_scale : default_dpi_scale;
  ApplyFont(dialog, layout);
  dialog.rect = UnitsToRect(dialog, layout.x, layout.y, layout.cx, layout.cy);
  // Template coordinates are relative to the host control here and are shifted to the parent
  // dialog: a host at (20, 30) puts a dialog at (5, 5) on (25, 35).
  if (host) {
    const int dx = host->rect.left;
    const int dy = host->rect.top;
    dialog.rect = {dialog.rect.left + dx, dialog.rect.top + dy, dialog.rect.right + dx,
                   dialog.rect.bottom + dy};
  }
  // A modal dialog stays hidden during WM_INITDIALOG; DialogBoxParamA shows it just before the
  // loop starts.
  dialog.visible = !modal && (layout.style & WS_VISIBLE) != 0;
  CreateControls(dialog, layout);
  registry.dialogs.push_back(std::move(created));
  if (parent) parent->children.push_back(&dialog);

  DialogControl* first = FirstTabStop(dialog);
  // A nonzero answer accepts the default focus, while zero keeps whatever the procedure asked for
  // through SetFocus. The procedure may have destroyed the dialog or the control, so both are
  // looked up again before the request is stored.
  if (SendMessage(&dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param) != 0 && Live(&dialog) &&
      LiveControl(first)) {
    dialog.focus_request = first;
  }
  return Live(&dialog);
}

// What the dialog manager does with a message the procedure left alone.
LRESULT DefaultDialogProcessing(Dialog* dialog, UINT message, LPARAM lparam) {
  switch (message) {
    case WM_CLOSE: {
      // Closing acts as a click on Cancel. A disabled Cancel button blocks it, and without such a
      // button the command is still sent, with a null control.
      DialogControl* cancel = GetDlgItem(dialog, IDCANCEL);
      if (cancel && !cancel->enabled) return 0;
      SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                  reinterpret_cast<LPARAM>(cancel));
      return 0;
    }
    case WM_SETTEXT:
      dialog->title = DialogTextFromAnsi(reinterpret_cast<const char*>(lparam));
      return 1;
    default:
      return 0;
  }
}

// The pointer refers into the timer vector, so it holds only until a timer is added or removed.
DialogTimer* FindTimer(Dialog& dialog, uintptr_t id) {
  for (DialogTimer& timer : dialog.timers) {
    if (timer.id == id) return &timer;
  }
  return nullptr;
}

}  // namespace

Dialog* CreateDialogParamA(const DialogTemplate& layout, Dialog* parent, DLGPROC procedure,
                           LPARAM param) {
  if (parent && !Live(parent)) return nullptr;
  // Without WS_CHILD the given dialog is merely the owner: the new one is not placed relative to
  // it and is not destroyed along with it.
  if ((layout.style & WS_CHILD) == 0) {
    return CreateDialogInternal(layout, nullptr, nullptr, parent, procedure, param, false);
  }
  return CreateDialogInternal(layout, parent, nullptr, nullptr, procedure, param, false);
}

Dialog* CreateDialogOnControl(const DialogTemplate& layout, DialogControl* host,
                              DLGPROC procedure, LPARAM param) {
  if (!LiveControl(host)) return nullptr;
  return CreateDialogInternal(layout, host->dialog, host, nullptr, procedure, param, false);
}

INT_PTR DialogBoxParamA(const DialogTemplate& layout, Dialog* owner, DLGPROC procedure,
                        LPARAM param) {
  Dialog* dialog = CreateDialogInternal(layout, nullptr, nullptr, owner, procedure, param, true);
  if (!dialog) return -1;
  INT_PTR result = -1;
  // The procedure may have called EndDialog during WM_INITDIALOG; its result is then used and the
  // loop is skipped.
  if (dialog->ended) {
    result = dialog->result;
  } else if (ModalDialogLoop loop = Dialogs().modal_loop) {
    dialog->visible = true;
    result = loop(dialog);
  }
  DestroyWindow(dialog);
  return result;
}

// Marks the dialog as ended and hides it but does not destroy it, so the modal loop can still read
// the result through IsDialogEnded. DialogBoxParamA destroys it after the loop returns.
bool EndDialog(Dialog* dialog, INT_PTR result) {
  if (!Live(dialog)) return false;
  dialog->ended = true;
  dialog->result = result;
  dialog->visible = false;
  return true;
}

bool IsDialogEnded(Dialog* dialog, INT_PTR* result) {
  if (!Live(dialog) || !dialog->ended) return false;
  if (result) *result = dialog->result;
  return true;
}

// Returns the previous loop so that the caller can put it back.
ModalDialogLoop SetModalDialogLoop(ModalDialogLoop loop) {
  return std::exchange(Dialogs().modal_loop, loop);
}

bool DestroyWindow(Dialog* dialog) {
  if (!Live(dialog)) return false;
  // A WM_DESTROY handler that destroys its own dialog again ends here, so the teardown runs once.
  if (dialog->destroying) return true;
  dialog->destroying = true;
  // SetTimer refuses a dialog that is being destroyed, so no timer can come back after this.
  dialog->timers.clear();
  {
    // Keeps the depth above 0 until the dialog has been moved to the graveyard, so its memory
    // outlasts the whole block even when no other procedure is running.
    ProcedureScope scope;
    SendMessage(dialog, WM_DESTROY, 0, 0);
    // Iterates over a copy, because each destroyed child removes itself from its parent's list.
    const std::vector<Dialog*> children = dialog->children;
    for (Dialog* child : children) DestroyWindow(child);

    Registry& registry = Dialogs();
    if (Dialog* parent = Live(dialog->parent)) {
      std::erase(parent->children, dialog);
    }
    for (const auto& control : dialog->controls) registry.controls.erase(control.get());
    // Looked up after the children are gone, since destroying them moves entries in this vector.
    auto it = std::find_if(registry.dialogs.begin(), registry.dialogs.end(),
                           [dialog](const auto& entry) { return entry.get() == dialog; });
    registry.graveyard.push_back(std::move(*it));
    registry.dialogs.erase(it);
  }
  return true;
}

// Adds a control to a live dialog. The rectangle is in pixels of the dialog, not dialog units, and
// the control is hidden unless the style has WS_VISIBLE.
DialogControl* CreateControl(Dialog* dialog, int id, ControlKind kind, const char* text, const RECT& rect,
                             UINT style, DialogControl* after) {
  if (!Live(dialog)) return nullptr;
  auto control = std::make_unique<DialogControl>();
  control->dialog = dialog;
  control->id = id;
  control->kind = kind;
  control->style = style;
  control->visible = (style & WS_VISIBLE) != 0;
  control->enabled = (style & WS_DISABLED) == 0;
  control->text = DialogTextFromAnsi(text);
  control->rect = rect;
  if (kind == ControlKind::UpDown) {
    control->range_min = 100;
    control->range_max = 0;
  }
  DialogControl* created = control.get();
  auto& controls = dialog->controls;
  auto at = std::find_if(controls.begin(), controls.end(),
                         [after](const auto& entry) { return entry.get() == after; });
  // Goes right behind `after`, or to the end when that is null or belongs to another dialog. The
  // position affects which control FirstTabStop and GetDlgItem find first.
  controls.insert(at == controls.end() ? controls.end() : at + 1, std::move(control));
  Dialogs().controls.insert(created);
  return created;
}

bool DestroyWindow(DialogControl* control) {
  if (!LiveControl(control)) return false;
  Registry& registry = Dialogs();
  registry.controls.erase(control);
  auto& controls = control->dialog->controls;
  auto it = std::find_if(controls.begin(), controls.end(),
                         [control](const auto& entry) { return entry.get() == control; });
  if (control->dialog->focus_request == control) control->dialog->focus_request = nullptr;
  // Up-down controls forget a buddy that goes away.
  for (const auto& other : controls) {
    if (other->buddy == control) other->buddy = nullptr;
  }
  // Ownership moves out before the empty slot is erased. FreeGraveyard then releases the control
  // at once, or leaves it until the running procedures have returned.
  registry.control_graveyard.push_back(std::move(*it));
  controls.erase(it);
  FreeGraveyard();
  return true;
}

// A snapshot in creation order, so the caller can destroy dialogs while walking it but must check
// later entries with IsWindow.
std::vector<Dialog*> LiveDialogs() {
  std::vector<Dialog*> dialogs;
  for (const auto& entry : Dialogs().dialogs) dialogs.push_back(entry.get());
  return dialogs;
}

// Records the request in the dialog, where a later one replaces it.
bool SetFocus(DialogControl* control) {
  if (!LiveControl(control)) return false;
  control->dialog->focus_request = control;
  return true;
}

bool IsWindow(Dialog* dialog) { return Live(dialog) != nullptr; }
bool IsWindow(DialogControl* control) { return LiveControl(control) != nullptr; }

// Calls the procedure and falls back to the default handling when it returns 0 and the dialog
// still lives. A dead or null dialog gives 0.
LRESULT SendMessage(Dialog* dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  if (!Live(dialog)) return 0;
  ProcedureScope scope;
  // Saved so that a nested message leaves the outer result intact: if the procedure sets 7 and
  // then sends a message whose handler sets 3, the inner call returns 3 and 7 is restored.
  const LRESULT saved = std::exchange(dialog->msg_result, 0);
  const INT_PTR handled = dialog->procedure(dialog, message, wparam, lparam);
  LRESULT result = 0;
  // For these two messages the procedure's return value is itself the answer; for the others it
  // only says whether the message was handled, and the answer comes from SetDialogMsgResult.
  if (message == WM_INITDIALOG || message == WM_CTLCOLORSTATIC) {
    result = handled;
  } else if (handled) {
    result = dialog->msg_result;
  } else if (Live(dialog)) {
    result = DefaultDialogProcessing(dialog, message, lparam);
  }
  // The procedure may have destroyed the dialog, but the scope above still keeps it in memory for
  // this write.
  dialog->msg_result = saved;
  return result;
}

// Has to be called while the message is being handled, since SendMessage clears the value before
// the procedure runs and restores the old one afterwards.
void SetDialogMsgResult(Dialog* dialog, LRESULT result) {
  if (Live(dialog)) dialog->msg_result = result;
}

bool PostMessage(Dialog* dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  // Other threads may call this, and the dialog list has no lock, so whether the dialog lives is
  // left for DispatchDialogMessages to check.
  if (!dialog) return false;
  Registry& registry = Dialogs();
  std::lock_guard guard(registry.posted_lock);
  registry.posted.push_back({dialog, message, wparam, lparam});
  return true;
}

int DispatchDialogMessages() {
  Registry& registry = Dialogs();
  int delivered = 0;
  // The queue is emptied under the lock but delivered outside it, so procedures can post without
  // deadlock. What they post waits for the next call, which keeps a procedure that posts to itself
  // from holding this loop forever.
  std::deque<PostedDialogMessage> waiting;
  {
    std::lock_guard guard(registry.posted_lock);
    waiting.swap(registry.posted);
  }
  for (const PostedDialogMessage& posted : waiting) {
    if (!Live(posted.dialog)) continue;
    SendMessage(posted.dialog, posted.message, posted.wparam, posted.lparam);
    ++delivered;
  }

  const uint32_t now = GetTickCount();
  // Due timers are collected first because a procedure may create or destroy dialogs and timers,
  // which would upset the loops over them.
  std::vector<std::pair<Dialog*, uintptr_t>> due;
  for (const auto& dialog : registry.dialogs) {
    for (DialogTimer& timer : dialog->timers) {
      // The signed difference survives the tick counter's wrap: a timer due at 0xFFFFFFFB is seen
      // as 10 ms late when the counter reads 5.
      if (static_cast<int32_t>(now - timer.due) < 0) continue;
      // Counted from now, so missed periods merge into one WM_TIMER: a 100 ms timer reached 350 ms
      // late fires once, then again after 100 ms.
      timer.due = now + timer.period_ms;
      due.emplace_back(dialog.get(), timer.id);
    }
  }
  for (const auto& [dialog, id] : due) {
    // An earlier timer's procedure may have killed this one or destroyed its dialog.
    if (!Live(dialog) || !FindTimer(*dialog, id)) continue;
    SendMessage(dialog, WM_TIMER, id, 0);
    ++delivered;
  }
  return delivered;
}

uintptr_t SetTimer(Dialog* dialog, uintptr_t id, UINT period_ms) {
  if (!Live(dialog) || dialog->destroying) return 0;
  period_ms = std::max(period_ms, USER_TIMER_MINIMUM);
  const uint32_t due = GetTickCount() + period_ms;
  // Setting an existing id again changes its period and restarts the wait instead of adding a
  // second timer.
  if (DialogTimer* timer = FindTimer(*dialog, id)) {
    timer->period_ms = period_ms;
    timer->due = due;
  } else {
    dialog->timers.push_back({id, period_ms, due});
  }
  return id;
}

// Also stops a WM_TIMER that the current dispatch has collected but not yet sent, since the timer
// is looked up again before sending.
bool KillTimer(Dialog* dialog, uintptr_t id) {
  if (!Live(dialog)) return false;
  return std::erase_if(dialog->timers, [id](const DialogTimer& timer) { return timer.id == id; }) > 0;
}

Dialog* GetParentDialog(Dialog* dialog) { return Live(dialog) ? Live(dialog->parent) : nullptr; }

std::vector<Dialog*> GetChildDialogs(Dialog* dialog) {
  return Live(dialog) ? dialog->children : std::vector<Dialog*>();
}

// Gives null once the host control has been destroyed, even if the dialog placed on it lives on.
DialogControl* GetDialogHost(Dialog* dialog) {
  return Live(dialog) ? LiveControl(dialog->host) : nullptr;
}

const DialogTemplate* GetDialogLayout(Dialog* dialog) {
  return Live(dialog) ? dialog->layout : nullptr;
}

// Changes the title directly, without a WM_SETTEXT that the procedure could see or handle.
bool SetWindowTextA(Dialog* dialog, const char* text) {
  if (!Live(dialog)) return false;
  dialog->title = DialogTextFromAnsi(text);
  return true;
}

bool SetWindowTextW(Dialog* dialog, const wchar_t* text) {
  if (!Live(dialog)) return false;
  dialog->title = text ? text : L"";
  return true;
}

std::string GetWindowTextA(Dialog* dialog) {
  return Live(dialog) ? DialogTextToAnsi(dialog->title) : std::string();
}

// Returns whether the dialog was visible before, not whether the call worked. Commands other than
// SW_HIDE show it.
bool ShowWindow(Dialog* dialog, int command) {
  if (!Live(dialog)) return false;
  const bool was_visible = dialog->visible;
  dialog->visible = command != SW_HIDE;
  return was_visible;
}

bool IsWindowVisible(Dialog* dialog) { return Live(dialog) && dialog->visible; }

bool GetClientRect(Dialog* dialog, RECT* rect) {
  if (!Live(dialog) || !rect) return false;
  *rect = {0, 0, dialog->rect.right - dialog->rect.left, dialog->rect.bottom - dialog->rect.top};
  return true;
}

bool GetWindowRect(Dialog* dialog, RECT* rect) {
  if (!Live(dialog) || !rect) return false;
  *rect = dialog->rect;
  // Child rectangles are relative to their parent, so the corner of each ancestor is added: a
  // child at (5, 5) in a parent at (100, 50) lands on (105, 55).
  for (Dialog* parent = Live(dialog->parent); parent; parent = Live(parent->parent)) {
    rect->left += parent->rect.left;
    rect->top += parent->rect.top;
    rect->right += parent->rect.left;
    rect->bottom += parent->rect.top;
  }
  return true;
}

// Resizes at the old corner, then moves with the resulting size. With no flags, {10, 10, 30, 20}
// placed at (50, 60) with size 40 by 5 becomes {50, 60, 90, 65}. Negative sizes count as 0.
void PlaceRect(RECT& rect, int x, int y, int width, int height, UINT flags) {
  if ((flags & SWP_NOSIZE) == 0) {
    rect.right = rect.left + std::max(0, width);
    rect.bottom = rect.top + std::max(0, height);
  }
  if ((flags & SWP_NOMOVE) == 0) {
    const int w = rect.right - rect.left;
    const int h = rect.bottom - rect.top;
    rect = {x, y, x + w, y + h};
  }
}

bool SetWindowPos(Dialog* dialog, int x, int y, int width, int height, UINT flags) {
  if (!Live(dialog)) return false;
  PlaceRect(dialog->rect, x, y, width, height, flags);
  return true;
}

intptr_t GetWindowUserData(Dialog* dialog) { return Live(dialog) ? dialog->user_data : 0; }

intptr_t SetWindowUserData(Dialog* dialog, intptr_t value) {
  if (!Live(dialog)) return 0;
  return std::exchange(dialog->user_data, value);
}

float GetDialogDpiScale(Dialog* dialog) { return Live(dialog) ? dialog->dpi_scale : 1.0f; }

// Affects child dialogs created later; this dialog's font height, base units and rectangles keep
// their values from creation.
void SetDialogDpiScale(Dialog* dialog, float scale) {
  if (Live(dialog) && scale > 0) dialog->dpi_scale = scale;
}

void SetDefaultDialogDpiScale(float scale) {
  if (scale > 0 && scale < 16) default_dpi_scale = scale;
}

// With duplicate ids the first in control order is found.
DialogControl* GetDlgItem(Dialog* dialog, int id) {
  if (!Live(dialog)) return nullptr;
  for (const auto& control : dialog->controls) {
    if (control->id == id) return control.get();
  }
  return nullptr;
}

int GetDlgCtrlID(DialogControl* control) { return LiveControl(control) ? control->id : 0; }

Dialog* GetParent(DialogControl* control) { return LiveControl(control) ? control->dialog : nullptr; }

// A control that is gone also reports Static, so use IsWindow to tell the two apart.
ControlKind GetControlKind(DialogControl* control) {
  return LiveControl(control) ? control->kind : ControlKind::Static;
}

void NotifyCommand(DialogControl& control, UINT code) {
  // The low word holds 16 bits, so an id of -1 arrives as 65535; the notification code takes the
  // high word.
  SendMessage(control.dialog, WM_COMMAND, MAKEWPARAM(static_cast<uint16_t>(control.id), code),
              reinterpret_cast<LPARAM>(&control));
}

// Fills in the sender fields of the caller's header and returns the procedure's answer. The header
// may begin a larger structure that the procedure reads through the same address.
LRESULT NotifyParent(DialogControl& control, NMHDR* header, UINT code) {
  header->hwndFrom = &control;
  header->idFrom = static_cast<uintptr_t>(control.id);
  header->code = code;
  return SendMessage(control.dialog, WM_NOTIFY, static_cast<WPARAM>(control.id),
                     reinterpret_cast<LPARAM>(header));
}

LRESULT SendMessage(DialogControl* control, UINT message, WPARAM wparam, LPARAM lparam) {
  if (!LiveControl(control)) return 0;
  return HandleControlMessage(*control, message, wparam, lparam);
}

LRESULT SendDlgItemMessageA(Dialog* dialog, int id, UINT message, WPARAM wparam, LPARAM lparam) {
  // An unknown id or a dead dialog yields a null control, which the control's SendMessage answers
  // with 0.
  return SendMessage(GetDlgItem(dialog, id), message, wparam, lparam);
}

}  // namespace platform::win
