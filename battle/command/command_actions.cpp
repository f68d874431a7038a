/*
 * Carries out what the player decided at the command wait: moving, waiting, attacking, using a
 * skill, opening the menu or turning. Commands and skills first clear the menu latch, then ask
 * whether the action is allowed, and set swallow_repeat once it has started. The checks and the
 * camp menu maker sit in function-local statics that the install functions replace, so other code
 * can swap them without touching the actions.
 */
#include "battle/command/command_actions.h"

#include <string>
#include <utility>

#include "battle/act/order.h"
#include "battle_records/bt_text.h"
#include "battle/core/floor_info.h"
#include "battle/core/system.h"
#include "battle/io/battle_io.h"
#include "battle/io/modal_openers.h"
#include "battle/logic/passives/usability_checks.h"
#include "battle/main/main.h"
#include "battle/main/message_boxes.h"
#include "battle/unit/player.h"
#include "data/sections/game_variables.h"
#include "scene/links/scene_links.h"
#include "vlib/records/info_lookups.h"

namespace velkor::battle {
namespace {

constexpr std::int32_t kMove = 1;
constexpr std::int32_t kWait = 2;
constexpr std::int32_t kAttackForward = 3;
// The condition that holds the player in place; its refusal has a text of its own.
constexpr std::int32_t kHeldCondition = 0x24000007;
constexpr std::int32_t kRefusedStepText = 137;
constexpr std::int32_t kHeldStepText = 138;
constexpr std::int32_t kBattleMenuKind = 1;
constexpr std::uint32_t kFloorKeyVariable = 7;

// The turn logic's own checks unless a test installs others.
player_checks_t with_defaults(player_checks_t checks) {
  // Fills just the empty members, so a caller can replace one check and keep the other.
  if (!checks.may_move) checks.may_move = [](unit::unit_t& player) { return logic::may_move(player); };
  if (!checks.may_attack)
    checks.may_attack = [](unit::unit_t& player) { return logic::can_standard_attack(player); };
  return checks;
}

player_checks_t& installed_player_checks() {
  static player_checks_t checks = with_defaults({});
  return checks;
}

camp_menu_maker_t& installed_camp_menu_maker() {
  static camp_menu_maker_t maker;
  return maker;
}

bool player_may_move(unit::unit_t& player) {
  const auto& test = installed_player_checks().may_move;
  return test && test(player);
}

bool player_may_attack(unit::unit_t& player) {
  const auto& test = installed_player_checks().may_attack;
  return test && test(player);
}

void play_system_sound(const char* name) {
  // Without an installed effect player the sound is skipped silently.
  const auto& effect = scene_links::shell().play_effect;
  if (effect) effect(name);
}

// The interface for this node: the running node's weak reference when it is this node.
std::shared_ptr<io_t> make_node_io(main_t& node) {
  // The running controller is passed on just when it is this very node; for any other node the
  // interface gets a null controller.
  std::shared_ptr<main_t> running = node.system->controller.lock();
  if (running.get() != &node) running.reset();
  return std::make_shared<io_t>(node.system, running);
}

void refuse_step(main_t& node, unit::unit_t& player) {
  // A player held by the condition reads text 138, any other refused step text 137.
  const std::int32_t id = player.has_condition(kHeldCondition) ? kHeldStepText : kRefusedStepText;
  // The node keeps the box in its list if one was opened; the sound plays either way.
  if (std::shared_ptr<void> box = open_notice_box(get_bt_text(0, id).c_str()))
    node.message_boxes.push_back(std::move(box));
  play_system_sound("se001");
}

}  // namespace

// Installing an empty record brings the rules' own checks back, since with_defaults fills both
// members.
void install_player_checks(player_checks_t checks) { installed_player_checks() = with_defaults(std::move(checks)); }

void install_camp_menu_maker(camp_menu_maker_t maker) { installed_camp_menu_maker() = std::move(maker); }

std::shared_ptr<void> make_camp_menu(const std::shared_ptr<data::io_t>& io, std::int32_t kind,
                                     std::int32_t argument) {
  const camp_menu_maker_t& maker = installed_camp_menu_maker();
  return maker ? maker(io, kind, argument) : nullptr;
}

bool run_command(main_t& node, command_parts_t& parts, inputter::state_t& frame,
                 const command_input_t& command) {
  // Cleared before any test, so a refused command also drops the latch.
  node.menu_latch = false;
  const std::shared_ptr<unit::unit_t> player = node.system->find_player_unit();
  if (!player) return false;
  const bool dash = node.dash_flag(*player);
  switch (command.kind) {
    case kMove:
      // The test comes before the step time and the guide are touched, so a refused step leaves
      // both as they were.
      if (!player_may_move(*player)) {
        refuse_step(node, *player);
        return false;
      }
      node.step_time = main_clock();
      parts.guide.reset();
      node.run_move_step(player, dash, &frame, command.value);
      break;
    case kWait:
      submit_wait(node, player, dash, command.value);
      break;
    case kAttackForward:
      // Unlike a refused step, a refused attack shows no notice and plays no sound.
      if (!player_may_attack(*player)) return false;
      submit_attack(node, player, dash);
      break;
    default:
      return false;
  }
  // Reached by started commands alone, as refusals and other kinds have returned already.
  node.swallow_repeat = true;
  return true;
}

bool use_skill_by_id(main_t& node, inputter::state_t& frame, std::int32_t skill_id) {
  node.menu_latch = false;
  const info::skillinf_t* skill = info::find_skillinf(skill_id);
  // The id is compared again after the lookup, so a record with a different id counts as not found
  // and ends in the refusal sound.
  if (skill != nullptr && skill->id == skill_id) {
    // The serial advances before the interface is made and the skill is tested, so a refused
    // attempt uses up a number too.
    ++act::event_serial();
    const std::shared_ptr<io_t> io = make_node_io(node);
    // The use is tried just after the test passes, and it can still refuse; both refusals fall
    // through to the sound.
    if (io->can_use_skill(skill) && io->use_skill_or_attack(skill, &frame) != io_t::refused) {
      node.swallow_repeat = true;
      frame.fresh = false;
      return true;
    }
  }
  play_system_sound("se003");
  return false;
}

void open_battle_menu(main_t& node, inputter::state_t& frame) {
  node.menu_latch = false;
  const std::shared_ptr<io_t> io = io_t::create();
  const std::shared_ptr<void> menu = make_camp_menu(io, kBattleMenuKind, 0);
  // With no maker or nothing to show, the battle goes on with just the latch cleared.
  if (!menu) return;
  // The game-data interface shows the caption when there is one, with an empty text. Otherwise the
  // view shows it on its second driver, with the floor name looked up from game variable 7.
  if (io) {
    io->show_caption(string_t(), menu, false);
  } else if (node.system->view) {
    Interface::interface_t& view = *node.system->view;
    const string_t floor_name = get_floor_name(data::get_signed(kFloorKeyVariable));
    view.show_caption(view.second_driver(), floor_name, basic_string_t<char>(), menu);
  }
  open_modal_from_command(node, frame, menu);
}

void turn_player(main_t& node, command_parts_t& parts, const facing_input_t& facing) {
  node.step_time = main_clock();
  parts.guide.reset();
  const std::shared_ptr<unit::unit_t> player = node.system->find_player_unit();
  // The player turns just for a new direction from 0 to 7; -1, 8 or the present direction leaves
  // the unit and the overlay alone, though the step time and the guide are reset all the same.
  if (player && player->dir != facing.direction && facing.direction >= 0 && facing.direction < 8) {
    player->dir = facing.direction;
    // The new direction is already stored on the player when the overlay is refreshed and the view
    // is told to turn.
    refresh_turn_overlay(node, parts);
    if (Interface::interface_t* view = node.system->view.get())
      view->turn(view->first_driver(), player->serial, facing.direction, false, true);
    // A turn made with the pointer invalidates the marker's cell through its x alone; turns from
    // keys or pad keep it.
    if (facing.from_pointer) parts.marker.cell.x = kInvalidCoordinate;
  }
  parts.marker.last_turn_x = node.pick->screen_x;
  parts.marker.last_turn_y = node.pick->screen_y;
}

void install_command_actions() {
  // The controller is looked up on each call rather than captured, so the test follows whichever
  // node runs then. Each call also advances the event serial.
  install_throw_test([](system_t& system, std::int32_t bag_index) {
    const std::shared_ptr<main_t> node = system.controller.lock();
    ++act::event_serial();
    const auto io = std::make_shared<io_t>(&system, node);
    return io->can_throw_item(bag_index, true);
  });
}

}  // namespace velkor::battle
