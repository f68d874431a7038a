/*
 * Turns a scenario choice into a menu and the player's pick into script variables, log lines and a
 * replay record. Items gather in the pending menu, one by one through AddChoiceItem or together in
 * OpenChoiceMenu, which activates it and lets go of the pointer; from then on ChoiceMenuEvent
 * drives it until it closes. Position and colour requests are read when the menu is created, so
 * they have to be set before the first item. A plain fast-forward builds no menu and takes the
 * answer from the record, while a run to the next stop halts at the choice and does build one.
 */
#include "script/choices/select_menu.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "device/graphics/application/d3d_application.h"
#include "device/sprite/scene_layers.h"
#include "device/text/markup_text.h"
#include "platform/win/key_state.h"
#include "script/choices/choice_replay.h"
#include "script/choices/choice_services.h"
#include "script/choices/scenario_hold_state.h"
#include "lua/script_host.h"
#include "lua/script_variables.h"
#include "script/message/log_recorder.h"
#include "script/message/message_log.h"
#include "script/records/choice_record.h"
#include "script/scenario_state.h"
#include "script/script_music.h"
#include "script/script_stack.h"
#include "script/system_flags.h"
#include "vlib/log.h"

ChoiceMenuState g_ChoiceMenu;
uint8_t ChoiceOpen = 0;

namespace {

constexpr uint32_t kBlueItem = 0xFF0090FF;
// Any one of these bits keeps a shortcut from picking the item and greys its icons.
constexpr int kUnchoosable = 0x1 | CMenuItem::kNotSelectable | CMenuItem::kCannotDecide;

// The product is cut down to whole pixels: a character height of 24 gives rows of 28, not 28.8.
int RowHeight() { return static_cast<int>(g_MessageArea.char_height * 1.2); }

int BackBufferDimension(bool width) {
  if (g_D3DApplication == nullptr) return width ? 1280 : 720;
  return static_cast<int>(width ? g_D3DApplication->present.BackBufferWidth
                                : g_D3DApplication->present.BackBufferHeight);
}

// The offset of a centred extent, halved as an unsigned number.
int CentredOffset(int whole, int part) {
  return static_cast<int>(static_cast<uint32_t>(whole - part) >> 1);
}

// The pending menu, made when there is none or it has gone from the menu list.
CSelectMenu* PendingMenu() {
  if (g_ChoiceMenu.pending == nullptr || !CMenu::IsListed(g_ChoiceMenu.pending)) {
    g_ChoiceMenu.pending = CreateChoiceMenu();
    // The old default index belonged to the menu that is gone.
    g_ChoiceMenu.pending_default = -1;
  }
  return g_ChoiceMenu.pending;
}

// A negative index means the item under the cursor. The range test has to come before GetItem,
// since an empty menu or an unset cursor leaves nothing to look up.
bool CanChoose(CMenu* menu, int index) {
  if (index < 0) index = menu->cursor;
  if (index < 0 || index >= menu->ItemCount()) return false;
  return (menu->GetItem(index)->flags & kUnchoosable) == 0;
}

// The list is asked first, so a menu that has already gone is not deleted a second time.
void DeleteIfListed(CMenu* menu) {
  if (CMenu::IsListed(menu)) delete menu;
}

const char* TopScriptName() {
  const char* name = GetScriptStackFile(0);
  return name ? name : "";
}

void CallFocusCallback(int index, int code) {
  std::vector<ScriptValue> arguments{ScriptValue::Number(index), ScriptValue::Number(code)};
  ScriptCallRequest request;
  request.name = g_ChoiceMenu.focus_callback.c_str();
  request.arguments = &arguments;
  CallLuaFunction(request);
}

// The code is read from the item under the cursor, not from `index`, so the cursor must already
// stand on the chosen item. A return of 1 means the menu has been deleted and the caller must not
// touch it again; 0 means nothing was decided.
int Decide(CMenu* menu, int index) {
  if (index < 0 || menu->cursor < 0 || menu->cursor >= menu->ItemCount()) return 0;
  const int code = menu->GetItem(-1)->reserved;
  RecordChoice(TopScriptName(), g_ChoiceMenu.select_number, code);
  SetScriptVar("Result", index);
  SetScriptVar("Code", code);
  ChoiceRecord.push_back({GetScriptVar("Result"), GetScriptVar("Code")});
  if (index < menu->ItemCount()) {
    const char* text = menu->GetItem(index)->text;
    if (text && *text) RecordMessageToLog(GetMessageWindow(), text, "選択", nullptr, nullptr);
  }
  ChoiceServices().play_sound_effect("se001");
  // The answer and its text are read through the menu above, so it can go only now.
  DeleteIfListed(menu);
  return 1;
}

// The first shortcut newly pressed whose item can be chosen; every entry's state is updated.
int CheckShortcuts(CMenu* menu) {
  auto* select = dynamic_cast<CSelectMenu*>(menu);
  if (select == nullptr || !select->shortcuts) return 0;
  // GetAsyncKeyState reports keys whichever window has the focus, so typing in another program
  // must not answer the choice.
  if (!ScenarioSettings().main_window_active()) return 0;
  // -2 stands for no press found; a taken index is never negative, because CanChoose has checked
  // it.
  int taken = -2;
  for (auto& [key, entry] : *select->shortcuts) {
    const bool down = platform::win::GetAsyncKeyState(key) < 0;
    // A press counts only after the key was seen up: an entry goes from -1 to 0 on release, and
    // the next check that finds the key down takes it and puts it back to -1.
    if (taken == -2 && down && entry.last_state >= 0 && CanChoose(menu, entry.item)) {
      taken = entry.item < 0 ? menu->cursor : entry.item;
    }
    entry.last_state = down ? -1 : 0;
  }
  if (taken == -2) return 0;
  // Decide reads the code at the cursor, so the cursor moves first.
  menu->cursor = taken;
  return Decide(menu, taken);
}

// The icons of an item that cannot be chosen are drawn greyed.
void GreyUnchoosableItem(CMenu* menu, const CMenuItemDrawInfo* info) {
  if (menu->font == nullptr || info == nullptr) return;
  const CMenuItem* item = info->item;
  // The draw info may carry only an index; the item is then looked up in the menu.
  if (item == nullptr && info->index >= 0 && info->index < menu->ItemCount()) item = menu->GetItem(info->index);
  uint32_t flags = menu->font->flags & ~7u;
  if (item != nullptr && (item->flags & kUnchoosable) != 0) {
    flags |= kMarkupGreyIcons;
  } else {
    // The items share the menu's font, so the bit left by a greyed item must come off for the next
    // choosable one.
    flags &= ~kMarkupGreyIcons;
  }
  menu->font->flags = flags;
}

}  // namespace

CSelectMenu* CreateChoiceMenu() {
  g_ChoiceMenu.focus_callback.clear();
  CMenu* opened = CMenu::Open(new CSelectMenu, CMenu::kCentredPosition, RowHeight(), ChoiceMenuEvent, 0, 0);
  auto* menu = static_cast<CSelectMenu*>(opened);
  if (menu == nullptr) {
    // The requests were meant for the menu that failed to open and must not carry over to a later
    // one.
    g_ChoiceMenu.request_x = g_ChoiceMenu.request_y = 0.5f;
    g_ChoiceMenu.request_colour = 0xFFFFFFFF;
    return nullptr;
  }
  if (ChoiceServices().toplevel_layer_visible()) menu->flags |= CMenu::kBlurRequested;
  // Kept per menu because the placement is worked out anew on each layout, long after the request
  // was used up.
  g_ChoiceMenu.positions[menu] = {g_ChoiceMenu.request_x, g_ChoiceMenu.request_y};
  g_ChoiceMenu.request_x = g_ChoiceMenu.request_y = 0.5f;
  SetMessageSizedMenuFrame(menu);
  menu->frame_colour = g_ChoiceMenu.request_colour;
  ChoiceServices().set_enter_cursor_visible(false);
  return menu;
}

void SetMessageSizedMenuFrame(CMenu* menu) {
  D3DFont::SDescription frame = MenuFontDesc();
  frame.logFont.lfHeight = g_MessageArea.char_height;
  SetMenuFrame(menu, frame);
}

// Works on the pending menu only, so OpenChoiceMenu has to call it before letting go of the
// pointer.
void LayoutChoiceMenu() {
  CSelectMenu* menu = g_ChoiceMenu.pending;
  if (menu == nullptr) return;
  ChoiceServices().layout_message_window();
  int limit = 0;
  if (!ChoiceServices().message_buttons_top(&limit)) limit = g_SceneGameArea.bottom;
  const int top = g_SceneGameArea.top;
  const int h = RowHeight();
  // Four rows are kept free. With a limit of 620, a top of 0 and rows of 28, 22 rows fit and 18
  // may show; a longer menu gets a view of 18. Too little room goes negative here and is raised to
  // 0 below.
  const int room = h > 0 ? (limit - top) / h - 4 : 0;
  const int rows = std::max(std::min(menu->ItemCount(), room), 0);
  menu->view_width = CMenu::kCentredPosition;
  menu->view_height = rows * h;
  // This first pass settles the size that the centring below reads; the second one takes up the
  // new position.
  menu->Layout();
  float px = 0.5f, py = 0.5f;
  auto placed = g_ChoiceMenu.positions.find(menu);
  if (placed != g_ChoiceMenu.positions.end()) std::tie(px, py) = placed->second;
  const int area_width = g_SceneGameArea.right - g_SceneGameArea.left;
  const int area_height = g_SceneGameArea.bottom - g_SceneGameArea.top;
  // The fraction shifts the menu away from the centre: 0.75 of a 1280 wide area adds 320 to the
  // centred offset of 440 for a 400 wide menu, so x is 760.
  menu->x = static_cast<int>(area_width * (px - 0.5)) + CentredOffset(BackBufferDimension(true), menu->ViewWidth());
  menu->y = static_cast<int>(area_height * (py - 0.5)) + CentredOffset(BackBufferDimension(false), menu->ViewHeight());
  menu->Layout();
}

void DiscardChoiceMenu() {
  DeleteIfListed(g_ChoiceMenu.pending);
  g_ChoiceMenu.pending = nullptr;
  g_ChoiceMenu.pending_default = -1;
}

void AddChoiceItem(const char* text, int32_t code, const char* label) {
  // Nothing is built here because OpenChoiceMenu will take the recorded answer.
  if (FastForwarding() && !UntilNextStop) return;
  if (UntilNextStop) StopReached = 1;
  CSelectMenu* menu = PendingMenu();
  if (menu == nullptr) return;
  if (text == nullptr) text = "";

  bool is_default = false;
  bool show_key = false;
  int key = 0;
  CMenuItem item;
  item.colour = 0xFFFFFFFF;
  const char* p = text;
  // Leading marks set options until an ordinary character ends the scan: "!&AYes" becomes the
  // default item with the key A, shown as " Yes(A) ". The cast keeps double-byte lead bytes,
  // negative as signed characters, from passing the test.
  while (static_cast<unsigned char>(*p) <= 0x40) {
    const char c = *p;
    if (c == '\0') {
      // An empty text, or one of marks alone, drops the whole pending menu with the items added
      // before.
      DiscardChoiceMenu();
      return;
    }
    if (c == '!') {
      is_default = true;
    } else if (c == '&') {
      // "&A" and "&+A" show the key beside the text, "&-A" sets it silently.
      show_key = p[1] != '-';
      if (p[1] == '+' || p[1] == '-') ++p;
      key = static_cast<unsigned char>(p[1]);
      // At the end of the text the pointer stays put, or the step below would pass the terminator.
      if (key != 0) ++p;
    } else if (c == '*') {
      item.colour = kBlueItem;
      item.flags |= CMenuItem::kNotSelectable;
    } else if (c == '@') {
      item.colour = kBlueItem;
      item.flags |= CMenuItem::kCannotDecide;
    } else if (c == '+') {
      item.flags |= CMenuItem::kCentred;
    } else {
      break;
    }
    ++p;
  }

  std::string shown;
  if (key != 0 && show_key && std::isalnum(key)) {
    shown = " " + std::string(p) + "(" + static_cast<char>(key) + ") ";
  } else {
    shown = " " + std::string(p) + " ";
  }
  item.text = shown.c_str();
  item.tip_text = label && *label ? label : nullptr;
  item.reserved = code;
  const int index = menu->AddItem(item);
  if (is_default) g_ChoiceMenu.pending_default = index;
  if (key != 0) {
    if (!menu->shortcuts) menu->shortcuts = std::make_unique<std::map<uint8_t, CSelectMenu::Shortcut>>();
    (*menu->shortcuts)[static_cast<uint8_t>(std::toupper(key))] = {index, -1};
    // The same digit on the numeric keypad: '3' is 0x33 and its keypad key 0x63.
    if (key >= '0' && key <= '9') (*menu->shortcuts)[static_cast<uint8_t>(key + 0x30)] = {index, -1};
  }
  LayoutChoiceMenu();
}

void OpenChoiceMenu(int32_t selectNumber, int32_t cancelAllowed, int32_t initialIndex, const char* const* texts) {
  ChoiceServices().mark_save_point();
  if (UntilNextStop) {
    StopReached = 1;
  } else if (FastForwarding()) {
    // Each replayed choice takes one answer; when none is left, Result and Code keep their earlier
    // values.
    if (const ChoiceAnswer* answer = TakeReplayedAnswer()) {
      SetScriptVar("Result", answer->result);
      SetScriptVar("Code", answer->code);
    } else {
      LogPrintf("Script Loading Error. select(%d)", selectNumber);
    }
    return;
  }
  CSelectMenu* menu = PendingMenu();
  if (menu == nullptr) return;
  g_ChoiceMenu.cancel_allowed = cancelAllowed;
  ChoiceOpen = 1;
  int first = 0;
  // A first text such as "$OnFocus" names the Lua function called on focus changes and is not an
  // item, which leaves room for 15 choices.
  if (texts[0] && texts[0][0] == '$') {
    g_ChoiceMenu.focus_callback = texts[0] + 1;
    first = 1;
  }
  int added = 0;
  for (int i = first; i < kMaxChoiceTexts && texts[i] && texts[i][0]; ++i) {
    const std::string shown = std::string(" ") + texts[i] + " ";
    CMenuItem item;
    item.text = shown.c_str();
    item.colour = 0xFFFFFFFF;
    // Codes count from 0 over these texts alone, whatever items AddChoiceItem put in before.
    item.reserved = added++;
    menu->AddItem(item);
  }
  g_ChoiceMenu.select_number = selectNumber;
  CMenu::Activate(menu);
  // Activation may end with the menu gone, so it is checked before being used again.
  if (!CMenu::IsListed(menu)) {
    g_ChoiceMenu.pending = nullptr;
    return;
  }
  LayoutChoiceMenu();
  // MoveCursor takes a distance, not an index. An initial index above 0 wins over an item marked
  // with "!"; 0 leaves the choice to that mark.
  if (initialIndex > 0) {
    MoveCursor(menu, initialIndex - menu->cursor);
  } else if (g_ChoiceMenu.pending_default >= 0) {
    MoveCursor(menu, g_ChoiceMenu.pending_default - menu->cursor);
  }
  g_ChoiceMenu.pending_default = -1;
  g_ChoiceMenu.pending = nullptr;
  ChoiceServices().open_message_window_now();
  if (SystemFlagWord(kMsgSkipLowCancelFlag) == 0) {
    SystemFlagWord(kMsgSkipMode) = 0;
    SystemFlagWord(kMsgSkipFlag) = 0;
  }
  ChoiceServices().flush_queued_lines();
  // The question's lines have no page shown that the draw would commit: they enter the log here,
  // before the answer, rather than joining the next page's entry.
  CommitMessageEntry();
}

// Event 1 decides, 2 cancels, 14 reports the focus, 17 polls the shortcuts, 16 and 18 adjust the
// font flags for drawing, and 20 tidies up on closing. After a decision or an accepted cancel the
// menu no longer exists.
int ChoiceMenuEvent(CMenu* menu, int event, intptr_t index, intptr_t) {
  switch (event) {
    case 1:
      return Decide(menu, static_cast<int>(index));
    case 2:
      if (!g_ChoiceMenu.cancel_allowed) return 0;
      SetScriptVar("Result", -1);
      SetScriptVar("Code", -1);
      // A cancel is an answer too: without this entry a replay would hand the following choices
      // the wrong answers.
      ChoiceRecord.push_back({-1, -1});
      RecordMessageToLog(GetMessageWindow(), "キャンセル", "選択", nullptr, nullptr);
      ChoiceServices().play_sound_effect("se002");
      DeleteIfListed(menu);
      ResetWheelAndKeys();
      return 1;
    case 14:
      if (g_ChoiceMenu.focus_callback.empty()) return 0;
      CallFocusCallback(static_cast<int>(index),
                        menu->cursor >= 0 && menu->cursor < menu->ItemCount() ? menu->GetItem(-1)->reserved : 0);
      return 1;
    case 16:
      GreyUnchoosableItem(menu, reinterpret_cast<const CMenuItemDrawInfo*>(index));
      return 0;
    case 17:
      return CheckShortcuts(menu);
    case 18:
      if (menu->font != nullptr) menu->font->flags &= ~(kMarkupGreyIcons | 7u);
      return 0;
    case 20:
      ChoiceOpen = 0;
      ChoiceServices().choice_closed();
      g_ChoiceMenu.positions.erase(menu);
      if (g_ChoiceMenu.pending == menu) g_ChoiceMenu.pending = nullptr;
      ResetWheelAndKeys();
      return 0;
    default:
      return 0;
  }
}

void SetChoiceMenuPosition(float x, float y) {
  g_ChoiceMenu.request_x = x;
  g_ChoiceMenu.request_y = y;
}

void SetChoiceMenuColour(uint32_t argb) { g_ChoiceMenu.request_colour = argb; }

void ResetChoiceMenus() {
  // Gathered first, because deleting a menu changes the list being walked.
  std::vector<CMenu*> open;
  for (CMenu* menu : CMenu::List()) {
    if (menu->callback == ChoiceMenuEvent) open.push_back(menu);
  }
  for (CMenu* menu : open) DeleteIfListed(menu);
  g_ChoiceMenu.pending = nullptr;
  g_ChoiceMenu.pending_default = -1;
  g_ChoiceMenu.focus_callback.clear();
  g_ChoiceMenu.positions.clear();
  g_ChoiceMenu.request_x = g_ChoiceMenu.request_y = 0.5f;
  g_ChoiceMenu.request_colour = 0xFFFFFFFF;
  ChoiceOpen = 0;
}
