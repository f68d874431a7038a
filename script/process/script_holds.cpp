/*
 * Turns script requests for a pause, a time step, the curtain or a restart into changes of shared
 * player state, mainly the words of g_PageWait and g_ScenarioWait. The wait functions do not
 * block: they set a word and return, and the frame's update holds back the script loop until that
 * word has run out. During a fast re-run the holds are dropped, and relative seconds are added to
 * g_RequestedTimeTotal instead.
 */
#include "script/process/script_holds.h"

#include <cstdint>
#include <string>

#include "device/sprite/scenario_layer.h"
#include "device/sprite/scenario_layer_sprite.h"
#include "device/sprite/scene_layers.h"
#include "effect/effect_globals.h"
#include "effect/effect_screen_steps.h"
#include "platform/clock/elapsed_time.h"
#include "scene/process/process.h"
#include "scene/process/process_stack.h"
#include "script/choices/choice_replay.h"
#include "script/message_window/page_wait_state.h"
#include "script/message_window/play_modes.h"
#include "script/message_window/window_planes.h"
#include "script/process/scenario_wait_state.h"
#include "script/scenario_reset.h"
#include "script/scenario_state.h"
#include "script/scene_draw.h"
#include "script/script_music.h"
#include "script/system_flags.h"

namespace {

int LayerPageState(const char* name) {
  if (CLayer* plane = FindLayerPlane(name)) return plane->pages.empty() ? 1 : 2;
  if (CSprite* sprite = FindLayerSprite(name)) return sprite->pages.empty() ? 1 : 2;
  return 0;
}

}  // namespace

int WaitForScript(const char* name, double seconds, bool clear_label) {
  if (clear_label) {
    g_SavePoint.label.clear();
    g_SaveSnapshot.suppress = 1;
  }
  CloseMessageWindow(true);
  SetEnterCursorVisible(false);
  // A named query leaves before any wait word is touched, though the window is already closed and
  // the cursor hidden by then.
  if (name && name[0] != '\0') return LayerPageState(name);
  if (FastForwarding()) {
    // A fast re-run plays the wait as scheduled page time instead of holding.
    if (seconds > 0.0) g_RequestedTimeTotal += seconds;
    g_PageWait.WaitMs = 0;
    return 0;
  }
  const bool effects = SystemFlagWord(kAdvEffectEnableFlag) != 0;
  const double effective = effects ? seconds : 0.0;
  if (g_SystemFlags[kMsgSkipFlag] != 0) {
    g_PageWait.WaitMs = 1;
  } else if (!(effective > 0.0)) {
    g_PageWait.WaitMs = 0;
  } else {
    const double ms = effective * 1000.0;
    // 1.5 seconds give 1500. Larger products stop at the 32-bit maximum, because converting a
    // double beyond that range is undefined.
    g_PageWait.WaitMs = ms >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(ms);
  }
  return 0;
}

void StrictWaitForScript(double time, bool interruptible) {
  CloseMessageWindow(true);
  SetEnterCursorVisible(false);
  double deadline = time;
  if (FastForwarding()) {
    deadline = 0.0;
  } else if (g_SystemFlags[kMsgSkipFlag] != 0) {
    // A deadline just ahead of the clock, not 0, starts an interruptible hold with id 1; EndWaits
    // then drops it.
    deadline = GetElapsedTime() + 0.0001;
  } else if (SystemFlagWord(kAdvEffectEnableFlag) == 0) {
    deadline = 0.0;
  }
  // The negated test catches NaN as well as negative times.
  if (!(deadline >= 0.0)) deadline = 0.0;
  g_PageWait.StrictWaitEnd = deadline;
  // 0 is an uninterruptible hold, 1 an interruptible one still running, -1 an interruptible one
  // that is over as it starts.
  g_PageWait.StrictWaitId = !interruptible ? 0 : deadline != 0.0 ? 1 : -1;
}

void SkipScene(double seconds) {
  if (!(seconds >= 0.0)) seconds = 0.0;
  if (FastForwarding()) {
    g_RequestedTimeTotal += seconds;
    return;
  }
  efEffect::PrepareEffectView();
  efEffect::UpdateEffectGroups(seconds, efEffect::kEffectScenarioGroup);
  const ProcessStackType& stack = ProcessStack();
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    CProcess* process = *it;
    // An inactive process ends the search, so at most one mode is updated, counted from the back
    // of the stack.
    if (!process->active) break;
    if (process->is_named("Script") || process->is_named("SystemMenu")) continue;
    process->update(seconds);
    break;
  }
  UpdateSceneLayers(seconds);
}

void StartCurtain(bool closed, double seconds) {
  // NaN as well as a negative time takes the default slide.
  if (!(seconds >= 0.0)) seconds = 0.5;
  if (g_SceneGameArea.left > 0 || g_SceneGameArea.top > 0) {
    g_SceneCurtain.direction = closed ? 1 : 0;
    g_SceneCurtain.time = seconds;
  }
  SetEnterCursorVisible(false);
  if (SystemFlagWord(kMsgSkipLowCancelFlag) == 0) {
    g_SystemFlags[kMsgSkipMode] = 0;
    g_SystemFlags[kMsgSkipFlag] = 0;
  }
}

void RequestGameScriptRestart() { g_ScenarioWait.RestartRequested = 1; }

void InterruptFastRerun() {
  // Outside a re-run the mark would stop the next one at its first step.
  if (g_ScenarioModes.restoring || UntilNextStop != 0) StopReached = 1;
}
