/*
 * Puts the player's wait words, kept in several globals, back to their start, or drops just those
 * that hold the current page.
 */
#include "script/process/scenario_wait_state.h"

#include "script/choices/scenario_hold_state.h"
#include "script/message/text_runs.h"
#include "script/message_window/message_window.h"
#include "script/message_window/page_wait_state.h"
#include "script/message_window/window_planes.h"
#include "script/scene_draw.h"

ScenarioWaitState g_ScenarioWait;

void ResetScenarioWaitState() {
  g_ScenarioWait = ScenarioWaitState{};
  PageWaitState& page = g_PageWait;
  page.PageWait = 0;
  page.PageWaitSaved = 0;
  page.WaitMs = 0;
  page.AutoWaitSaved = 0;
  page.AutoWaitRemainder = 0.0;
  page.StrictWaitEnd = 0.0;
  page.StrictWaitId = 0;
  g_SceneCurtain = SceneCurtain{};
  g_PageTiming.elapsed = 0.0;
  WindowFadeTime = 0.0f;
  WheelAccumulator = WheelRestValue();
}

void EndWaitingPage() {
  CurrentMessageWindow().line_counter = -1;
  g_PageWait.PageWait = 0;
  // Id 0 belongs to no hold or an uninterruptible one and stays 0; otherwise -1 records a hold cut
  // short.
  if (g_PageWait.StrictWaitId != 0) g_PageWait.StrictWaitId = -1;
  g_PageWait.WaitMs = 0;
  g_PageWait.StrictWaitEnd = 0.0;
  CloseMessageWindow(true);
}
