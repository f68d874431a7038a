#pragma once
// The scenario player's whole-state operations: the reset to the start-up state, the restart of
// the game script, the fast-forwards that replay the script without waiting (to a loaded
// position or to the next choice), and the save snapshot with its save-point state.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class D3DTexture;

struct FastForwardState {
  int32_t target_pages = 0;  // the page count a load replays to (the pages are g_PageWait's)
  bool save_point_has_no_label = true;
};
extern FastForwardState g_FastForward;

struct SaveSnapshotState {
  std::shared_ptr<D3DTexture> thumbnail;
  bool thumbnail_mosaic = false;
  std::string label;
  std::string next_label;
  bool taken = false;
  bool save_point_reached = false;
  bool may_save_now = false;
  bool busy = false;
  uint32_t suppress = 0xFFFFFFFFu;  // the wait binding's request to keep this frame no save point
  bool suppressed = false;
  std::vector<int> queued_slots;
};
extern SaveSnapshotState g_SaveSnapshot;

// The header of the save body in memory, as the debug status prints it.
struct SavedHeaderText {
  uint32_t size = 0;
  uint32_t version = 0;
  uint32_t product_version = 0;
  std::string product_name;
  std::string caption;
  std::string filename;
  std::string label;
};

// The parts of the scenario that other parts of the player own; each member left empty does
// nothing (or, where said, answers false).
struct scenario_reset_links_t {
  std::function<void()> wait_for_loaders;
  std::function<void()> close_toplevel_menus;
  // Clears the screen and its layers (the keep-screen flag off).
  std::function<void()> clear_scenario_screen;
  // The message windows, their pending click, draw point, column count and the enter cursor.
  std::function<void()> reset_message_windows;
  // The player's wait words and the message-button fade.
  std::function<void()> reset_wait_state;
  std::function<void()> erase_stand_touches;
  std::function<void()> clear_effects;
  // Ends a page wait for a fast-forward step (the window closes at once).
  std::function<void()> end_page_wait;
  // The current window has laid-out lines.
  std::function<bool()> window_has_lines;
  std::function<void()> open_message_window_now;
  // Runs the script loop once; unset: RunScript.
  std::function<void()> run_script;
  // A toplevel menu, a save menu or a load menu is open.
  std::function<bool()> toplevel_menu_open;
  // The shell's flag that ends the next frame without drawing.
  std::function<void()> skip_next_draw;
  // The message font record and height the text slots reset to.
  std::function<int()> base_font_height;
  // The save engine's: writes a slot's picture from the last captured screen; sets the memory
  // variables from the shared save (false when it cannot be read); the header of the body the
  // last save point built.
  std::function<void(int slot)> save_slot_snapshot;
  std::function<bool()> load_memory_vars;
  std::function<SavedHeaderText()> saved_header;
};
void SetScenarioResetLinks(scenario_reset_links_t links);

void ResetScenarioState();
void RestartGameScript();
void FastForwardStep();
bool ReplayAfterLoad();
bool SkipToNextStop();
void TakeSaveSnapshot();
void UpdateSavePointState();
// Asks for a fresh save snapshot even where snapshots are suppressed (the scripts' and the
// battle's own saves).
void RequestSaveSnapshot();
// Takes the requested snapshot, the text gathered since the last one as its label; nothing
// without a request. The frame calls it at a reached save point.
void TakePendingSnapshot();
// Work that releases the script host (a load asked for by a script) cannot run inside the
// script call that asks for it: it waits here until the frame's script loop has returned.
void DeferUntilScriptReturns(std::function<void()> work);
// Runs the deferred work, if any; true when some ran (the script host and every process may be
// gone afterwards).
bool RunDeferredScenarioWork();

// Writes a slot's picture through the save engine.
void SaveSlotSnapshot(int slot);
// The save engine's merge of the memory variables; false without it.
bool LoadMemoryVars();
SavedHeaderText CurrentSavedHeader();

// A fast-forward stops after this many steps without a page or a stop.
inline constexpr int kFastForwardStallLimit = 10000;
