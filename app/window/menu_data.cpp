/*
 * Builds the program's menus and shortcut keys from tables in code and turns them into system
 * handles. A menu is one flat list in which a pop-up entry is followed by its children and MF_END
 * marks the last entry of a level, so the order of the entries and the place of that flag are the
 * structure. An id selects the template or key table, and the loaders build from it. Menus are
 * built anew for each call, while accelerator tables are kept and shared.
 */
#include "app/window/menu_data.h"

#include <cstdio>
#include <map>
#include <string>

#include "app/window/window_messages.h"
#include "platform/win/virtual_keys.h"

namespace {

using platform::win::MenuTemplateItem;
using namespace platform::win;

// The shops of the help menu's web-site items.
constexpr const char* kShopNameS = "マロウ堂";
constexpr const char* kShopNameB = "ベルク書房";
constexpr const char* kShopName1 = "アルカナストア";
constexpr const char* kShopName2 = "ミルト通販";

// A pop-up has no command, so its id is 0. MF_END passed in more closes the level the pop-up
// itself is in, not the one it opens.
MenuTemplateItem Popup(const std::string& text, UINT more = 0) { return {MF_POPUP | more, 0, text}; }
MenuTemplateItem Item(UINT id, const std::string& text, UINT more = 0) { return {more, id, text}; }
MenuTemplateItem Separator() { return {MF_SEPARATOR, 0, ""}; }

// Ten groups of ten slot items ("00".."99") under "<group text> &1" .. "<group text> 1&0".
void AppendSlotGroups(std::vector<MenuTemplateItem>& items, const char* groupText, UINT firstId, bool lastInLevel) {
  for (int group = 0; group < 10; ++group) {
    // Group 0 gets " &1" and group 9 gets " 1&0", so the tenth group answers to the 0 key.
    const std::string label = group < 9 ? " &" + std::to_string(group + 1) : std::string(" 1&0");
    const bool lastGroup = group == 9;
    // The caller says whether more entries follow at this level; MF_END set too early would cut
    // them off from it.
    items.push_back(Popup(groupText + label, lastGroup && lastInLevel ? MF_END : 0));
    for (int slot = 0; slot < 10; ++slot) {
      char number[8];
      std::snprintf(number, sizeof number, "%02d", group * 10 + slot);
      // Group 3, slot 7 reads "37" and has the id firstId + 37, so each range needs 100
      // consecutive ids. The tenth slot closes its group.
      items.push_back(Item(firstId + static_cast<UINT>(group * 10 + slot), number, slot == 9 ? MF_END : 0));
    }
  }
}

std::vector<MenuTemplateItem> MainMenu() {
  std::vector<MenuTemplateItem> items;
  items.push_back(Popup("ファイル(&F)"));
  items.push_back(Popup("ロード(&L)"));
  // The Auto pop-up and the kLoadSuspended item still follow at this level, so the last group must
  // leave it open.
  AppendSlotGroups(items, "ロード項目", command::kLoadSlotFirst, false);
  items.push_back(Popup("ロード項目 &Auto"));
  for (int slot = 0; slot < 10; ++slot) {
    items.push_back(Item(command::kLoadAutoFirst + static_cast<UINT>(slot), std::to_string(100 + slot),
                         slot == 9 ? MF_END : 0));
  }
  items.push_back(Item(command::kLoadSuspended, "中断", MF_END));
  items.push_back(Popup("セーブ(&S)"));
  // Nothing follows the groups here, so the last one closes this level and the separator below
  // belongs to the file menu again.
  AppendSlotGroups(items, "セーブ項目", command::kSaveSlotFirst, true);
  items.push_back(Separator());
  items.push_back(Item(command::kQuickLoad, "クイックロード(&R)"));
  items.push_back(Item(command::kQuickSave, "クイックセーブ(&W)"));
  items.push_back(Separator());
  items.push_back(Item(command::kReturnToTitle, "タイトルに戻る(&T)"));
  items.push_back(Separator());
  items.push_back(Item(command::kQuit, "終了(&X)\tAlt+F4", MF_END));

  items.push_back(Popup("表示(&V)"));
  items.push_back(Item(command::kToggleScreenMode, "画面モード切替(&F)\tAlt+Enter"));
  items.push_back(Separator());
  items.push_back(Item(command::kSaveScreenshot, "画像を保存する(&S)\tF12"));
  items.push_back(Item(command::kSaveAndPostScreenshot, "画像を保存して投稿する(&P)...\tCtrl+F12"));
  items.push_back(Popup("画像のフォーマット(&T)"));
  items.push_back(Item(command::kCaptureJpeg, "&JPEG"));
  // Closes the format pop-up only; the folder item after it closes the view menu.
  items.push_back(Item(command::kCapturePng, "&PNG", MF_END));
  items.push_back(Item(command::kOpenScreenshotFolder, "画像フォルダを開く(&D)", MF_END));

  items.push_back(Popup("設定(&C)"));
  items.push_back(Item(command::kSettings, "環境設定(&E)..."));
  items.push_back(Separator());
  items.push_back(Item(command::kToggleSkip, "早送りモード(&S)\tF3"));
  items.push_back(Item(command::kToggleAuto, "自動送りモード(&A)\tF4"));
  items.push_back(Item(command::kBacklog, "読み返し(&L)\tF5"));
  items.push_back(Separator());
  items.push_back(Item(command::kSystemMenu, "システムメニュー(&M)\tF6", MF_END));

  // The last entry of the menu bar, so the whole list ends where its children do.
  items.push_back(Popup("ヘルプ(&H)", MF_END));
  items.push_back(Popup("ウェブサイトに移動(&W)"));
  // FixUpMainMenu replaces this text and the next one, and removes the two items after them.
  items.push_back(Item(command::kMakerSite, "公式サイトへ移動(&O)"));
  items.push_back(Item(command::kProductPage, "製品のページへ移動(&P)"));
  items.push_back(Item(command::kAppendPage, "アペンドのページへ移動(&A)"));
  items.push_back(Item(command::kDownloadShop, "ダウンロード販売サイトへ移動(&D)"));
  items.push_back(Item(command::kShopS, std::string("通販サイト(") + kShopNameS + ")へ移動(&S)"));
  items.push_back(Item(command::kShopB, std::string("通販サイト(") + kShopNameB + ")へ移動(&B)"));
  items.push_back(Item(command::kShop1, std::string(kShopName1) + "へ移動(&1)"));
  items.push_back(Item(command::kShop2, std::string(kShopName2) + "へ移動(&2)", MF_END));
  items.push_back(Item(command::kSupportMail, "サポートメールを送る(&S)"));
  items.push_back(Separator());
  items.push_back(Item(command::kDisguise, "画面偽装(&D)\tF1"));
  items.push_back(Separator());
  items.push_back(Item(command::kManual, "マニュアルの表示(&M)"));
  items.push_back(Item(command::kAbout, "バージョン情報(&A)", MF_END));
  return items;
}

// The three middle entries are plain items with id 0 and no children, so no menu drops down from
// them.
std::vector<MenuTemplateItem> NotepadMenu() {
  return {
      Popup("ファイル(&F)"),
      Item(command::kQuit, "終了(&X)", MF_END),
      Item(0, "編集(&E)"),
      Item(0, "書式(&O)"),
      Item(0, "表示(&V)"),
      Popup("ヘルプ(&H)", MF_END),
      Item(command::kDisguiseRestore, "元に戻す(&R)\tF1", MF_END),
  };
}

// One pop-up entry wraps the two commands, which puts them one level below the top of the loaded
// menu.
std::vector<MenuTemplateItem> TrayMenu() {
  return {
      Popup("Tray", MF_END),
      Item(command::kTrayRestore, "元に戻す(&R)"),
      Item(command::kTrayQuit, "終了(&X)", MF_END),
  };
}

// FVIRTKEY goes into every entry, so key is a virtual-key code; 'I' fits because a letter's code
// is its upper-case character.
ACCEL Key(UINT key, UINT id, uint8_t modifiers = 0) {
  return {static_cast<uint8_t>(FVIRTKEY | modifiers), static_cast<uint16_t>(key), static_cast<uint16_t>(id)};
}

}  // namespace

std::vector<MenuTemplateItem> MenuResourceTemplate(int id) {
  switch (id) {
    case kMainMenuResource: return MainMenu();
    case kNotepadMenuResource: return NotepadMenu();
    case kTrayMenuResource: return TrayMenu();
    default: return {};
  }
}

HMENU LoadMenuResource(int id) {
  const std::vector<MenuTemplateItem> items = MenuResourceTemplate(id);
  if (items.empty()) return nullptr;
  return LoadMenuIndirect(items.data(), items.size(), true);
}

std::vector<ACCEL> AcceleratorResourceTable(int id) {
  switch (id) {
    case kMainAcceleratorResource:
      // F4 and F12 each appear twice and the modifier flags keep them apart: plain F4 toggles auto
      // mode, Alt+F4 quits.
      return {
          Key(VK_F5, command::kBacklog),         Key(VK_F1, command::kDisguise),
          Key(VK_F10, command::kSettingsF10),    Key(VK_F4, command::kToggleAuto),
          Key(VK_F3, command::kToggleSkip),      Key(VK_F4, command::kQuit, FALT),
          Key(VK_RETURN, command::kToggleScreenMode, FALT),
          Key(VK_F8, command::kSettingsF8),      Key(VK_F7, command::kSettingsF7),
          Key('I', command::kToggleFrameRate, FSHIFT),
          Key(VK_F6, command::kSystemMenu),      Key(VK_F11, command::kSettingsF11),
          Key(VK_F9, command::kSettingsF9),      Key(VK_F12, command::kSaveScreenshot),
          Key(VK_F12, command::kSaveAndPostScreenshot, FCONTROL),
      };
    case kDisguiseAcceleratorResource:
      return {Key(VK_F1, command::kDisguise)};
    default:
      return {};
  }
}

HACCEL LoadAcceleratorResource(int id) {
  static std::map<int, HACCEL> loaded;
  // Later callers get the same handle, so none of them may destroy it.
  if (auto found = loaded.find(id); found != loaded.end()) return found->second;
  const std::vector<ACCEL> table = AcceleratorResourceTable(id);
  if (table.empty()) return nullptr;
  HACCEL handle = CreateAcceleratorTable(table.data(), static_cast<int>(table.size()));
  loaded.emplace(id, handle);
  return handle;
}
