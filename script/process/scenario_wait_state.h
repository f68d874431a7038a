#pragma once
// The scenario player's own wait and input words. The rest of the player's wait state lives
// beside the code that writes it most: the page words (PageWait, WaitMs, the strict wait, the
// auto wait) in message_window/page_wait_state.h, HoldCount, WheelAccumulator and
// LinkInputBlocked in choices/scenario_hold_state.h, the curtain time in scene_draw.h, the
// window fade in message_window/window_planes.h, the page's timed text runs and its elapsed
// time in message/text_runs.h, and the variable check dialog in viewer/variable_viewer.h.
#include <cstdint>

struct ScenarioWaitState {
  double ClickBlockTime = 0.0;  // reader input is ignored while positive
  double WheelBlockTime = 0.0;  // a wheel turn does not advance while positive
  uint8_t PendingAdvance = 0;   // a wheel advance met a revealing page; the next frame advances
  uint8_t RestartRequested = 0; // the end of the frame restarts the game script
  uint8_t VoiceReplayed = 0;    // the backlog played an entry's voices again
};
extern ScenarioWaitState g_ScenarioWait;

// Every wait word of the player back to its start (the scenario reset): the page words, the
// curtain, the blocks, the wheel sum and the window fade.
void ResetScenarioWaitState();

// Ends the page that waits for the reader at once: the current window's lines are done, every
// wait is dropped and the window closes without a fade (a fast-forward step, a skipped page).
void EndWaitingPage();
