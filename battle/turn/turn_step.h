#pragma once
// One whole battle turn: the player's command, at most one reaction to it, the companions and
// the enemies in a fixed schedule of (phase, group) entries with the start of each side, the
// floor events of a turn's end, the player's sight, the turn counters; returned as the turn's
// presentation orders, closed by one turn-end order.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <utility>

#include "battle/act/action.h"
#include "battle/act/order.h"
#include "battle/turn/position_snapshot.h"
#include "battle/turn/turn_services.h"

namespace velkor::battle {
class system_t;
namespace unit {
class unit_t;
}
}  // namespace velkor::battle
namespace velkor::info {
struct skillinf_t;
}

namespace velkor::battle::turn {

// The player's command: appends its orders, may leave the use's action order and the flick
// answer; true when the player acted. An empty producer is no command.
using producer_t = std::function<bool(act::orders_t&, std::shared_ptr<act::action_t>&, flick_weapon_t&)>;

struct schedule_entry_t {
  std::int32_t phase;
  // 0 companions, 1 companions' extra pass, 2 enemies, 3 enemies' extra pass.
  std::int32_t group;
};

inline constexpr schedule_entry_t kTurnPhaseTable[11] = {{1, 0}, {2, 0}, {3, 0}, {4, 1}, {2, 1}, {3, 1},
                                                         {1, 2}, {2, 2}, {4, 3}, {1, 3}, {2, 3}};
inline constexpr schedule_entry_t kReducedPhaseTable[1] = {{0, 0}};

// Opens with the orders' room reserved and the player's command cleared; its close advances
// the counters and appends the turn end, on the normal path and when an exception leaves.
class turn_scope_t {
 public:
  turn_scope_t(system_t& system, act::orders_t& orders);
  ~turn_scope_t();
  turn_scope_t(const turn_scope_t&) = delete;
  turn_scope_t& operator=(const turn_scope_t&) = delete;
  void close();

  system_t& system;
  act::orders_t& orders;
  bool count_player = true;
  bool count_world = true;
  // A resumed turn counts the world turn alone: the catching-up that asked for it ends.
  bool resume = false;

 private:
  bool closed_ = false;
};

// `reduced_turn`: only the (0, 0) entry runs after the command. `resume`: no command, the player
// is not counted, and units that acted or stayed idle in this turn do not run again.
act::orders_t step_turn(unit::unit_t& player, const producer_t& producer, bool reduced_turn, bool resume);

// The skill a reacting unit may use on the target and the facing it uses it in; null when it
// may not.
std::pair<const info::skillinf_t*, std::int32_t> check_reaction(unit::unit_t& reactor, unit::unit_t& target,
                                                                const info::skillinf_t* skill, bool forced);

// The reinforcement interval: trunc(spawn_interval x (1 + a + b)), at least 1; halved toward
// zero but kept at least 1 for a player with a non-zero passive-27/28 test.
std::uint32_t reinforcement_interval(std::int32_t spawn_interval, double alert_rate, double silence_rate,
                                     bool halved);

// Replays of one schedule entry allowed per turn beyond the number of units on the floor.
inline constexpr std::int32_t kEntryReplayMargin = 16;

}  // namespace velkor::battle::turn
