#pragma once
// What the battle system reads of the shell and the save engine above it; the start-up installs
// it.
#include <functional>
#include <string>

namespace velkor::battle {

// A rectangle of the window in pixels: left and top inside, right and bottom outside.
struct window_rect_t {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

struct battle_links_t {
  // The settings dialog's "keep skipping enabled during battles".
  std::function<bool()> skip_always;
  // The settings dialog's "BtlExclamation": an enemy met for the first time shows a mark.
  std::function<bool()> exclamation;
  // The settings dialog's "BtlTextVisible": the footer bars under the units always show.
  std::function<bool()> text_visible;
  // The save engine's SaveGame (caption, label, commit, overwrite, mode) and its result.
  std::function<int(const char*, const char*, bool, bool, int)> save_game;
  // Asks the frame for a fresh save snapshot.
  std::function<void()> request_save_snapshot;
  // The label of the scenario's last save point.
  std::function<std::string()> saved_label;
  // The part of the main window the game draws into (its client area); empty without a window.
  std::function<window_rect_t()> visible_rect;
};

void install_battle_links(battle_links_t links);
const battle_links_t& battle_links();

}  // namespace velkor::battle
