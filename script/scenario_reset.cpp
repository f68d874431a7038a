/*
 * Returns the scenario to a blank state, runs a script at speed up to a saved page or the next
 * stop, and decides when save snapshots may be written. Steps owned by other parts of the player
 * are called through a table of functions that starts with plain defaults. ReplayAfterLoad and
 * SkipToNextStop share one course: mute, StartFastForward, repeated FastForwardStep,
 * RestoreAfterFastForward. UpdateSavePointState works out may_save_now, and TakeSaveSnapshot uses
 * it up to save the queued slots. All of this meets in globals, so the order of assignments
 * matters.
 */
#include "script/scenario_reset.h"

#include <cmath>
#include <utility>

#include "data/sections/game_data_reset.h"
#include "data/sections/game_in_progress.h"
#include "device/graphics/resources/image_cache.h"
#include "device/sound/direct_sound.h"
#include "device/sound/music_player.h"
#include "device/sprite/scene_layers.h"
#include "device/sprite/scenario_layer_text_slot.h"
#include "device/text/message_font.h"
#include "menu2/callback_menu.h"
#include "scene/process/process.h"
#include "scene/process/process_stack.h"
#include "script/choices/choice_replay.h"
#include "script/choices/link_input_hook.h"
#include "script/choices/links.h"
#include "script/choices/scenario_hold_state.h"
#include "script/choices/select_menu.h"
#include "lua/script_host.h"
#include "script/message/message_log.h"
#include "script/message_window/page_wait_state.h"
#include "script/periodic_capture.h"
#include "script/records/read_record.h"
#include "script/scenario_state.h"
#include "script/save_thumbnail.h"
#include "script/script_music.h"
#include "script/script_stack.h"
#include "script/system_flags.h"
#include "script/variable_reset.h"
#include "script/voice/back_voice_channel.h"
#include "script/voice/voice_player.h"
#include "vlib/links_record.h"
#include "vlib/log.h"
#include "vlib/files/resource_names.h"

FastForwardState g_FastForward;
SaveSnapshotState g_SaveSnapshot;

namespace {

constexpr int kScriptResourceKind = 6;
constexpr double kFastForwardFrame = 0.1;
constexpr double kBusyPageLimit = 3.0;

// What the reset does without the player's other parts: nothing, or the plain form of the step.
scenario_reset_links_t ScenarioResetStandIns() {
  scenario_reset_links_t links;
  links.wait_for_loaders = [] {};
  links.close_toplevel_menus = [] {};
  links.clear_scenario_screen = [] { ClearLayers(nullptr); };
  links.reset_message_windows = [] {};
  links.reset_wait_state = [] {};
  links.erase_stand_touches = [] {};
  links.clear_effects = [] {};
  links.end_page_wait = [] {};
  links.window_has_lines = [] { return false; };
  links.open_message_window_now = [] {};
  links.run_script = [] { RunScript(); };
  links.toplevel_menu_open = [] { return false; };
  links.skip_next_draw = [] {};
  links.base_font_height = [] { return ScenarioSettings().font_height(); };
  links.save_slot_snapshot = [](int) {};
  links.load_memory_vars = [] { return false; };
  links.saved_header = [] { return SavedHeaderText{}; };
  return links;
}

void Install(scenario_reset_links_t& target, scenario_reset_links_t given) {
  // Built anew for each call because the install lines move its members out. A new link needs a
  // default above, an install line here and a higher count in the static_assert below.
  scenario_reset_links_t stand_in = ScenarioResetStandIns();
  links_record::Installer install("scenario_reset_links_t");
  install("wait_for_loaders", target.wait_for_loaders, given.wait_for_loaders, std::move(stand_in.wait_for_loaders));
  install("close_toplevel_menus", target.close_toplevel_menus, given.close_toplevel_menus,
          std::move(stand_in.close_toplevel_menus));
  install("clear_scenario_screen", target.clear_scenario_screen, given.clear_scenario_screen,
          std::move(stand_in.clear_scenario_screen));
  install("reset_message_windows", target.reset_message_windows, given.reset_message_windows,
          std::move(stand_in.reset_message_windows));
  install("reset_wait_state", target.reset_wait_state, given.reset_wait_state, std::move(stand_in.reset_wait_state));
  install("erase_stand_touches", target.erase_stand_touches, given.erase_stand_touches,
          std::move(stand_in.erase_stand_touches));
  install("clear_effects", target.clear_effects, given.clear_effects, std::move(stand_in.clear_effects));
  install("end_page_wait", target.end_page_wait, given.end_page_wait, std::move(stand_in.end_page_wait));
  install("window_has_lines", target.window_has_lines, given.window_has_lines, std::move(stand_in.window_has_lines));
  install("open_message_window_now", target.open_message_window_now, given.open_message_window_now,
          std::move(stand_in.open_message_window_now));
  install("run_script", target.run_script, given.run_script, std::move(stand_in.run_script));
  install("toplevel_menu_open", target.toplevel_menu_open, given.toplevel_menu_open,
          std::move(stand_in.toplevel_menu_open));
  install("skip_next_draw", target.skip_next_draw, given.skip_next_draw, std::move(stand_in.skip_next_draw));
  install("base_font_height", target.base_font_height, given.base_font_height, std::move(stand_in.base_font_height));
  install("save_slot_snapshot", target.save_slot_snapshot, given.save_slot_snapshot,
          std::move(stand_in.save_slot_snapshot));
  install("load_memory_vars", target.load_memory_vars, given.load_memory_vars, std::move(stand_in.load_memory_vars));
  install("saved_header", target.saved_header, given.saved_header, std::move(stand_in.saved_header));
}

scenario_reset_links_t& ScenarioResetLinks() {
  // Built on first use from an empty set, so the links are there for callers that run before
  // SetScenarioResetLinks.
  static scenario_reset_links_t links = [] {
    scenario_reset_links_t installed;
    Install(installed, {});
    return installed;
  }();
  return links;
}

template <typename F, typename... A>
void Call(const F& f, A... args) {
  // Calling an empty std::function throws std::bad_function_call; here an empty link is a step
  // that does nothing.
  if (f) f(args...);
}

void RunScriptOnce() {
  if (ScenarioResetLinks().run_script) {
    ScenarioResetLinks().run_script();
  } else {
    RunScript();
  }
}

bool WindowHasLines() { return ScenarioResetLinks().window_has_lines && ScenarioResetLinks().window_has_lines(); }

bool ScriptStackEmpty() { return GetScriptStackFile(0) == nullptr; }

void ResetFlagsAndWords() {
  g_SceneBackgroundColor = 0xFF000000;
  // SystemFlagWord gives a reference to the stored word. These three go to 1 and the next list to
  // 0; a flag in neither list keeps its value through the reset.
  for (int id : {kLoadEnable, kSaveEnable, kRestartEnable}) SystemFlagWord(id) = 1;
  for (int id : {kMsgSkipMode, kDisableSkip, kDisableCtrlSkip, kDisableSystemMenu, kDisableInput, kDisableLog,
                 kDisableRecord, kDisableSavePoint, kDisableSelSkip, kMsgAutoMode, kMsgSkipFlag, kSkipRender,
                 kCancelLoadSkip, kEnableRealtimeScene, kThumbnailMosaic, kSSUploadEnable}) {
    SystemFlagWord(id) = 0;
  }
  Call(ScenarioResetLinks().reset_wait_state);
  ResetLinks();
  ResetLinkWheelRemainder();
  LinkInputBlocked = 0;
  HoldCount = 0;
  WheelAccumulator = WheelRestValue();
  BackVoiceChannels().clear();
}

// Mutes the sound for a fast-forward; answers the ceiling to give back.
int32_t MuteForFastForward() {
  // The caller has to pass this value to RestoreAfterFastForward on every way out, or the sound
  // stays muted.
  const int32_t saved = GetSoundMasterCeiling();
  SetSoundMasterCeiling(-10000);
  return saved;
}

void RestoreAfterFastForward(int32_t saved_ceiling) {
  // The fast-forward modes end first, so the music and sound calls below run as in normal play.
  g_ScenarioModes.restoring = false;
  UntilNextStop = 0;
  g_FastForward.target_pages = 0;
  // StartFastForward sets the number to 0; if it is still 0 here, the script music is stopped.
  if (g_RecordedMusic.number != 0) {
    PlayScriptMusic(g_RecordedMusic.number, g_RecordedMusic.mode, g_RecordedMusic.volume);
  } else {
    StopScriptMusic();
  }
  SetSoundMasterCeiling(saved_ceiling);
  // A copy, because the sounds are stopped and then started again from it: the file and name
  // strings must outlive StopScriptSounds, and the loop must not walk a list that its own calls
  // may change.
  std::vector<ScriptSound> recorded(ScriptSoundList().begin(), ScriptSoundList().end());
  StopScriptSounds();
  for (const ScriptSound& sound : recorded) {
    PlayScriptSound(sound.file.c_str(), sound.name.c_str(), sound.volume, 1);
  }
  for (auto& [number, channel] : BackVoiceChannels()) {
    if (channel && !channel->pool.empty()) channel->active = 1;
  }
}

void StartFastForward() {
  g_ScenarioModes.restoring = true;
  g_RequestedTimeTotal = 0.0;
  g_RecordedMusic = RecordedMusic{};
  g_RecordedMusic.number = 0;
}

bool LayerBusy(const std::vector<AnimePage>& pages) {
  for (const AnimePage& page : pages) {
    // Only a running time above 0 and up to 3.0 counts: a page of 0.5 holds up a save, while one
    // of 5.0 or 0 does not.
    if (page.duration > 0.0 && page.duration <= kBusyPageLimit) return true;
  }
  return false;
}

}  // namespace

// Relies on std::function having one size for every signature. An 18th member breaks the equality
// and stops the build until the count is raised.
static_assert(sizeof(scenario_reset_links_t) == 17 * sizeof(std::function<void()>), "every member is installed above");

void SetScenarioResetLinks(scenario_reset_links_t links) { Install(ScenarioResetLinks(), std::move(links)); }

void ResetScenarioState() {
  scenario_reset_links_t& links = ScenarioResetLinks();
  // 1. Loaders idle, no restart pending, no toplevel menus.
  Call(links.wait_for_loaders);
  Call(links.close_toplevel_menus);
  // 2. The script host and the screen.
  ReleaseScript();
  ClearLinks();
  // A load's wish to keep its scene is for the screen clear of the scene it loaded, never for
  // a reset: the layers would outlive the scenario (and, at the end, the device).
  g_SavePoint.keep_screen = false;
  if (links.clear_scenario_screen) {
    links.clear_scenario_screen();
  } else {
    ClearLayers(nullptr);
  }
  // 3. The save snapshot.
  ReleaseSaveThumbnail();
  // Also forgets the queued slots and labels, so a save asked for in the old scenario is not
  // written in the new one.
  g_SaveSnapshot = SaveSnapshotState{};
  // 4. The message windows and their text.
  ResetMessageLog();
  // Asked once and used for every slot, so all text slots restart with the same height.
  const int font_height = links.base_font_height ? links.base_font_height() : ScenarioSettings().font_height();
  for (ScenarioTextSlot& slot : g_ScenarioTextSlots) slot.Reset(MessageFontRecord, font_height);
  Call(links.reset_message_windows);
  // 5. Every process, from the top. "SystemMenu" belongs to its menus and goes with the last.
  for (;;) {
    // The search starts from the top again after each release, because releasing a process can
    // change the stack and invalidate the iterators. The loop ends only if the two calls below
    // take the process off the stack.
    CProcess* top = nullptr;
    auto& stack = ProcessStack();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
      if (*it != nullptr && !(*it)->is_named("SystemMenu")) {
        top = *it;
        break;
      }
    }
    if (top == nullptr) break;
    top->reserved();
    top->Release();
  }
  // 6. Effects, game data, stand touches and the old-style menus.
  Call(links.clear_effects);
  ResetGameData();
  velkor::data::set_game_in_progress(false);
  Call(links.erase_stand_touches);
  ResetChoiceMenus();
  while (!CMenu::List().empty()) delete CMenu::List().back();
  // 7. Flags and words.
  ResetFlagsAndWords();
  // 8. Sound and the script variables.
  StopMusic();
  StopAllVoices();
  StopScriptSounds();
  ResetScriptVariables(false, false);
  // 9. Records, the image cache and the fast-forward state.
  ResetReadPageState();
  ClearImageCache();
  ChoiceRecord.clear();
  ChoiceReplayIndex = 0;
  g_FastForward = FastForwardState{};
  g_PeriodicCapture = PeriodicCapture{};
  // ReplayAfterLoad takes this counter as its target, so a load must set it after the reset, not
  // before.
  g_PageWait.page_counter = 0;
  g_ScenarioModes.restoring = false;
  UntilNextStop = 0;
  StopReached = 0;
  g_RequestedTimeTotal = 0.0;
  Call(links.skip_next_draw);
}

void RestartGameScript() {
  ResetScenarioState();
  const char* path = GetResourcePathA(kScriptResourceKind, "start");
  // Copied at once, so the name does not depend on the returned pointer staying valid through
  // InitScript.
  std::string name = path ? path : "";
  InitScript();
  WheelAccumulator = WheelRestValue();
  // Without a path for "start", the script that InitScript left in stack slot 0 is run; with none
  // there either, nothing starts.
  if (name.empty()) {
    const char* top = GetScriptStackFile(0);
    if (top == nullptr) return;
    name = top;
  }
  ExecScript(name.c_str(), "restart");
}

void FastForwardStep() {
  Call(ScenarioResetLinks().end_page_wait);
  SystemFlagWord(kMsgAutoMode) = 0;
  SystemFlagWord(kMsgSkipMode) = 0;
  WheelAccumulator = WheelRestValue();
  // Zeroed just before the script runs, so that the total afterwards is the time requested in this
  // step alone.
  g_RequestedTimeTotal = 0.0;
  RunScriptOnce();
  // A total of 0.35 gives 3 steps, and the loop below runs for i = 0 to 3, four updates or 0.4,
  // which covers the request. A total of 0 still gives one update.
  const double steps = std::trunc(g_RequestedTimeTotal / kFastForwardFrame);
  if (steps < 0.0) return;
  // Compared as a double before the cast, so a huge total cannot overflow the int. A long wait
  // costs at most kFastForwardStallLimit + 1 updates.
  const int n = steps > kFastForwardStallLimit ? kFastForwardStallLimit : static_cast<int>(steps);
  for (int i = 0; i <= n; ++i) UpdateSceneLayers(kFastForwardFrame);
}

bool ReplayAfterLoad() {
  if (LuaScript == nullptr) return false;
  // The counter holds the page that was loaded. At 0 there is nothing to replay, which counts as
  // success.
  if (g_PageWait.page_counter == 0) return true;
  const int32_t ceiling = MuteForFastForward();
  // The loaded count becomes the target and the counter restarts at 0: with 12 loaded, the script
  // runs until it has counted 12 pages again.
  g_FastForward.target_pages = static_cast<int32_t>(g_PageWait.page_counter);
  g_PageWait.page_counter = 0;
  StartFastForward();
  int stalled = 0;
  while (static_cast<int32_t>(g_PageWait.page_counter) < g_FastForward.target_pages) {
    const uint32_t before = g_PageWait.page_counter;
    FastForwardStep();
    if (StopReached) break;
    if (WindowHasLines()) {
      // Taken after the step, so it is true for the page on which the loop is about to end.
      const bool last = static_cast<int32_t>(g_PageWait.page_counter) >= g_FastForward.target_pages;
      int32_t& disable_record = SystemFlagWord(kDisableRecord);
      const int32_t saved = disable_record;
      // Pages before the last are committed with recording disabled. disable_record refers to the
      // live flag word, so the old value has to be put back right after the commit.
      if (!last) disable_record = 1;
      CommitMessageEntry();
      disable_record = saved;
      if (last) Call(ScenarioResetLinks().open_message_window_now);
    }
    if (ScriptStackEmpty()) {
      LogPrintf("ReplayAfterLoad: the script ended at page %u of %d", g_PageWait.page_counter, g_FastForward.target_pages);
      break;
    }
    // Counts steps in a row without a new page; one new page sets it back to 0. This ends the loop
    // for a script that runs on without reaching a page.
    stalled = g_PageWait.page_counter != before ? 0 : stalled + 1;
    if (stalled >= kFastForwardStallLimit) {
      LogPrintf("ReplayAfterLoad: no page in %d steps at page %u of %d", kFastForwardStallLimit,
                g_PageWait.page_counter, g_FastForward.target_pages);
      break;
    }
  }
  // Every break above leads here, so the sound ceiling and the modes come back after a stalled
  // replay too. The result true means that a replay ran, not that it reached its target.
  RestoreAfterFastForward(ceiling);
  return true;
}

bool SkipToNextStop() {
  const bool toplevel = ScenarioResetLinks().toplevel_menu_open && ScenarioResetLinks().toplevel_menu_open();
  // All conditions are tested before anything is changed, so a refusal leaves sound, flags and
  // counters untouched.
  if (LuaScript == nullptr || !IsTopProcess("Script") || toplevel || IsSystemFlagSet(kDisableInput) ||
      IsSystemFlagSet(kDisableSelSkip) || IsBacklogOpen() || !CMenu::AllClosed() || ChoiceOpen || g_Links.mode != 0) {
    return false;
  }
  const int32_t ceiling = MuteForFastForward();
  UntilNextStop = 1;
  // A stop left over from earlier would end the loop before its first step.
  StopReached = 0;
  StartFastForward();
  int stalled = 0;
  while (!StopReached) {
    const uint32_t before = g_PageWait.page_counter;
    FastForwardStep();
    if (StopReached) break;
    // Unlike the replay after a load, this leaves kDisableRecord as it stands when a passed page
    // is committed.
    if (WindowHasLines()) CommitMessageEntry();
    if (ScriptStackEmpty()) {
      LogPrintf("SkipToNextStop: the script ended before a choice");
      break;
    }
    stalled = g_PageWait.page_counter != before ? 0 : stalled + 1;
    if (stalled >= kFastForwardStallLimit) {
      LogPrintf("SkipToNextStop: no page and no choice in %d steps", kFastForwardStallLimit);
      break;
    }
  }
  // Lowered so that the stop which ended this skip is not seen by later code;
  // RestoreAfterFastForward does not do it.
  StopReached = 0;
  RestoreAfterFastForward(ceiling);
  return true;
}

void TakeSaveSnapshot() {
  g_SaveSnapshot.save_point_reached = false;
  g_SaveSnapshot.label = g_SaveSnapshot.next_label;
  g_SaveSnapshot.taken = true;
  // The result is ignored on purpose of the flow: a failed capture leaves the thumbnail empty and
  // the snapshot still counts as taken.
  CaptureSaveThumbnail();
  // Slots stay queued when saving is not allowed now, and a later snapshot can write them.
  if (!g_SaveSnapshot.may_save_now) return;
  // Permission lasts for one snapshot; UpdateSavePointState has to grant it again.
  g_SaveSnapshot.may_save_now = false;
  while (!g_SaveSnapshot.queued_slots.empty()) {
    // Taken from the back, so slots queued as 1, 2, 3 are saved as 3, 2, 1. Each leaves the queue
    // before its save, so it is not saved twice if the save queues more.
    const int slot = g_SaveSnapshot.queued_slots.back();
    g_SaveSnapshot.queued_slots.pop_back();
    SaveSlotSnapshot(slot);
  }
}

namespace {

std::function<void()>& DeferredWork() {
  static std::function<void()> work;
  return work;
}

}  // namespace

// There is one place for deferred work: a second call before it runs replaces the first.
void DeferUntilScriptReturns(std::function<void()> work) { DeferredWork() = std::move(work); }

bool RunDeferredScenarioWork() {
  std::function<void()> work = std::move(DeferredWork());
  // A moved-from std::function has no specified content, so the place is emptied by hand. Doing
  // this before the call lets the work defer new work without losing it.
  DeferredWork() = nullptr;
  if (!work) return false;
  work();
  return true;
}

void RequestSaveSnapshot() {
  g_SavePoint.snapshot_requested = true;
  // Lets UpdateSavePointState accept a save point even while kDisableSavePoint is set.
  g_SavePoint.allowed_at_last_mark = true;
}

void TakePendingSnapshot() {
  if (!g_SavePoint.snapshot_requested) return;
  g_SavePoint.snapshot_requested = false;
  // TakeSaveSnapshot copies next_label into the snapshot's label, so it has to be set before that
  // call.
  g_SaveSnapshot.next_label = g_SavePoint.label;
  g_SavePoint.label_restart = true;
  TakeSaveSnapshot();
}

// Called without a test, as are the next two links: they count on Install having filled the
// member, since an empty one would throw.
void SaveSlotSnapshot(int slot) { ScenarioResetLinks().save_slot_snapshot(slot); }

bool LoadMemoryVars() { return ScenarioResetLinks().load_memory_vars(); }

SavedHeaderText CurrentSavedHeader() { return ScenarioResetLinks().saved_header(); }

void UpdateSavePointState() {
  bool busy = false;
  for (const LayerEntry& entry : SceneLayerList()) {
    // Excluded entries are passed over, so their animations do not hold up a save.
    if (entry.excluded) continue;
    if ((entry.sprite && LayerBusy(entry.sprite->pages)) || (entry.layer && LayerBusy(entry.layer->pages))) {
      busy = true;
      break;
    }
  }
  g_SaveSnapshot.busy = busy;
  g_SaveSnapshot.suppressed = g_SaveSnapshot.suppress != 0;
  // A suppression lasts for one update; code that wants it longer has to set it before each one.
  g_SaveSnapshot.suppress = 0;
  if (g_SaveSnapshot.suppressed) {
    // Withdraws the permission but leaves save_point_reached as it was.
    g_SaveSnapshot.may_save_now = false;
    return;
  }
  const bool toplevel = ScenarioResetLinks().toplevel_menu_open && ScenarioResetLinks().toplevel_menu_open();
  g_SaveSnapshot.may_save_now = !busy && !toplevel;
  if (g_SaveSnapshot.may_save_now && (g_SavePoint.allowed_at_last_mark || SystemFlagWord(kDisableSavePoint) == 0)) {
    // Only raised here; it stays set until TakeSaveSnapshot or a reset lowers it, even if a later
    // update finds the scene busy.
    g_SaveSnapshot.save_point_reached = true;
  }
}
