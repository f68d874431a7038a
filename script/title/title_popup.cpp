/*
 * Lets the player pick one scene of a gallery entry and starts the scripts behind such entries.
 * OpenMeMenu remembers the item and builds the menu; the menu's callback closes it and leaves the
 * picked row in the shared TitlePopup. The title's update takes that row, puts it into "Result"
 * and calls "_mecall", and MeCall combines a row with the remembered item to find the script to
 * run. CallVisual starts a scene of "title_cg" without a menu.
 */
#include "script/title/title_popup.h"

#include <cstring>

#include "menu2/callback_menu.h"
#include "scene/links/scene_links.h"
#include "script/call_script.h"
#include "script/choices/select_menu.h"
#include "lua/script_host.h"
#include "script/scenario_state.h"
#include "script/script_stack.h"
#include "script/title/title_data_file.h"
#include "script/title/title_flags.h"
#include "script/title/title_items.h"
#include "device/graphics/resources/d3d_texture.h"
#include "vlib/files/file_layer.h"
#include "vlib/log.h"
#include "vlib/files/resource_names.h"

int32_t MeMenuItem = -1;
std::vector<std::string> TitleBalloonTexts;

namespace {

bool CallNamedScript(const char* script, const char* label) {
  const char* path = GetResourcePathA(6, script);
  return CallScript(path, label);
}

bool ResourceExists(const char* path) {
  FileFindDataA found{};
  return path && FindFileInfo(path, &found, nullptr);
}

}  // namespace

void PlayTitleSound(const char* name) {
  const auto& shell = velkor::scene_links::shell();
  if (shell.play_effect) shell.play_effect(name);
}

TitlePopup& GetTitlePopup() {
  static TitlePopup popup;
  return popup;
}

bool IsTitlePopupOpen() {
  const TitlePopup& popup = GetTitlePopup();
  return popup.menu && CMenu::IsListed(popup.menu);
}

void CloseTitlePopup() {
  TitlePopup& popup = GetTitlePopup();
  // The menu is deleted only while it is still listed. Otherwise the pointer may refer to a menu
  // that is already gone, and it is merely forgotten.
  if (popup.menu && CMenu::IsListed(popup.menu)) delete popup.menu;
  popup.menu = nullptr;
  popup.rows = 0;
  popup.chosen = -1;
}

// Code 1 is handled as a choice and code 2 as a cancel. A negative row counts as row 0, and a
// choice of a greyed row only plays a sound and leaves the pop-up open.
int TitlePopupCallback(CMenu* menu, int code, intptr_t row, intptr_t) {
  if (code == 1) {
    const int index = row < 0 ? 0 : static_cast<int>(row);
    if (index < menu->ItemCount() && (menu->items[static_cast<size_t>(index)]->item.flags & CMenuItem::kNotSelectable)) {
      PlayTitleSound("se003");
      return 0;
    }
    // Closing deletes the listed menu and sets chosen back to -1, so the row is stored afterwards
    // and `menu` must not be used from here on.
    CloseTitlePopup();
    GetTitlePopup().chosen = index;
    PlayTitleSound("se001");
    // The title's hook ignores a left button-down while this latch is set and clears it on
    // button-up, so the click that chose a row does not also press an item beneath it.
    if (TitleItemsState) TitleItemsState->left_latch = 1;
    return 1;
  }
  if (code == 2) {
    CloseTitlePopup();
    PlayTitleSound("se002");
    if (TitleItemsState) TitleItemsState->right_latch = 1;
    return 1;
  }
  return 0;
}

CMenu* CreateTitlePopup() {
  auto* menu = new CMenu();
  // The product is cut to whole pixels: a character height of 24 gives 28.
  const int line_height = static_cast<int>(g_MessageArea.char_height * 1.2);
  if (!CMenu::Open(menu, CMenu::kCentredPosition, line_height, TitlePopupCallback, 0, 0)) return nullptr;
  const char* frame = GetResourcePathA(17, "frame.png");
  for (int i = 0; i < 5; ++i) D3DTexture::ReleaseSlot(&menu->frame[i]);
  if (frame) {
    const std::string path = frame;
    const size_t dot = path.rfind('.');
    const std::string stem = dot == std::string::npos ? path : path.substr(0, dot);
    const std::string extension = dot == std::string::npos ? "" : path.substr(dot);
    // The digit goes before the extension, so "frame.png" leads to "frame0.png" up to
    // "frame4.png". A picture that does not exist leaves its slot released.
    for (int i = 0; i < 5; ++i) {
      const std::string numbered = stem + std::to_string(i) + extension;
      if (ResourceExists(numbered.c_str())) {
        LoadTexture(numbered.c_str(), 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, &menu->frame[i]);
      }
    }
  }
  menu->Layout();
  SetMessageSizedMenuFrame(menu);
  return menu;
}

void OpenMeMenu(int32_t item, const std::vector<std::string>& captions) {
  MeMenuItem = item;
  if (item < 0 || static_cast<size_t>(item) >= TitleFlagNames.size()) return;
  const std::vector<std::string> names = SplitTitleFlagNames(TitleFlagNames[static_cast<size_t>(item)]);
  TitlePopup& popup = GetTitlePopup();
  // With nothing to choose from, no menu opens: row 0 counts as chosen at once, and the title's
  // next look at the pop-up handles it like a click.
  if (names.size() < 2) {
    popup.chosen = 0;
    return;
  }
  if (static_cast<size_t>(item) >= TitleFlagBytes.size()) return;
  const uint8_t seen = TitleFlagBytes[static_cast<size_t>(item)];
  RemoveTitleBalloon();
  CloseTitlePopup();
  // The seen flags of an entry are one byte with one bit for each row, so a ninth row would have
  // no flag. By now the previous pop-up is already closed.
  if (names.size() > 8) return;
  popup.rows = static_cast<uint32_t>(names.size());
  popup.menu = CreateTitlePopup();
  if (!popup.menu) return;
  for (size_t k = 0; k < names.size(); ++k) {
    CMenuItem row;
    // Bit k belongs to row k: a value of 5 opens rows 0 and 2 and greys row 1.
    const bool open = (seen >> k) & 1;
    row.flags = open ? 0 : CMenuItem::kNotSelectable;
    row.colour = open ? 0xFFFFFFFF : 0xFF808080;
    row.text = k < captions.size() && !captions[k].empty() ? captions[k].c_str() : nullptr;
    popup.menu->AddItem(row);
  }
  CMenu::Activate(popup.menu);
}

void MeCall(int32_t row, const char* label) {
  const int32_t n = MeMenuItem;
  if (n < 0 || static_cast<size_t>(n) >= TitleFlagNames.size() || row < 0) return;
  const std::vector<std::string> names = SplitTitleFlagNames(TitleFlagNames[static_cast<size_t>(n)]);
  if (static_cast<size_t>(row) >= names.size()) return;
  RemoveTitleBalloon();
  CallNamedScript(names[static_cast<size_t>(row)].c_str(), label);
}

void CallVisual(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= TitleFlagNames.size()) return;
  RemoveTitleBalloon();
  const char* path = GetResourcePathA(6, "title_cg");
  if (!LuaScript || !path) return;
  const std::string script = path;
  // The "normal" label is required even when the entry has a label of its own, because it is the
  // fallback chosen below.
  if (!IsScriptLabel(script.c_str(), "normal")) return;
  const std::vector<std::string> names = SplitTitleFlagNames(TitleFlagNames[static_cast<size_t>(index)]);
  const std::string label = !names.empty() && IsScriptLabel(script.c_str(), names[0].c_str()) ? names[0] : "normal";
  CallScript(script.c_str(), label.c_str());
}

bool Title::LoadBalloon(const char* name) {
  // A missing file counts as success and leaves the texts as they were; only an unreadable file or
  // one shorter than a single record is an error.
  if (!TitleDataFileExists(name)) return true;
  std::vector<uint8_t> bytes;
  if (!ReadTitleDataFile(name, &bytes) || bytes.size() < 64) {
    LogWriteA("Title: LoadBalloon error.\r\n");
    return false;
  }
  // Each text fills a record of 64 bytes and an incomplete last record is dropped: 200 bytes give
  // 3 texts and leave 8 bytes unused.
  TitleBalloonTexts.resize(bytes.size() / 64);
  for (size_t i = 0; i < TitleBalloonTexts.size(); ++i) TitleBalloonTexts[i] = FixedFieldText(bytes.data() + 64 * i, 64);
  return true;
}
