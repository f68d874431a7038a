#pragma once
// The title's pop-up of a gallery entry that stands for several scenes: one row per scene,
// rows not yet seen greyed and refused; and the balloon texts of the title's entries.
#include <cstdint>
#include <string>
#include <vector>

class CMenu;

struct TitlePopup {
  CMenu* menu = nullptr;  // only used while the menu is still listed
  uint32_t rows = 0;
  int32_t chosen = -1;    // consumed by the title's update
};
TitlePopup& GetTitlePopup();
bool IsTitlePopupOpen();
CMenu* CreateTitlePopup();
void CloseTitlePopup();
int TitlePopupCallback(CMenu* menu, int code, intptr_t row, intptr_t user);

extern int32_t MeMenuItem;
extern std::vector<std::string> TitleBalloonTexts;

// `_MeMenu`: eight captions, row k shows captions[k].
void OpenMeMenu(int32_t item, const std::vector<std::string>& captions);
// `_MeCall`: calls `label` in the script named by the row-th name of the last `_MeMenu` item.
void MeCall(int32_t row, const char* label);
// `_CallVisual`: the gallery scene of a flag entry in "title_cg".
void CallVisual(int32_t index);

// The title's sound effects, by name ("se001" ...).
void PlayTitleSound(const char* name);
