#pragma once
// A scenario choice: a callback menu filled item by item (`_param`) or all at once (`_select`).
// The answer goes into the script variables "Result" and "Code", the backlog, the chosen-choices
// record and ChoiceRecord. During a fast-forward the recorded answers are given back instead.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "menu2/callback_menu.h"

class CSelectMenu : public CMenu {
 public:
  struct Shortcut {
    int32_t item;            // negative: the item under the cursor
    int8_t last_state = -1;  // -1 down: a key held when the menu opens waits for its release
  };
  // Null until the first shortcut.
  std::unique_ptr<std::map<uint8_t, Shortcut>> shortcuts;
};

inline constexpr int kMaxChoiceTexts = 16;

// The choice state shared with the scenario player.
struct ChoiceMenuState {
  CSelectMenu* pending = nullptr;
  int32_t pending_default = -1;
  int32_t select_number = 0;
  int32_t cancel_allowed = 0;
  std::string focus_callback;
  float request_x = 0.5f, request_y = 0.5f;
  uint32_t request_colour = 0xFFFFFFFF;
  std::map<const CMenu*, std::pair<float, float>> positions;
};
extern ChoiceMenuState g_ChoiceMenu;
// 1 from `_select` until the menu closes.
extern uint8_t ChoiceOpen;

// Gives an old-style menu the program's default frame at the message font's size.
void SetMessageSizedMenuFrame(CMenu* menu);
CSelectMenu* CreateChoiceMenu();
void LayoutChoiceMenu();
void DiscardChoiceMenu();
void AddChoiceItem(const char* text, int32_t code, const char* label);
// `texts` holds kMaxChoiceTexts entries; an empty or null text ends them.
void OpenChoiceMenu(int32_t selectNumber, int32_t cancelAllowed, int32_t initialIndex, const char* const* texts);
int ChoiceMenuEvent(CMenu* menu, int event, intptr_t index, intptr_t parameter);

// The next menu's placement (fractions of the game area) and colour.
void SetChoiceMenuPosition(float x, float y);
void SetChoiceMenuColour(uint32_t argb);
// Deletes an open or pending choice menu and puts the choice state back to its start (reset).
void ResetChoiceMenus();
