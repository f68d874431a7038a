// One frame of the "Script" process: timers, the mode beneath, the reader's input, the page's
// reveal, the end of waits and one run of the script loop, in this fixed order.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>

#include "device/graphics/resources/d3d_render_target.h"
#include "device/input/input_application.h"
#include "device/sound/ds_sound.h"
#include "device/sprite/scene_layers.h"
#include "device/sprite/sprite.h"
#include "effect/effect_globals.h"
#include "effect/effect_screen_steps.h"
#include "effect/resources/effect_camera.h"
#include "menu2/callback_menu.h"
#include "platform/clock/elapsed_time.h"
#include "scene/process/process_stack.h"
#include "script/backlog/backlog_window.h"
#include "script/choices/links.h"
#include "script/choices/scenario_hold_state.h"
#include "script/choices/select_menu.h"
#include "script/failed_step_script.h"
#include "lua/script_host.h"
#include "script/message/text_runs.h"
#include "script/message_window/button_bar.h"
#include "script/message_window/line_layout.h"
#include "script/message_window/message_window.h"
#include "script/message_window/message_window_links.h"
#include "script/message_window/page_wait_state.h"
#include "script/message_window/play_modes.h"
#include "script/message_window/window_planes.h"
#include "script/process/process_beneath.h"
#include "script/process/reader_input.h"
#include "script/process/scenario_wait_state.h"
#include "script/process/script_process_links.h"
#include "script/records/read_record.h"
#include "script/periodic_capture.h"
#include "script/scenario_reset.h"
#include "script/scenario_state.h"
#include "script/scene_draw.h"
#include "script/script_process.h"
#include "script/script_stack.h"
#include "script/stand_touches.h"
#include "script/system_flags.h"
#include "script/viewer/variable_viewer.h"
#include "script/voice/back_voice_channel.h"
#include "script/voice/voice_player.h"

namespace {

bool Flag(int id) { return g_SystemFlags[id] != 0; }

bool ToplevelMenuOpen() { return ScriptProcessLinks().toplevel_menu_open(); }

bool Skipping() { return Flag(kMsgSkipFlag); }

bool AnyVoicePlaying() {
  for (DSSound* voice : PlayingVoices()) {
    if (voice && (voice->GetStatus() & 1) != 0) return true;
  }
  return false;
}

// Stops voices only when the reader's setting asks for it; otherwise a voice plays on past its
// page.
void StopVoicesForSkip() {
  if (ScriptProcessLinks().voice_skip() && !PlayingVoices().empty()) StopAllVoices();
}

// The frame's pointer: client coordinates while the main window is active.
struct Pointer {
  // With the main window inactive both coordinates stay at INT_MIN and `inside` stays false, so
  // mouse buttons are ignored while keys still count.
  platform::win::POINT at{INT_MIN, INT_MIN};
  bool inside = false;
};

Pointer ReadPointer() {
  Pointer p;
  if (!ScenarioSettings().main_window_active()) return p;
  p.inside = ScriptProcessLinks().pointer(&p.at);
  return p;
}

// Only the typed side is lowered, so `word` must be given in lower case. With "abCD" and "cd" the
// lengths are 4 and 2, and the characters at 2 and 3 are compared.
bool TypedKeysEndWith(const char* typed, const char* word) {
  const size_t n = std::strlen(typed);
  const size_t w = std::strlen(word);
  if (n < w) return false;
  for (size_t i = 0; i < w; ++i) {
    // The cast matters: tolower is undefined for negative char values.
    if (std::tolower(static_cast<unsigned char>(typed[n - w + i])) != word[i]) return false;
  }
  return true;
}

void OpenVariableCheck() {
  if (!ScriptProcessLinks().windowed() || g_VariableViewer) return;
  char* typed = ScriptProcessLinks().typed_keys();
  if (!typed || !TypedKeysEndWith(typed, "vormelta")) return;
  // Emptied in place, or the same characters would open the viewer again in the frame after it is
  // closed.
  typed[0] = '\0';
  OpenVariableViewer(ScriptProcessLinks().main_window());
}

// Sends the pad's state as key-down messages with its own repeat timing. PadRepeatTime is the time
// left until the held key may be sent again. Holding the stick down sends kVkDown at once, again
// after RepeatDelay, then at every RepeatInterval; letting go or changing direction starts over.
void PadToKeys(const ReaderInput& in, double dt) {
  ScriptProcessInputState& s = ScriptProcessInput();
  // The block on link input ends only in a frame where pad button 1 is not newly pressed and
  // neither Space nor Escape is held.
  if (LinkInputBlocked && !in.PadNew(1) && !in.KeyHeld(kVkSpace) && !in.KeyHeld(kVkEscape)) LinkInputBlocked = 0;
  if (s.PadRepeatTime > 0.0) s.PadRepeatTime = std::max(0.0, s.PadRepeatTime - dt);
  const int32_t t = in.StickThreshold();
  uint16_t k = 0;
  if (in.PadNew(0) || in.PadNew(3)) k = kVkReturn;
  else if (in.PadNew(1)) k = kVkSpace;
  else if (in.StickY() <= -t) k = kVkUp;
  else if (in.StickY() >= t) k = kVkDown;
  else if (in.StickX() <= -t) k = kVkLeft;
  else if (in.StickX() >= t) k = kVkRight;
  bool send = true;
  // A changed key, release included, clears the remaining time, so the new key does not wait for
  // the old one's repeat.
  if (k != s.PadRepeatKey) {
    s.PadRepeatTime = 0.0;
    s.PadFirstPress = 1;
  } else {
    send = s.PadRepeatTime == 0.0;
  }
  if (send && k != 0) {
    const bool first = s.PadFirstPress != 0;
    ScriptProcessLinks().send_key_down(k, first ? 0x4001 : 1);
    s.PadRepeatTime = first ? in.RepeatDelay() : in.RepeatInterval();
  }
  // Time left means the key was sent and is repeating. No time left means nothing was sent or the
  // interval is 0, and the next send counts as a first press.
  s.PadFirstPress = s.PadRepeatTime == 0.0 ? 1 : 0;
  s.PadRepeatKey = k;
}

// Direction keys and the stick block the release for as long as they are held. The other keys,
// slots 4 and 5 and the pad buttons block it only in the frame of their press.
bool AllInputsReleased(const ReaderInput& in) {
  for (uint32_t key : {kVkLeft, kVkUp, kVkRight, kVkDown, kVkNumpad2, kVkNumpad4, kVkNumpad6, kVkNumpad8}) {
    if (in.KeyHeld(key)) return false;
  }
  for (uint32_t key : {kVkReturn, kVkPadA, kVkEscape, kVkBack}) {
    if (in.KeyNew(key)) return false;
  }
  if (in.SlotNew(4) || in.SlotNew(5)) return false;
  const int32_t t = in.StickThreshold();
  if (in.StickX() <= -t || in.StickX() >= t || in.StickY() <= -t || in.StickY() >= t) return false;
  for (int b = 0; b < 4; ++b) {
    if (in.PadNew(b)) return false;
  }
  return true;
}

void SyncKeys() {
  if (DIApplication::Instance()) DIApplication::SyncKeyState(ScriptProcessLinks().paused());
}

bool CancelInput(const ReaderInput& in, const Pointer& p) {
  return (p.inside && in.ButtonNew(1)) || in.KeyNew(kVkEscape) || in.KeyNew(kVkBack) || in.KeyNew(kVkSpace) ||
         in.SlotNew(5) || in.PadNew(1) || in.PadNew(2);
}

void TakeCancel(const ReaderInput& in, const Pointer& p, bool* busy) {
  // Cancelling needs a page that waits for the reader and a script that has set a cancel label;
  // otherwise the input is left for the later steps.
  if (Flag(kDisableInput) || g_PageWait.PageWait == 0) return;
  CScriptProcess* script = FindScriptProcess();
  if (!script || script->cancel_label.empty() || !CancelInput(in, p)) return;
  script->cancel_flag = true;
  ScriptProcessLinks().play_effect("se002");
  // With the page wait gone, EndWaits no longer holds the script for it. `busy` then keeps
  // TakeAdvance and TakeHide from using the same press, since Escape and Space also hide the
  // window.
  g_PageWait.PageWait = 0;
  WheelAccumulator = WheelRestValue();
  *busy = true;
  SyncKeys();
}

// The advance input of step 17, in its order of tests; `wheel` tells a wheel advance.
bool AdvanceInput(const ReaderInput& in, const Pointer& p, bool stick_down, bool* wheel) {
  const bool active = ScenarioSettings().main_window_active();
  const int32_t half = in.HalfNotch();
  // The sum must pass half a notch downwards: with a half of 60, -120 advances and -60 does not.
  // The test for a positive half keeps a missing wheel from advancing at the slightest sum.
  if (active && half > 0 && WheelAccumulator < -half && g_ScenarioWait.WheelBlockTime <= 0.0) {
    *wheel = true;
    return true;
  }
  if (stick_down || g_ScenarioWait.PendingAdvance) return true;
  if (p.inside && in.ButtonNew(0)) return true;
  // While the window is hidden the closing keys count as an advance, which brings the window back
  // in Advance; `busy` then stops TakeHide from toggling it again.
  if (CurrentMessageWindow().state != kWindowOpenCurrent &&
      (in.KeyNew(kVkEscape) || in.KeyNew(kVkBack) || in.SlotNew(5))) {
    return true;
  }
  return in.KeyNew(kVkReturn) || in.KeyNew(kVkPadA) || in.SlotNew(4) || in.KeyNew(kVkDown) ||
         in.KeyNew(kVkNumpad2) || in.SlotNew(1) || in.PadNew(0);
}

// A waiting page goes one of three ways: a fully revealed page ends, a page still revealing shows
// the rest of its text, and a hidden window opens again. A click during the reveal therefore needs
// a second click to move on, while a wheel turn does both.
void Advance(const ReaderInput& in, const Pointer& p, bool wheel, bool* busy) {
  BarPoint pointer{p.at.x, p.at.y};
  if (p.inside) MovePointerOffButtons(&pointer);
  // Cleared first, because the wheel branch below may set it again for the next frame.
  g_ScenarioWait.PendingAdvance = 0;
  PageWaitState& page = g_PageWait;
  MessageWindowRecord& window = CurrentMessageWindow();
  if (page.PageWait != 0) {
    if (window.state == kWindowOpenCurrent && AreTextRunsShown()) {
      EndWaitingPage();
      StopVoicesForSkip();
      if (!in.ButtonHeld(0)) ScriptProcessLinks().set_cursor_type(0);
    } else if (window.state == kWindowOpenCurrent) {
      for (CTextRun& run : g_PageTiming.runs) {
        // Runs at 0 are due at once and RevealPage shows them later in this frame. Negative times
        // mark runs that are not pending and must stay negative.
        if (run.time >= 0.0) run.time = 0.0;
      }
      if (wheel) {
        // The next frame's AdvanceInput sees this word without new input and reports no wheel, so
        // Advance then finds the text shown and ends the page.
        g_ScenarioWait.PendingAdvance = 1;
      } else if (page.AutoWaitRemainder > 0.0) {
        const bool no_voice_skip = MessageWindowLinks().msg_auto_no_voice_to_skip() && Flag(kMsgAutoMode);
        // The remainder is in seconds and WaitMs in milliseconds: 1.25 becomes 1250.
        page.WaitMs = no_voice_skip ? 0u : static_cast<uint32_t>(page.AutoWaitRemainder * 1000.0);
        page.AutoWaitRemainder = 0.0;
      }
    } else {
      OpenMessageWindow();
      SetEnterCursorVisible(true);
    }
  }
  // Skip mode survives an advance only when the low-cancel flag is set and a choice is open.
  if (!Flag(kMsgSkipLowCancelFlag) || ChoiceOpen == 0) g_SystemFlags[kMsgSkipMode] = 0;
  *busy = true;
  WheelAccumulator = WheelRestValue();
  // Only an interruptible hold has a nonzero id, so an uninterruptible one runs to its deadline
  // whatever the reader presses.
  if (page.StrictWaitId != 0 && page.StrictWaitEnd != 0.0) {
    page.StrictWaitEnd = 0.0;
    page.StrictWaitId = -1;
  }
}

void TakeAdvance(const ReaderInput& in, const Pointer& p, bool* busy) {
  ScriptProcessInputState& s = ScriptProcessInput();
  const int32_t t = in.StickThreshold();
  bool stick_down = false;
  // One push of the stick gives one advance, and it must fall below the threshold before the next.
  // This runs ahead of the early return below, so a push made while input is disabled or a menu is
  // open is used up and does not fire later.
  if (in.StickY() < t) {
    s.StickDownArmed = 1;
  } else if (s.StickDownArmed) {
    s.StickDownArmed = 0;
    stick_down = true;
  }
  if (Flag(kDisableInput) || *busy || ToplevelMenuOpen() || IsBacklogOpen()) return;
  bool wheel = false;
  if (AdvanceInput(in, p, stick_down, &wheel)) {
    Advance(in, p, wheel, busy);
    return;
  }
  const int32_t half = in.HalfNotch();
  // An upward turn past half a notch is no advance. Putting the sum back to rest keeps it from
  // cancelling out the next downward turn.
  if (ScenarioSettings().main_window_active() && half > 0 && WheelAccumulator > half &&
      g_ScenarioWait.WheelBlockTime <= 0.0) {
    WheelAccumulator = WheelRestValue();
  }
}

void RevealPage(double dt) {
  bool pending = false;
  // Looked up before RevealTextRuns, which may finish the runs. Without pending text the cursor is
  // left alone, so one hidden by ToggleWindows stays hidden.
  for (const CTextRun& run : g_PageTiming.runs) pending |= run.time >= 0.0;
  RevealTextRuns(dt);
  if (pending) SetEnterCursorVisible(AreTextRunsShown());
}

// Opening and closing act on the current window, so kMsgUpper points to each window in turn and is
// put back afterwards. `shown` is read once before the loop, which makes both windows go the same
// way.
void ToggleWindows() {
  const int current = g_SystemFlags[kMsgUpper];
  const bool shown = CurrentMessageWindow().state == kWindowOpenCurrent;
  for (int index = 0; index < 2; ++index) {
    g_SystemFlags[kMsgUpper] = index;
    if (shown) CloseMessageWindow(false);
    else OpenMessageWindow();
  }
  g_SystemFlags[kMsgUpper] = current;
  SetEnterCursorVisible(CurrentMessageWindow().state == kWindowOpenCurrent);
  StopVoicesForSkip();
}

// With skip or auto mode on, the input only stops the mode and the windows stay as they are. With
// both off it closes an open backlog, or else hides or shows the windows of a waiting page.
void TakeHide(const ReaderInput& in, const Pointer& p, bool busy) {
  if (Flag(kDisableInput) || busy || ToplevelMenuOpen()) return;
  if (CurrentMessageWindow().line_counter <= 0 && !IsBacklogOpen()) return;
  const bool hide = (p.inside && in.ButtonNew(1)) || in.KeyNew(kVkSpace) || in.KeyNew(kVkEscape) || in.SlotNew(5) ||
                    in.PadNew(1);
  if (!hide) return;
  PageWaitState& page = g_PageWait;
  if (g_SystemFlags[kMsgSkipMode] == 0 && g_SystemFlags[kMsgAutoMode] == 0) {
    if (IsBacklogOpen()) {
      CloseBacklog();
      ScriptProcessLinks().play_effect("se002");
    } else if (page.PageWait != 0) {
      ToggleWindows();
    }
    g_SystemFlags[kMsgSkipMode] = 0;
    g_SystemFlags[kMsgAutoMode] = 0;
    return;
  }
  g_SystemFlags[kMsgSkipMode] = 0;
  if (g_SystemFlags[kMsgAutoMode] != 0) {
    // EndWaits clears PageWait when it starts the auto interval, so the saved word goes back and
    // the page can wait for the reader again. A nonzero AutoWaitSaved tells that WaitMs came from
    // that interval and may be dropped; any other wait runs on.
    page.PageWait = page.PageWaitSaved;
    if (page.AutoWaitSaved != 0) page.WaitMs = 0;
    g_SystemFlags[kMsgAutoMode] = 0;
  }
}

bool ScriptHeld() {
  const bool old_menu_open = !CMenu::List().empty() && !CMenu::AllClosed();
  // While one of these holds, EndWaits returns before it counts, so WaitMs stands still. A strict
  // wait compares with the clock and can pass its deadline meanwhile.
  return g_SceneCurtain.time != 0.0 || HoldCount != 0 || old_menu_open || ToplevelMenuOpen() || IsBacklogOpen();
}

// Step 20; answers whether the script loop may run this frame.
bool EndWaits(double dt, uint32_t ms) {
  PageWaitState& page = g_PageWait;
  // A frame time below 0 must not lengthen the curtain.
  g_SceneCurtain.time = Skipping() ? 0.0 : std::max(0.0, g_SceneCurtain.time - std::max(dt, 0.0));
  // Clears the mode only; kMsgSkipFlag was set in step 12 and still decides the rest of this
  // frame.
  if (Flag(kDisableInput) || Flag(kDisableSkip)) g_SystemFlags[kMsgSkipMode] = 0;
  if (ScriptHeld()) return false;
  const bool automatic = Flag(kMsgAutoMode);
  if (automatic && page.WaitMs != 0) {
    // Leaving before the countdown makes the auto interval start when the voice has ended, not run
    // alongside it.
    if (AnyVoicePlaying()) return false;
    StopAllVoices();
  }
  if (Skipping()) {
    page.WaitMs = 0;
    page.StrictWaitEnd = 0.0;
    // Skipping counts as cutting the hold short, hence -1, whereas a deadline reached in time
    // leaves 0.
    if (page.StrictWaitId != 0) page.StrictWaitId = -1;
  } else {
    // The strict comparison keeps the unsigned subtraction from wrapping: 100 less 16 leaves 84
    // and holds, while 16 or less has run out and goes on below.
    if (page.WaitMs > ms) {
      page.WaitMs -= ms;
      return false;
    }
    // A timed wait that runs out also releases the page wait and marks a window's lines as done.
    // With kMultiMsg set that is the window that is not current, so with window 0 current it is
    // window 1.
    if (page.WaitMs != 0) {
      page.PageWait = 0;
      const int index = Flag(kMultiMsg) ? 1 - CurrentMessageWindowIndex() : CurrentMessageWindowIndex();
      g_MessageWindows[index].line_counter = -1;
      page.WaitMs = 0;
    }
    if (page.StrictWaitEnd != 0.0) {
      if (page.StrictWaitEnd > GetElapsedTime()) return false;
      page.StrictWaitEnd = 0.0;
      page.StrictWaitId = 0;
    }
  }
  if (page.PageWait != 0) {
    // Auto mode trades the page wait for a timed one. The following frames count it down in the
    // WaitMs branch above, after the voices have ended.
    if (automatic) {
      page.PageWait = 0;
      page.WaitMs = page.AutoWaitSaved = static_cast<uint32_t>(MessageWindowLinks().msg_auto_interval());
      UpdateAutoSkipMode();
      return false;
    }
    // Outside skip and auto mode only the reader's input ends a page wait.
    if (!Skipping()) return false;
    if (IsBacklogOpen()) {
      CloseBacklog();
      return false;
    }
    page.PageWait = 0;
    CurrentMessageWindow().line_counter = -1;
    CloseMessageWindow(true);
    StopVoicesForSkip();
    ScriptProcessLinks().set_cursor_type(0);
  }
  // Reached only when nothing holds the script. The saved words belong to the finished page, and
  // TakeHide would bring its wait back if they stayed.
  page.PageWaitSaved = 0;
  page.AutoWaitSaved = 0;
  // Saved before the script loop runs on, and only when a page was recorded and the record has
  // changed.
  if (g_ReadPageState.last_page >= 0 && g_ReadPageState.read_dirty) SaveReadRecord();
  if (g_VariableViewer) RefreshVariableViewer();
  return true;
}

// The window frames, their buttons and the enter cursor are driven by the player, not by the
// frame's sprite pass.
void AdvanceWindowSprites(double dt) {
  for (MessageWindowRecord& window : g_MessageWindows) {
    if (window.frame_sprite) window.frame_sprite->Advance(dt);
  }
  for (SpriteHandle& button : g_ButtonBar.sprite) {
    if (button) button->Advance(dt);
  }
  if (ISprite* cursor = EnterCursorSprite()) cursor->Advance(dt);
}

void EndFrame(double dt) {
  AdvanceWindowSprites(dt);
  UpdateSceneLayers(dt);
  AdvancePeriodicCapture(dt);
  D3D_SetRenderTarget(nullptr);
  UpdateSavePointState();
  if (g_SaveSnapshot.save_point_reached) TakePendingSnapshot();
  for (auto& [number, channel] : BackVoiceChannels()) {
    if (channel) channel->Update(dt);
  }
  CProcess* top = GetTopProcess();
  // Another mode now lies on top. The lock keeps presses made there from reaching the backlog and
  // the button bar on return, until AllInputsReleased clears it.
  if (top && !top->is_named("Script") && !top->is_named("SystemMenu")) {
    ClearScenarioScreen(!top->is_named("Camp"));
    ScriptProcessInput().InputLock = 1;
  }
  if (g_ScenarioWait.RestartRequested) {
    // Cleared before the call, so one request cannot restart the script twice.
    g_ScenarioWait.RestartRequested = 0;
    RestartGameScript();  // releases every process, this one included
  } else {
    RunDeferredScenarioWork();  // a load also releases every process
  }
}

}  // namespace

// `busy` tells that this frame's input has been used. Each step may set it and later ones test it,
// so the order of the steps decides which one gets a press that several would accept.
bool CScriptProcess::update(double dt) {
  bool busy = false;
  ScenarioWaitState& wait = g_ScenarioWait;
  // 1. Timers.
  if (wait.ClickBlockTime > 0.0) {
    wait.ClickBlockTime -= dt;
    // Set even when the subtraction above uses up the block, so input counts again from the next
    // frame.
    busy = true;
  }
  // This block holds back only the wheel's advance; turns are still added to the sum below.
  if (wait.WheelBlockTime > 0.0) wait.WheelBlockTime -= dt;
  // 2. Wheel.
  {
    const ReaderInput in;
    if (ScriptProcessLinks().wheel_enable() && in.HalfNotch() > 0) {
      if (Flag(kDisableInput) || busy || ToplevelMenuOpen()) {
        // Resetting, not just ignoring, keeps turns made under a menu or a click block from
        // advancing the page afterwards.
        WheelAccumulator = WheelRestValue();
      } else {
        // Summed in 64 bits and clamped so that huge deltas cannot overflow.
        const int64_t sum = static_cast<int64_t>(WheelAccumulator) + in.Wheel();
        WheelAccumulator = static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
      }
    }
  }
  // 3. The effects of the scenario group.
  efEffect::PrepareEffectView();
  efEffect::UpdateEffectGroups(dt, efEffect::kEffectScenarioGroup);
  if (SEffectCamera& camera = GetEffectCamera(); camera.frameRequests[0] != 0) {
    camera.frameRequests[0] = 0;
    camera.frameRequests[1] = 0;
  }
  // 4. Milliseconds of this frame.
  uint32_t ms = 0;
  if (dt > 0.0) {
    const double whole = dt * 1000.0;
    ms = whole >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(whole);
    // A positive frame time counts as at least 1 ms, or waits would never run out at very high
    // frame rates: 0.0004 s truncates to 0 and becomes 1, while 0.0166 s gives 16.
    if (ms == 0) ms = 1;
  }
  // 5. A dialog of the program is active: only the end of the frame runs.
  if (!ScriptProcessLinks().dialog_active()) {
    // 6. The variable check.
    OpenVariableCheck();
    // 7. The enter cursor.
    if (!EnterCursorSprite() && (EnterCursorFlags() & 1u) == 0) {
      // A text_top of 0 is taken as a window without a layout, so the layout is made before the
      // cursor.
      if (CurrentMessageWindow().text_top == 0) LayoutMessageWindow();
      CreateEnterCursor();
    }
    // 8. The mode beneath. 9. Standing-picture touches.
    UpdateProcessBeneathScene(dt);
    UpdateStandTouches(dt);
    const ReaderInput in;
    // 10. Pad to keys while links exist.
    if (LinkCount() > 0) PadToKeys(in, dt);
    // 11. Pad button 3 toggles skip.
    if (!busy && !ToplevelMenuOpen() && in.PadNew(3)) {
      ToggleSkip();
      busy = true;
    }
    // 12. Skip.
    const int32_t skipping = IsSkipHeld() ? 1 : 0;
    // A change of skip in either direction uses up the frame's input, so the press behind it does
    // not also advance or hide the page.
    if (skipping != g_SystemFlags[kMsgSkipFlag]) busy = true;
    g_SystemFlags[kMsgSkipFlag] = skipping;
    if (skipping) {
      if (Flag(kMsgAutoMode)) {
        g_SystemFlags[kMsgAutoMode] = 0;
        busy = true;
      }
      // No fade time left puts the windows straight into their final opened or closed look.
      WindowFadeTime = 0.0f;
    } else {
      WindowFadeTime = std::max(0.0f, WindowFadeTime - static_cast<float>(dt));
    }
    // 13. Mouse.
    const Pointer pointer = ReadPointer();
    // 14. Input lock.
    ScriptProcessInputState& input = ScriptProcessInput();
    // Tested before step 15, so input is taken again in the same frame in which the lock falls.
    if (input.InputLock && AllInputsReleased(in)) input.InputLock = 0;
    // 15. Message window input.
    BarPoint bar{pointer.at.x, pointer.at.y};
    UpdateButtonBarSlide(bar, dt);
    if (!input.InputLock) {
      // `dt` goes in by address, so the backlog can change the frame time for the steps after it;
      // `ms` was worked out earlier and keeps its value.
      UpdateBacklogInput(pointer.at, &dt, &busy);
      UpdateButtonBarInput(&busy, &bar, ReadBarKeys(), dt);
    }
    // 16. Cancel. 17. Advance.
    TakeCancel(in, pointer, &busy);
    // Called even when `busy` is set, because it must keep track of the stick's position in each
    // of these frames.
    TakeAdvance(in, pointer, &busy);
    // 18. Text reveal.
    RevealPage(dt);
    // 19. Hide, close and mode stop.
    TakeHide(in, pointer, busy);
    // 20. Waits and the script loop.
    if (EndWaits(dt, ms) && LuaScript && !RunScript()) DropFailedStepScript();
  }
  // 21. End of the frame.
  EndFrame(dt);
  // EndFrame may have released this process, so no member may be touched after it.
  return true;
}
