#pragma once
// The life of a battle as scripts drive it: the "Battle" process is made, shown, started, held
// and released here, the battle saves itself, and the played character is switched. Every
// operation answers its neutral result without a battle.
#include <cstdint>
#include <memory>

namespace velkor::battle {

namespace unit {
class unit_t;
}

// Releases any battle first; true when a battle process exists afterwards. `fresh` gives the
// player back one point of MP and starts the step count again.
bool initialize_battle(bool show, bool fresh);
void set_battle_visible(bool visible);
// run: running; else hold: held (still active); else stopped and inactive.
void set_battle_active(bool run, bool hold);
bool battle_visible();
// The battle runs (not stopped, not held).
bool battle_active();
// False without a battle. The first run of the program also starts the battle's stepping.
bool run_battle();
void release_battle();
// Ends the set-up: the set-up presentation, the resource backup and the start snapshot.
void finish_battle_setup();
// True when a battle exists, whose own saves then stop.
bool disable_battle_save();

// `now` false only asks the controller to save at its next safe point.
void save_battle_state(bool now, bool request_snapshot, bool with_label);
// The interrupt save, captioned with the current floor's name.
void save_interrupt_with_floor_label();
// Set by a deferred save request and by the start of a run; cleared by every save made here.
bool& save_pending();

struct player_change_t {
  std::shared_ptr<unit::unit_t> unit;
  bool ok = false;
};
player_change_t set_active_player(std::int32_t id);
player_change_t change_player_unit(std::int32_t mode, bool force, std::int32_t id);
// The id switched to, 0 when nothing changed.
std::int32_t next_active_player();
std::int32_t prev_active_player();

}  // namespace velkor::battle
