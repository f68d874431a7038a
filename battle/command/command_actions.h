#pragma once
// The player's decisions at the command wait as the battle's actions: a step, standing still,
// the attack forward, a skill by its shortcut, the battle menu and a turn in place.
#include <cstdint>
#include <functional>
#include <memory>

#include "battle/command/hover_marker.h"
#include "scene/node/frame_state.h"

namespace velkor::data {
class io_t;
}

namespace velkor::battle {

class main_t;
namespace unit {
class unit_t;
}

// A command read from the keys, the pad or the pointer: kind 1 move, 2 wait, 3 attack forward,
// any other kind nothing; value a direction 0 to 7, or -1.
struct command_input_t {
  std::int32_t kind = 0;
  std::int32_t value = -1;
};

// A facing read from the keys, the pad or the pointer: direction 0 to 7.
struct facing_input_t {
  std::int32_t direction = -1;
  bool from_pointer = false;
};

// True when a command started; false without a player, for a refused step (a notice says why)
// or attack, and for other kinds.
bool run_command(main_t& node, command_parts_t& parts, inputter::state_t& frame,
                 const command_input_t& command);
// A skill of the skill table used through a shortcut; a refusal plays "se003".
bool use_skill_by_id(main_t& node, inputter::state_t& frame, std::int32_t skill_id);
// The camp's battle menu (kind 1) over the battle.
void open_battle_menu(main_t& node, inputter::state_t& frame);
// Turns the player in place; always records where the pointer was.
void turn_player(main_t& node, command_parts_t& parts, const facing_input_t& facing);

// Whether the player may step and attack now: the rules' checks, or a test's in their place (a
// member left empty keeps the rules' check).
struct player_checks_t {
  std::function<bool(unit::unit_t& player)> may_move;
  std::function<bool(unit::unit_t& player)> may_attack;
};
void install_player_checks(player_checks_t checks);

// The camp menus by kind (1 the battle menu with argument 0, 10 a shortcut slot's menu) on a
// game-data interface; the camp installs the maker. Null when there is nothing to show or no
// maker.
using camp_menu_maker_t = std::function<std::shared_ptr<void>(const std::shared_ptr<data::io_t>& io,
                                                               std::int32_t kind, std::int32_t argument)>;
void install_camp_menu_maker(camp_menu_maker_t maker);
std::shared_ptr<void> make_camp_menu(const std::shared_ptr<data::io_t>& io, std::int32_t kind,
                                     std::int32_t argument);

// Makes system_t::can_throw answer through the battle's game-data interface.
void install_command_actions();

}  // namespace velkor::battle
