#pragma once
// The scenario player's page-wait words that the page commands set and the player counts down,
// and the save-point bytes a page marks.
#include <cstdint>
#include <string>

struct PageWaitState {
  int32_t PageWait = 0;
  int32_t PageWaitSaved = 0;
  uint32_t WaitMs = 0;
  uint32_t AutoWaitSaved = 0;
  double AutoWaitRemainder = 0.0;
  double StrictWaitEnd = 0.0;
  int32_t StrictWaitId = 0;
  uint32_t page_counter = 0;  // saved with the game
  int32_t voice_played = 0;
};
extern PageWaitState g_PageWait;

struct SavePointState {
  std::string label;             // the save label's text
  bool label_restart = false;    // the next line starts a new label
  bool snapshot_requested = false;
  bool allowed_at_last_mark = true;
  int32_t suppression = 0;
  bool keep_screen = false;      // a load keeps the scene through the next screen clear
};
extern SavePointState g_SavePoint;
