// The state of the main menu's items each time one of its drop-down menus opens.
#include <cstdio>

#include "app/dialogs/dialog_font.h"
#include "app/window/main_window.h"
#include "scene/process/process_stack.h"
#include "app/settings/settings.h"
#include "app/window/window_handlers.h"
#include "app/window/window_messages.h"
#include "app/window/window_procedure.h"
#include "app/window/window_services.h"

using namespace platform::win;

namespace {

// Positions in the File menu.
constexpr UINT kLoadPosition = 0;
// These entries are addressed by position, not by command id, so inserting or removing an entry in
// the File menu shifts the numbers.
constexpr UINT kSavePosition = 1;
constexpr UINT kQuickLoadPosition = 3;
constexpr UINT kQuickSavePosition = 4;
constexpr UINT kReturnToTitlePosition = 6;
constexpr UINT kQuitPosition = 8;

// A false condition always greys the item; a true one yields base, which may itself be grey:
// Enabled(true, MF_GRAYED) is still MF_GRAYED.
UINT Enabled(bool enabled, UINT base = MF_ENABLED) { return enabled ? base : MF_GRAYED; }

bool IsOwnSubMenu(HMENU menu, HMENU opened) {
  for (int position = 0; position < GetMenuItemCount(menu); ++position) {
    // GetSubMenu gives null for a plain item, so without the test a null opened would match one.
    // Only direct submenus are searched.
    if (opened && GetSubMenu(menu, position) == opened) return true;
  }
  return false;
}

void SetWholeMenu(HMENU menu, UINT state) {
  for (int position = 0; position < GetMenuItemCount(menu); ++position) {
    EnableMenuItem(menu, static_cast<UINT>(position), MF_BYPOSITION | state);
  }
}

}  // namespace

// Works from coarse to fine: the opened submenu is set as a whole first, then single items
// override that, so the whole-menu calls must stay ahead of the individual ones.
void UpdateMenuState(HMENU opened) {
  HMENU menu = isWindowed ? mainMenu : popupSubMenu;
  if (!IsMenu(menu)) return;
  const WindowServices& services = Services();
  const ScenarioState scenario = services.scenario->state();
  const bool disguised = services.disguise->active();

  char text[128];
  std::snprintf(text, sizeof text, "%s\tAlt+Enter", isWindowed ? "フルスクリーンにする" : "ウィンドウ表示にする");
  // Replacing the item also resets its state, so this has to come before the item's enable call
  // further down.
  ModifyMenuA(menu, command::kToggleScreenMode, MF_BYCOMMAND | MF_STRING, command::kToggleScreenMode, text);

  auto check = [menu](UINT id, bool on) { CheckMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED)); };
  check(command::kToggleSkip, scenario.skipInEffect);
  check(command::kToggleAuto, scenario.autoMode);
  check(command::kDisguise, disguised);
  check(command::kCaptureJpeg, CaptureFormat == 1);
  check(command::kCapturePng, CaptureFormat == 3);
  check(command::kCaptureBmp, CaptureFormat == 0);

  auto enable = [menu](UINT id, UINT state) { EnableMenuItem(menu, id, MF_BYCOMMAND | state); };
  const bool ownSubMenu = IsOwnSubMenu(menu, opened);
  // Greys the opened submenu, then re-enables the commands AllowedDuringDisguise lets through. The
  // two lists must agree.
  if (disguised) {
    if (ownSubMenu) SetWholeMenu(opened, MF_GRAYED);
    enable(command::kQuit, MF_ENABLED);
    enable(command::kDisguise, MF_ENABLED);
    enable(command::kDisguiseRestore, MF_ENABLED);
    return;
  }
  // Undoes the greying from an opening under a disguise; items without a rule of their own below
  // would otherwise stay grey.
  if (ownSubMenu) SetWholeMenu(opened, MF_ENABLED);

  GameMenuService& menus = *services.menus;
  // An open message box greys every item that is given base, whatever its own condition says.
  const UINT base = menus.message_box_open() ? MF_GRAYED : MF_ENABLED;
  const bool saveLoadOpen = menus.save_load_menu_open();
  const bool loadOk = scenario.loadAllowed && !saveLoadOpen;
  const bool saveOk = scenario.saveAllowed && !saveLoadOpen;
  if (HMENU file = GetSubMenu(menu, 0)) {
    auto at = [file](UINT position, UINT state) { EnableMenuItem(file, position, MF_BYPOSITION | state); };
    at(kLoadPosition, Enabled(loadOk, base));
    at(kSavePosition, Enabled(saveOk, base));
    at(kQuickLoadPosition, Enabled(loadOk && menus.quick_save_exists(), base));
    at(kQuickSavePosition, Enabled(saveOk, base));
    at(kReturnToTitlePosition, Enabled(scenario.titleReturnAllowed, base));
    // Does not take base, so quitting stays possible under other message boxes and is blocked only
    // by the end one.
    at(kQuitPosition, Enabled(!menus.end_message_box_open()));
  }

  const bool scriptOnTop = IsTopProcess("Script") && menus.toplevel_menu_count() == 0 && !saveLoadOpen;
  enable(command::kBacklog, Enabled(scriptOnTop && !scenario.commandBlocked && !scenario.backlogBlocked &&
                                        services.scenario->message_window_has_content(),
                                    base));
  enable(command::kSystemMenu, Enabled(menus.toplevel_input_free(), base));
  enable(command::kSettings, base);
  const bool messagesFree = scriptOnTop && !scenario.commandBlocked && !services.scenario->message_window_busy() &&
                            menus.old_menus_all_closed();
  // While auto mode is on the item stays enabled, so it can always be switched off; switching it
  // on needs messagesFree. Skip below follows the same pattern with skipRequested, although its
  // check mark shows skipInEffect.
  enable(command::kToggleAuto, Enabled(scenario.autoMode || messagesFree));
  enable(command::kToggleSkip, Enabled(scenario.skipRequested || (messagesFree && !scenario.skipBlocked)));
  enable(command::kDisguise, Enabled(CanToggleDisguise(disguised, isWindowed != 0)));
  enable(command::kToggleScreenMode, Enabled(isWindowed != 0));
  menus.build_slot_menus(menu);
  // The same two conditions that SaveScreenshotCommand tests before its upload dialog.
  enable(command::kSaveAndPostScreenshot, Enabled(ConnectNetwork && scenario.postingAllowed));
}
