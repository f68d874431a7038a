#pragma once
// What one companion turn works out before it decides, shared by its steps: the leader, what
// stands on the companion's cell, whether a warp is due, and what the earlier steps decided.
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/order.h"
#include "battle/core/system.h"
#include "battle/logic/targets/target_tests.h"
#include "battle/unit/object.h"

namespace velkor::battle::npc {

struct valet_context_t {
  valet_context_t(act::orders_t& orders, std::shared_ptr<act::action_t>& action, unit::npc_unit_t& unit,
                  logic::ai_t& ai, unit::unit_t* player, system_t& world)
      : orders(orders), action(action), unit(unit), ai(ai), player(player), world(world) {}

  act::orders_t& orders;
  std::shared_ptr<act::action_t>& action;
  unit::npc_unit_t& unit;
  logic::ai_t& ai;
  unit::unit_t* player;
  system_t& world;
  std::int32_t mode = 0;
  std::int32_t phase = 0;
  bool first_pass = false;
  bool valet_flag = false;
  bool allow_move = false;

  bool held = false;
  bool can_move_now = false;
  bool free_to_move = false;
  std::int32_t mark = 0;
  bool blind = false;
  logic::scope_t scope;
  // The unit before the companion with at least 1.0 HP, else the player whatever its HP.
  std::shared_ptr<unit::unit_t> leader;
  unit::unit_t* leader_unit = nullptr;
  bool on_leader_cell = false;
  bool open = false;
  bool next_to_leader = false;
  std::vector<std::shared_ptr<unit::unit_t>> stacked;
  bool warp_due = false;
  std::shared_ptr<unit::unit_t> pet;
  std::int32_t steplevel = 2;
  std::int32_t steplevel2 = 0;
  std::int32_t room = -1;
  bool stayed = false;
  bool far = false;
  bool final_skill = false;
};

// A cell one step away (direction -1: the companion's own cell) and its smallest squared
// distance to an enemy's centre.
struct valet_entry_t {
  std::int32_t direction = -1;
  float min_distance_sq = 3.402823466e+38f;
  float x = 0.0f;
  float y = 0.0f;
};

// The companion steps off its cell for a unit that came onto it, or towards where `other` was.
// 0 nothing done, -1 a step.
std::int32_t make_way(valet_context_t& context, unit::unit_t& other, bool on_my_cell);
// Towards the leader: the pursuit step, in a corridor a skill when stuck, then the corridor.
std::int32_t approach_leader(valet_context_t& context, bool allow_skill);
// Steps to the entry farthest from every enemy; false for a stay entry or no entry.
bool pick_farthest_from_enemies(valet_context_t& context, std::vector<valet_entry_t>& entries);

}  // namespace velkor::battle::npc
