/*
 * Builds a callback menu from script text and answers its events until it closes. ShowMessageBox()
 * cuts the text to the limit, splits it into lines, turns each into a menu item, activates the
 * menu and writes the lines to the backlog. The menu active beforehand travels along as user data,
 * so that Close() can activate it again. Close() deletes the box, after which its pointer must not
 * be used.
 */
#include "script/choices/message_box.h"

#include <string>
#include <vector>

#include "menu2/callback_menu.h"
#include "scene/process/process.h"
#include "scene/process/process_stack.h"
#include "script/choices/choice_services.h"
#include "script/choices/scenario_hold_state.h"
#include "script/message/log_recorder.h"
#include "script/message/message_log.h"
#include "script/scenario_state.h"
#include "vlib/text/cp932_lead_byte.h"

namespace {

constexpr uint32_t kBlueLine = 0xFF0090FF;
constexpr uint32_t kWhite = 0xFFFFFFFF;

// At most kMessageBoxTextLimit bytes, never ending inside a double-byte character.
std::string CutText(const char* text) {
  size_t end = 0;
  while (text[end] != '\0') {
    const size_t width = IsCp932LeadByte(static_cast<unsigned char>(text[end])) && text[end + 1] != '\0' ? 2 : 1;
    if (end + width > kMessageBoxTextLimit) break;
    end += width;
  }
  return std::string(text, end);
}

// Empty lines are dropped, so CR LF makes one break and callers may read line[0] of each result.
// Testing single bytes for "/" cannot split a double-byte character, because CP932 trail bytes
// start at 0x40.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\r' || c == '\n' || c == '/') {
      if (!line.empty()) lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Every run from "{" to the next "}" removed; an unmatched "{" keeps the rest.
std::string WithoutBraces(const std::string& text) {
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    const size_t open = text.find('{', at);
    if (open == std::string::npos) break;
    const size_t close = text.find('}', open);
    if (close == std::string::npos) break;
    out.append(text, at, open - at);
    at = close + 1;
  }
  out.append(text, at, std::string::npos);
  return out;
}

bool BattleShown() {
  const CProcess* battle = FindProcessByName("Battle");
  return battle != nullptr && battle->visible;
}

// Returns 0 and keeps the box while the backlog is open or its guard runs. Both pointers are
// checked against the menu list before use, since either menu may have been deleted in the
// meantime.
int Close(CMenu* menu, intptr_t user_data) {
  if (IsBacklogOpen() || ChoiceServices().input_guard_running()) return 0;
  if (CMenu::IsListed(menu)) delete menu;
  CMenu* previous = reinterpret_cast<CMenu*>(user_data);
  if (previous != nullptr && CMenu::IsListed(previous)) CMenu::Activate(previous);
  return 1;
}

}  // namespace

CMenu* ShowMessageBox(const char* text, bool modal, int y) {
  // Rounded down: a character height of 24 gives rows of 28.
  const int row_height = static_cast<int>(1.2 * g_MessageArea.char_height);
  CMenu* menu = CMenu::Open(new CMenu, y, row_height, OnMessageMenuEvent,
                            reinterpret_cast<intptr_t>(CMenu::Current()), modal ? CMenu::kModal : CMenu::kInactive);
  if (menu == nullptr) return nullptr;
  if (BattleShown()) menu->flags |= CMenu::kBlurRequested;

  std::string log;
  for (const std::string& line : SplitLines(CutText(text ? text : ""))) {
    CMenuItem item;
    item.flags = CMenuItem::kNeverHighlighted;
    item.colour = kWhite;
    size_t skip = 0;
    // Only one leading mark is taken off, so "*+x" is a blue line reading "+x". The backlog gets
    // the line without its mark.
    if (line[0] == '*') {
      item.flags |= CMenuItem::kNotSelectable;
      item.colour = kBlueLine;
      skip = 1;
    } else if (line[0] == '+') {
      item.flags |= CMenuItem::kCentred;
      skip = 1;
    }
    const std::string shown = line.substr(skip);
    item.text = shown.c_str();
    menu->AddItem(item);
    log += shown + "\n";
  }
  // Done before the box is activated, so that keys already held do not reach it as new presses.
  ResetWheelAndKeys();
  CMenu::Activate(menu);
  RecordMessageToLog(GetMessageWindow(), WithoutBraces(log).c_str(), nullptr, nullptr, nullptr);
  // Checked again because the calls above may have led to the menu's removal; the caller then gets
  // null instead of a dangling pointer.
  return CMenu::IsListed(menu) ? menu : nullptr;
}

// Returns non-zero only when Close() has deleted the menu.
int OnMessageMenuEvent(CMenu* menu, int code, intptr_t arg, intptr_t user_data) {
  switch (code) {
    case 5:
    case 9:
      if (!IsBacklogOpen() && arg == 0) ChoiceServices().open_backlog_by_key();
      return 0;
    case 13:
      // The sign of `arg` decides: negative opens the backlog, positive closes the box, zero does
      // nothing.
      if (IsBacklogOpen() || arg == 0) return 0;
      if (arg < 0) {
        ChoiceServices().open_backlog_by_key();
        return 0;
      }
      return Close(menu, user_data);
    case 10:
      // Closes only from the last line on: with three items, `arg` must be at least 2.
      return arg >= menu->ItemCount() - 1 ? Close(menu, user_data) : 0;
    case 1:
    case 2:
      return Close(menu, user_data);
    case 20:
      ResetWheelAndKeys();
      return 0;
    default:
      return 0;
  }
}
