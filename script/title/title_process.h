#pragma once
// The process "Title": shows the title's item list, animates it, and turns the player's choice
// into the script variable "Result" and a call of the item's label. While a called scene runs
// above it, the title is captured into the scene layer "BG" and rests until `ActiveMouse`.
#include <cstdint>

#include "scene/process/process.h"

class CTitleProcess : public CProcess {
 public:
  CTitleProcess();
  ~CTitleProcess() override;
  bool update(double dt) override;
  bool draw() override;
  bool hook(HWND window, uint32_t message, uintptr_t wparam, intptr_t lparam) override;

 private:
  // One right press reaches the hook twice, from the system and from the input bridge, in
  // either order and possibly after the release; each flag marks a press one source reported
  // that the other has not echoed yet. True when this button-down is such an echo.
  bool IsEchoOfRightPress(uintptr_t wparam);
  bool system_right_unmatched_ = false;
  bool bridge_right_unmatched_ = false;
};

extern CTitleProcess* TitleProcess;
extern uint8_t TitleDrawnThisFrame;

// Releases the running title process (its destruction ends the item list).
void ReleaseTitleProcess();

// The script functions.
void ExecTitle();
void ExitTitle();
void ActiveMouse();
void CaptureTitle();

// The eight letters that open every gallery entry when typed last.
bool TakeTitleAccessCode(char* typed);
