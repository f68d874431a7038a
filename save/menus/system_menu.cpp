/*
 * Runs the in-game menu and closes the group of menus opened from it. The constructor gives each
 * entry an integer payload, and on_decide turns the chosen payload into a submenu, a close or a
 * message posted to the main window. on_message then watches the window's commands: a screen-mode
 * switch leads to a new caption, and a settings command first clears away the toplevel menus. The
 * group is whatever on the toplevel stack carries from_system_menu.
 */
#include "save/menus/system_menu.h"

#include <cmath>

#include "platform/win/message_queue.h"
#include "platform/win/messages.h"
#include "platform/win/types.h"
#include "save/menus/save_load_flows.h"
#include "save/menus/save_load_openers.h"
#include "save/menus/toplevel_links.h"
#include "save/menus/toplevel_process.h"
#include "scene/toplevel/toplevel_listeners.h"
#include "script/system_flags.h"

namespace velkor::save {
namespace {

namespace command = system_menu_command;

constexpr int kEntryFlags = 0x10000;
constexpr uint32_t kEnabledEntryColour = 0xFFFFFFFFu;
constexpr uint32_t kDisabledEntryColour = 0xFF808080u;

enum payload_t : int64_t {
  kDisabled = 0,
  kSave = 1,
  kLoad = 2,
  kBack = 3,
  kScreenMode = 4,
  kSettings = 5,
  kReturnToTitle = 7,
  kQuit = 8,
};

// A disabled entry is greyed and carries kDisabled in place of its own payload, so on_decide
// refuses it without checking any flag again.
void AddEntry(menu2::CMenu2& widget, const char* caption, int64_t payload, bool enabled) {
  widget.AddItem(menu2::CMenu2Item(kEntryFlags, caption, enabled ? kEnabledEntryColour : kDisabledEntryColour,
                                   any::CAny(enabled ? payload : int64_t{kDisabled})));
}

// The F7 to F11 commands are tested as one range, so their numbers must stay consecutive: 41013
// matches, 41016 does not.
bool IsSettingsCommand(uint16_t id) {
  return (id >= command::kSettingsF7 && id <= command::kSettingsF11) || id == command::kSettings ||
         id == command::kSettingsPage2;
}

void PostWindowCommand(uint16_t id) {
  PostToMainWindow(platform::win::WM_COMMAND, id, 0);
}

}  // namespace

const char* ScreenModeCaption(bool windowed) { return windowed ? "フルスクリーンにする" : "ウィンドウ表示にする"; }

system_menu_t::system_menu_t() : toplevel_menu_ex(true) {
  if (!widget->wrap_vertical) widget->SetWrap(widget->wrap_horizontal != 0, true);
  menu_result = 0;
  // Entries are enabled or greyed here once and are not looked at again while the menu is open. An
  // open save or load menu greys both entries whatever the system flags say.
  const bool no_save_load_menu = !IsSaveLoadMenuOpen();
  AddEntry(*widget, "セーブ", kSave, no_save_load_menu && IsSystemFlagSet(kSaveEnable));
  AddEntry(*widget, "ロード", kLoad, no_save_load_menu && IsSystemFlagSet(kLoadEnable));
  AddEntry(*widget, ScreenModeCaption(ToplevelLinks().is_windowed()), kScreenMode, true);
  AddEntry(*widget, "環境設定", kSettings, true);
  AddEntry(*widget, "タイトルに戻る", kReturnToTitle, IsSystemFlagSet(kRestartEnable));
  AddEntry(*widget, "ゲーム終了", kQuit, true);
  AddEntry(*widget, "もどる", kBack, true);
}

void system_menu_t::on_decide(menu2::CMenu2& w, bool decided, const menu2::CMenu2::Cell* cursor, bool alternate) {
  if (!decided) {
    PlaySystemSound("se002");
    CloseSystemMenuGroup(false);
    return;
  }
  // A decision without a cursor, or with one outside the current line, is ignored without a sound.
  if (cursor == nullptr || cursor->index < 0 || cursor->index >= w.GetCurrentLineSize()) return;
  int64_t payload = 0;
  if (!IntegerPayload(w.LineItem(static_cast<size_t>(cursor->index)), payload)) {
    PlaySystemSound("se003");
    return;
  }
  // Closing the group ends this menu: each branch touches it no more once it has closed.
  switch (payload) {
    case kDisabled:
      PlaySystemSound("se003");
      return;
    case kSave:
      PlaySystemSound("se001");
      // The first false makes the new menu part of this group; the system menu itself stays open
      // on the stack.
      OpenSaveMenu(false, false);
      return;
    case kLoad:
      PlaySystemSound("se001");
      OpenLoadMenu(false);
      return;
    case kBack:
      PlaySystemSound("se002");
      CloseSystemMenuGroup(false);
      return;
    case kScreenMode:
      PlaySystemSound("se001");
      // The menu stays open here, and on_message sees this same command later and has the caption
      // renewed.
      PostWindowCommand(command::kToggleScreenMode);
      return;
    case kSettings:
      PlaySystemSound("se001");
      // The command is only queued, so it is handled after on_decide has returned, with the group
      // already closed.
      CloseSystemMenuGroup(false);
      PostWindowCommand(alternate ? command::kSettingsPage2 : command::kSettings);
      return;
    case kReturnToTitle:
      PostWindowCommand(command::kReturnToTitle);
      return;
    case kQuit:
      PostToMainWindow(platform::win::WM_CLOSE, 0, 0);
      return;
    default:
      PlaySystemSound("se001");
      menu_result = static_cast<int32_t>(payload);
      CloseSystemMenuGroup(false);
      return;
  }
}

// Returns false just for the settings commands, after queuing the same command again; everything
// else gives true.
bool system_menu_t::on_message(HWND window, uint32_t message, uintptr_t wparam, intptr_t) {
  if (message == platform::win::WM_COMMAND) {
    const uint16_t id = platform::win::LOWORD(wparam);
    if (id == command::kToggleScreenMode) {
      // The refresh is queued as a message of its own, so is_windowed() is asked later and not
      // while this command is still passing through.
      platform::win::PostMessage(window, kRefreshScreenModeCaptionMessage, 0, 0);
      return true;
    }
    if (!IsSettingsCommand(id)) return true;
    // The command comes back once every toplevel menu, this one included, has gone.
    CloseAllToplevelMenus();
    PostMouseMoveAtCursor(window);
    // Only the arguments are used from here on, since the close above may have released this menu.
    // `wparam` is passed on whole, not just the low word tested above.
    platform::win::PostMessage(window, platform::win::WM_COMMAND, wparam, 0);
    return false;
  }
  if (message == kRefreshScreenModeCaptionMessage) refresh_screen_mode_caption();
  return true;
}

void system_menu_t::refresh_screen_mode_caption() {
  const char* caption = ScreenModeCaption(ToplevelLinks().is_windowed());
  for (int i = 0; i < widget->GetCurrentLineSize(); ++i) {
    menu2::CMenu2Item* item = widget->LineItem(static_cast<size_t>(i));
    int64_t payload = 0;
    // Entries are found by payload, not by position, and one whose caption is already right is
    // left alone.
    if (!IntegerPayload(item, payload) || payload != kScreenMode || item->text == caption) continue;
    item->text = caption;
    item->text_cache.reset();
    // The revision skips 0 when it wraps round, so a changed item never ends up with revision 0.
    if (++item->revision == 0) item->revision = 1;
  }
  // When the width is already automatic and the height is a number there is nothing to set.
  // Otherwise the width becomes automatic and the height is kept, so that a caption of another
  // length can fit.
  if (widget->size[0] == menu2::kAutoSize && !std::isnan(widget->size[1])) return;
  widget->SetSize(menu2::kAutoSize, widget->size[1]);
}

bool IsSystemMenuOpen() {
  for (const auto& menu : toplevel_stack()) {
    if (dynamic_cast<const system_menu_t*>(menu.get()) != nullptr) return true;
  }
  return false;
}

bool OpenSystemMenu() {
  if (IsSystemMenuOpen()) return false;
  PushToplevelMenu(std::make_shared<system_menu_t>());
  return true;
}

// False means that nothing was closed or opened, for example because toplevel input is not free.
bool ToggleSystemMenu() {
  if (IsSystemMenuOpen()) return CloseSystemMenuGroup(false);
  if (!IsToplevelInputFree()) return false;
  return OpenSystemMenu();
}

bool CloseSystemMenuGroup(bool changes_game) {
  auto& stack = toplevel_stack();
  bool closed = false;
  for (;;) {
    // The search starts afresh on each round because a close changes the stack and invalidates
    // iterators into it.
    auto it = std::find_if(stack.begin(), stack.end(), [](const auto& m) { return m->from_system_menu; });
    if (it == stack.end()) return closed;
    // This copy keeps the menu alive through its own close, which drops the stack's reference, and
    // gives the search below a valid pointer to compare.
    std::shared_ptr<toplevel_menu_t> held = *it;
    held->close(changes_game);
    closed = true;
    // A menu whose close leaves it on the stack would hold this loop for ever.
    auto still = std::find(stack.begin(), stack.end(), held);
    if (still != stack.end()) stack.erase(still);
  }
}

// Changes one entry in a copy of the registered kinds and puts it back, so it may run before or
// after RegisterSaveLoadMenuKinds.
void RegisterSystemMenuKind() {
  toplevel_kinds_t kinds = ToplevelKinds();
  kinds.is_system_menu = [](const toplevel_menu_t& menu) {
    return dynamic_cast<const system_menu_t*>(&menu) != nullptr;
  };
  SetToplevelKinds(std::move(kinds));
}

}  // namespace velkor::save
