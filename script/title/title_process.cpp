/*
 * Runs the title screen as a process fed by window messages and by updates. The hook only records
 * what the player did: it moves the hover, marks an item as pending and writes "Result". The next
 * update that finds the title on top pushes the script call for the pending item or for the row
 * chosen in the pop-up, then draws the title. When another process has come on top, update draws
 * and captures a last picture and clears active and visible. The item list in TitleItemsState is
 * shared with the pop-up and the script functions, and it ends with the process.
 */
#include "script/title/title_process.h"

#include <cstring>
#include <string>

#include "device/sprite/scene_layer_create.h"
#include "device/text/balloon.h"
#include "effect/effect_screen_steps.h"
#include "effect/effect_update.h"
#include "menu2/callback_menu.h"
#include "platform/win/cursor.h"
#include "platform/win/messages.h"
#include "platform/win/virtual_keys.h"
#include "scene/links/scene_links.h"
#include "scene/process/process_stack.h"
#include "lua/script_host.h"
#include "lua/script_variables.h"
#include "script/script_stack.h"
#include "script/title/title_cursor.h"
#include "script/title/title_draw.h"
#include "script/title/title_flags.h"
#include "script/title/title_items.h"
#include "script/title/title_links.h"
#include "script/title/title_popup.h"
#include "vlib/text/cp932_case.h"
#include "vlib/files/resource_names.h"

namespace win = platform::win;

CTitleProcess* TitleProcess = nullptr;
uint8_t TitleDrawnThisFrame = 0;

namespace {

constexpr char kAccessCode[] = "kestrova";

win::POINT CursorInClient(HWND window) {
  win::POINT point{};
  win::GetCursorPos(&point);
  win::ScreenToClient(window, &point);
  return point;
}

// Puts the pointer where it is, so that a mouse move arrives and the hover is computed.
void NudgeCursor() {
  win::POINT point{};
  if (win::GetCursorPos(&point)) win::SetCursorPos(point.x, point.y);
}

void CaptureBackBuffer(const char* name) { CreateCaptureLayer(name, nullptr, 1.0f, 0); }

// Pushes a call of `label` in the script resource `script`; the top frame's script when the
// path cannot be formed.
bool CallScriptPath(const char* script, const char* label) {
  const char* path = GetResourcePathA(6, script);
  std::string name = path ? path : "";
  InitScript();
  if (!LuaScript) return false;
  if (name.empty()) {
    if (LuaScript->stack.empty()) return false;
    name = LuaScript->stack.back().name;
  }
  return PushScript(name.c_str(), label, ": CallScript:");
}

bool InItem(const CTitleItem& item, win::POINT p) {
  // The right and bottom edges are outside: a rect from 10 to 20 holds 10 to 19, so of two
  // adjoining items only one takes a point on their common edge.
  return p.x >= item.rect.left && p.x < item.rect.right && p.y >= item.rect.top && p.y < item.rect.bottom;
}

// The last item holding the point whose result (left or right) is set.
int32_t FindResultItem(const CTitleItems& list, win::POINT point, bool left) {
  for (size_t i = list.items.size(); i-- > 0;) {
    const CTitleItem& item = *list.items[i];
    // An item without a result for this button is passed over, so an item beneath it can still
    // take the click.
    if ((left ? item.left_result : item.right_result) == -1) continue;
    if (InItem(item, point)) return static_cast<int32_t>(i);
  }
  return -1;
}

bool TopIsNamed(const char* name) {
  CProcess* top = GetTopProcess();
  return top && top->is_named(name);
}

// A balloon left open would hang over the scene that follows; the hover clock starts again so
// that the title's last draw before that scene does not open it anew.
void RestartTitleBalloon(CTitleItems& list) {
  RemoveTitleBalloon();
  list.hover_time = 0.0;
}

}  // namespace

bool TakeTitleAccessCode(char* typed) {
  if (!typed) return false;
  const size_t length = std::strlen(typed);
  const size_t code_length = sizeof kAccessCode - 1;
  if (length < code_length) return false;
  // Only the end of the typed text is compared, in lower case, so earlier letters and the case of
  // the typing do not matter.
  if (LowerCaseCp932(typed + length - code_length) != kAccessCode) return false;
  // Emptying the caller's buffer keeps the same letters from matching again at the next update.
  typed[0] = '\0';
  return true;
}

CTitleProcess::CTitleProcess() : CProcess("Title") {}

CTitleProcess::~CTitleProcess() {
  RemoveTitleBalloon();
  CloseTitlePopup();
  TitleItemsState.reset();
  // On exit, update clears the pointer before the release, so ExecTitle may already have stored a
  // new process here; that one must stay.
  if (TitleProcess == this) TitleProcess = nullptr;
}

bool CTitleProcess::update(double dt) {
  // Set again by draw. An update that has already drawn for a script call therefore skips the
  // block at the end that puts the title to rest, and a later update can do it.
  TitleDrawnThisFrame = 0;
  const auto& shell = velkor::scene_links::shell();
  if (shell.typed_text && TakeTitleAccessCode(shell.typed_text())) OpenEveryTitleFlag();
  const double step = TitlePadInput(dt);
  if (!TitleItemsState) return true;
  CTitleItems& list = *TitleItemsState;
  list.hover_time += step;
  AdvanceTitleTracks(list, step);
  efEffect::PrepareEffectView();
  efEffect::UpdateEffects(step);
  efEffect::MarkEffectViewStale();

  if (list.exit_request) {
    draw();
    CaptureBackBuffer(nullptr);
    // Release may destroy this object, so the global pointer is cleared first and no member is
    // touched afterwards.
    if (TitleProcess == this) TitleProcess = nullptr;
    Release();
    return true;
  }
  if (TopIsNamed("Title")) {
    bool item_call = false;
    bool choice_call = false;
    if (list.valid(list.pending) && !list.items[static_cast<size_t>(list.pending)]->label.empty()) {
      const CTitleItem& item = *list.items[static_cast<size_t>(list.pending)];
      RestartTitleBalloon(list);
      // A call that cannot be pushed is dropped; the choice is used up all the same.
      CallScriptPath(item.script.c_str(), item.label.c_str());
      list.last = list.pending;
      // Clearing the index makes one click lead to one call; without it each update with the title
      // on top would push the label again.
      list.pending = -1;
      item_call = true;
    }
    TitlePopup& popup = GetTitlePopup();
    if (popup.chosen != -1) {
      // The row has to be read before CloseTitlePopup, which resets chosen to -1 and so uses up
      // the choice. Picking the third row puts 2 into "Result" for "_mecall".
      SetScriptVar("Result", popup.chosen);
      RemoveTitleBalloon();
      CloseTitlePopup();
      choice_call = CallScriptPath("title", "_mecall");
    }
    if (item_call || choice_call) {
      draw();
      if (item_call) CaptureBackBuffer(nullptr);
    }
  }
  // A "SystemMenu" on top is an exception: the title stays active and visible beneath it.
  if (!TitleDrawnThisFrame && GetTopProcess() && !TopIsNamed("Title") && !TopIsNamed("SystemMenu")) {
    RestartTitleBalloon(list);
    draw();
    CaptureBackBuffer(nullptr);
    active = 0;
    visible = 0;
  }
  return true;
}

bool CTitleProcess::draw() {
  TitleDrawnThisFrame = 1;
  DrawTitle();
  if (TitleBalloon) TitleBalloon->Draw();
  return true;
}

// If the system reports first, its flag is set and the answer is false, so the press counts. The
// bridge's report then finds that flag set, clears it and answers true, so it is dropped. The
// opposite order works the same way with the flags exchanged.
bool CTitleProcess::IsEchoOfRightPress(uintptr_t wparam) {
  const bool from_bridge = (wparam & kTitleBridgeButton) != 0;
  bool& own = from_bridge ? bridge_right_unmatched_ : system_right_unmatched_;
  bool& other = from_bridge ? system_right_unmatched_ : bridge_right_unmatched_;
  if (other) {
    other = false;
    return true;
  }
  own = true;
  return false;
}

bool CTitleProcess::hook(HWND window, uint32_t message, uintptr_t wparam, intptr_t) {
  // Counted before every other check, so a press the pop-up took is not taken again.
  if (message == win::WM_RBUTTONDOWN && IsEchoOfRightPress(wparam)) return false;
  if (TitleLinks().dialog_mode() || IsTitlePopupOpen()) return true;
  if (!TitleItemsState) return true;
  CTitleItems& list = *TitleItemsState;
  const win::POINT point = CursorInClient(window);
  switch (message) {
    case win::WM_KEYDOWN: {
      uint32_t key = static_cast<uint32_t>(wparam);
      // While a callback menu is current, up and down do not move the title's cursor as well.
      const bool menu_key = CMenu::Current() && (key == win::VK_UP || key == win::VK_DOWN);
      if (!TitleInputLock && !menu_key) {
        if (key == win::VK_APPS) key = win::VK_ESCAPE;
        list.cursor.OnKey(window, point, key);
      }
      return true;
    }
    case win::WM_MOUSEMOVE: {
      const bool was = IsHoverClickable();
      const int32_t before = list.hover;
      UpdateTitleHover(point);
      const bool now = IsHoverClickable();
      const auto& shell = velkor::scene_links::shell();
      if (shell.set_cursor_type) shell.set_cursor_type(now ? 2 : 1);
      // Sounds when the pointer comes onto a clickable item or passes from one to another, but not
      // for each move inside the same item.
      if (now && (!was || list.hover != before)) PlayTitleSound("se004");
      return false;
    }
    case win::WM_LBUTTONDOWN: {
      if (TitleInputLock) return true;
      // Further button-downs before the release are ignored, so press keeps the item on which the
      // click began.
      if (!list.left_latch) {
        list.left_latch = 1;
        const int32_t hit = HitTestTitleItems(point);
        if (hit != -1) list.hover = hit;
        list.press = hit;
      }
      return false;
    }
    case win::WM_LBUTTONUP: {
      // Cleared before the lock is tested; otherwise a release during the lock would leave the
      // latch set and the next press would be ignored.
      list.left_latch = 0;
      if (TitleInputLock) return true;
      const int32_t found = FindResultItem(list, point, true);
      if (found == -1) {
        list.press = -1;
        const int32_t hover = HitTestTitleItems(point);
        if (hover != list.hover) {
          list.hover = hover;
          list.hover_time = 0.0;
          RemoveTitleBalloon();
        }
      } else if (list.press != found) {
        list.hover = found;
        list.press = -1;
      } else {
        list.selected = list.hover = list.pending = found;
        list.press = -1;
        SetScriptVar("Result", list.items[static_cast<size_t>(found)]->left_result);
        PlayTitleSound("se001");
      }
      return false;
    }
    case win::WM_RBUTTONDOWN: {
      if (TitleInputLock) return true;
      if (list.right_latch) return false;
      // A right click acts on the press, not on the release, and the latch keeps it from acting
      // again until the button is up.
      list.right_latch = 1;
      const int32_t found = FindResultItem(list, point, false);
      if (found == -1) return false;
      list.pending = found;
      SetScriptVar("Result", list.items[static_cast<size_t>(found)]->right_result);
      PlayTitleSound("se002");
      return false;
    }
    case win::WM_RBUTTONUP:
      list.right_latch = 0;
      return false;
    default:
      return true;
  }
}

void ReleaseTitleProcess() {
  if (TitleProcess) TitleProcess->Release();
}

void ExecTitle() {
  if (TitleProcess) return;
  TitleProcess = new CTitleProcess();  // owned by its reference count
  if (TitleItemsState) {
    // Without this, a script that reads "Result" before the first choice would see the value of an
    // earlier one.
    SetScriptVar("Result", 0);
    NudgeCursor();
  }
}

void ExitTitle() {
  // Only leaves a request. The process is released inside update, after a last picture has been
  // drawn and captured.
  if (TitleItemsState) TitleItemsState->exit_request = 1;
}

void ActiveMouse() {
  NudgeCursor();
  // While the lock is set, the hook ignores key presses and clicks, but mouse moves still update
  // the hover. The nudge above therefore finds the item under a resting pointer.
  TitleInputLock = 1;
  if (TitleProcess) {
    TitleProcess->active = 1;
    TitleProcess->visible = 1;
  }
}

void CaptureTitle() {
  // Without a list there is nothing to show: the layer is not made.
  if (!TitleItemsState) return;
  // Calls DrawTitle directly, so it works without a running process and leaves TitleDrawnThisFrame
  // unchanged.
  DrawTitle();
  CreateCaptureLayer("title", nullptr, 1.0f, 0);
}
