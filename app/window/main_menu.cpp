/*
 * Adapts the menu template to the running title. One function edits a loaded menu in place,
 * finding items by command id; the other runs it over a fresh copy, adds a way back and hangs the
 * copy under a holder menu.
 */
#include "app/window/main_menu.h"

#include <cstdio>
#include <vector>

#include "app/window/menu_data.h"
#include "app/settings/settings.h"
#include "app/window/window_messages.h"

using namespace platform::win;

void FixUpMainMenu(HMENU menu) {
  char text[512];
  DeleteMenu(menu, command::kDownloadShop, MF_BYCOMMAND);
  std::snprintf(text, sizeof text, "%sへ移動%s", GetCompanyName(), "(&O)");
  // The id is given twice: the first finds the item, the second is the id it has afterwards, so
  // the command stays the same.
  ModifyMenuA(menu, command::kMakerSite, MF_BYCOMMAND | MF_STRING, command::kMakerSite, text);
  std::snprintf(text, sizeof text, "%sのページへ移動%s", GetProductName(), "(&P)");
  ModifyMenuA(menu, command::kProductPage, MF_BYCOMMAND | MF_STRING, command::kProductPage, text);
  DeleteMenu(menu, command::kAppendPage, MF_BYCOMMAND);
}

FullscreenPopup BuildFullscreenPopupMenu() {
  const std::vector<MenuTemplateItem> items = MenuResourceTemplate(kMainMenuResource);
  HMENU copy = LoadMenuIndirect(items.data(), items.size(), false);
  // Callers get two null handles when the copy cannot be built.
  if (!copy) return {};
  FixUpMainMenu(copy);
  char back[64];
  std::snprintf(back, sizeof back, "%s(&R)", "もどる");
  AppendMenuA(copy, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(copy, MF_STRING, command::kPopupBack, back);
  HMENU holder = CreatePopupMenu();
  AppendMenuA(holder, MF_POPUP, reinterpret_cast<uintptr_t>(copy), "Menu");
  return {holder, copy};
}
