#pragma once
// The battle's top node: one lives while a battle runs, owned by the battle system's keep-alive
// list and served once per frame by its input container. Its input pass is the battle's control
// loop; it removes itself when the battle is over.
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "battle/main/dash.h"
#include "scene/driver/driver.h"
#include "scene/node/inputter.h"
#include "scene/node/suicider.h"

namespace velkor::Interface {
class interface_t;
}

namespace velkor::battle {

class system_t;
class log_batch_t;
namespace unit {
class lower_t;
class ltrap_t;
class litem_t;
class unit_t;
}
namespace logic {
class use_context_t;
}

// The cursor pick record: where the cursor points on the floor, seen from the player.
struct pick_t {
  static constexpr std::int32_t kNoCell = static_cast<std::int32_t>(0x80000000u);
  float screen_x = std::numeric_limits<float>::quiet_NaN();
  float screen_y = std::numeric_limits<float>::quiet_NaN();
  float hit[3] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN(),
                  std::numeric_limits<float>::quiet_NaN()};
  float grid_x = std::numeric_limits<float>::quiet_NaN();
  float grid_z = std::numeric_limits<float>::quiet_NaN();
  std::int32_t cell_x = kNoCell;
  std::int32_t cell_z = kNoCell;
  float player_x = std::numeric_limits<float>::quiet_NaN();
  float player_z = std::numeric_limits<float>::quiet_NaN();
  float offset_x = 0.0f;
  float offset_z = 0.0f;
  std::int32_t offset_cell_x = 0;
  std::int32_t offset_cell_z = 0;
  float angle = std::numeric_limits<float>::quiet_NaN();
  std::int32_t dir = -1;
  float previous_x = std::numeric_limits<float>::quiet_NaN();
  float previous_y = std::numeric_limits<float>::quiet_NaN();
  bool captured = false;
  bool usable = false;
};

// The cell rectangle a unit entered during the current turn, and whether the player walked it.
struct entered_cell_t {
  std::int32_t x0 = 0;
  std::int32_t z0 = 0;
  std::int32_t x1 = 0;
  std::int32_t z1 = 0;
  bool by_player = false;
};

// Not copyable through its self-removal base.
class main_t : public suicider::node_t,
               public suicider::has_on_suicide,
               public inputter::node_t {
 public:
  // Floor objects still to be handled after a step, and whether the player walked onto each.
  struct lowers_t {
    struct entry_t {
      std::weak_ptr<unit::lower_t> object;
      bool by_player = false;
    };
    std::vector<entry_t> entries;
  };
  // What handling one floor object left: a restart of the collection, the bag index of an item
  // taken, the object the following log lines belong to, the last presentation node pushed.
  struct floor_outcome_t {
    bool restart = false;
    std::int32_t bag_index = -1;
    std::weak_ptr<void> watch;
    std::shared_ptr<driver::node_t> chain;
  };
  struct buffered_t {
    double time = std::numeric_limits<double>::lowest();
    std::int32_t value = 0;
    bool pressed = false;
    bool second = false;
  };

  // `stamp` is the system's settled-turn record: two words compared with its turn counters.
  main_t(std::weak_ptr<main_t> self, system_t* system, std::uint32_t* stamp);
  ~main_t() override;

  void on_suicide(bool) override {}
  void input(const inputter::state_t& state) override;

  // The screen is not settled: presentation runs, a box of the node is open, a scenario request
  // is pending or another process stands above the battle.
  bool is_busy();
  // The part of the busy test that discards buffered presses: a box of the node is open, a
  // scenario request is pending or another process stands above the battle.
  bool scenario_holds();
  // Every buffered press goes; the times stay.
  void clear_buffered_presses();
  // The turn is settled, nothing is busy and the cooldown has passed.
  bool is_ready();
  bool is_input_ready(const inputter::state_t& state);
  bool is_command_wait_or_ready();
  void update_phase(const inputter::state_t& state);
  // The end-of-turn script events: captures, then youkon, then kotodama while the node stays ready.
  void run_script_events(const inputter::state_t& state);
  // Once the orders that showed newly noticed enemies have played, the exclamation pops over the
  // player standing in a corridor and holds the next command back a moment (alert_mark.cpp).
  void run_alert_mark();
  // The watch for the battle's end: defeat, the reserved victory check (win_flow.cpp).
  void run_win_flow(const inputter::state_t& state);
  // The turn stamp equals the system's {turn_count, resolved_count}.
  bool turn_settled() const;

  // Turns (turn_phases.cpp). The producers leave the command wait and restart the phases.
  void submit_command(const std::shared_ptr<unit::unit_t>& player, bool dash, const logic::use_context_t* use);
  void run_turn_without_command(const std::shared_ptr<unit::unit_t>& player, bool dash, bool catching_up);
  // The after-step phases of the input pass: they run while floor objects are pending, and while
  // the turn is not settled as long as nothing is busy.
  void run_after_step_phases();
  void advance_turn_phase();
  void start_player_turn();
  // The radar shows the map when the floor's map-revealed flag is set.
  void refresh_radar();
  // Queued work (queued_work.cpp): chained uses, handed-over skills, the dash, a companion
  // coming back, then the after-step phases. True when an action started: the rest of the
  // queued work waits for a later pass.
  bool run_queued_work(const inputter::state_t& state);
  void run_use(const std::shared_ptr<unit::unit_t>& player, logic::use_context_t& use);
  void run_queued_uses(const std::shared_ptr<unit::unit_t>& player);
  // The move command's producer: one step in `direction` (-1: the player's facing, as the dash
  // steps). With the pass's state the command wait is left through the win flow and nothing later
  // in the pass reads input.
  void run_move_step(const std::shared_ptr<unit::unit_t>& player, bool dash, inputter::state_t* state = nullptr,
                     std::int32_t direction = -1);
  // The node's entries on the skip and direction binding stacks (binding_entries.cpp).
  void register_bindings();
  void unregister_bindings();
  // What runs while the node waits for a command: the held handle goes, the per-turn check, the
  // condition icons 0.25 s after a turn change.
  void run_upkeep(const inputter::state_t& state);
  bool dash_flag(unit::unit_t& player) const;
  // The producers' common end: the phases start again, the command wait ends, a short boost.
  void leave_command_wait();
  // Floor objects underfoot; each returns what the step's later commands follow.
  floor_outcome_t spring_floor_object(unit::ltrap_t& object, unit::unit_t& player, log_batch_t& batch,
                                      bool not_by_player);
  floor_outcome_t pick_up_floor_item(unit::litem_t& item, unit::unit_t& player, log_batch_t& batch);
  // The object's own skill applied at once; its result (0 without a skill).
  std::int32_t run_floor_object_skill(unit::ltrap_t& object, unit::unit_t& player, log_batch_t& batch);
  // What the answers to an exit's question need: the value the exit stores as the result, whether
  // the exit is a named fall, and the player's serial.
  struct exit_t {
    std::int32_t value = 0;
    bool named = false;
    std::int32_t player_serial = 0;
  };
  // The question whether to leave through the exit; the box, or null when none could be opened
  // (the exit is then taken at once).
  std::shared_ptr<void> ask_exit(const std::shared_ptr<driver::node_t>& chain, unit::ltrap_t& object,
                                 unit::unit_t& player, log_batch_t& batch);
  // The player's waiting motion, looping until the box is gone (0.5 s when it is gone already).
  void play_waiting_motion(const std::shared_ptr<driver::node_t>& chain, std::int32_t player_serial,
                           const std::weak_ptr<void>& box);
  // Leaves the floor: the result 4 with the exit's value unless one is decided, and the node ends.
  void take_exit(const std::shared_ptr<driver::node_t>& chain, const exit_t& exit);
  // Where commands that follow `chain` go: after it, or into the view's second queue.
  driver::has_push_t& after(const std::shared_ptr<driver::node_t>& chain);

  // The three debug overlay lines.
  std::string cursor_text() const;
  std::string position_text() const;
  std::string cell_text() const;

  system_t* system;
  Interface::interface_t* view;
  std::vector<std::shared_ptr<void>> debug_texts;
  std::vector<std::weak_ptr<void>> message_boxes;
  std::int32_t wheel_mark = 0;
  double step_time = 0.0;
  std::uint32_t* turn_stamp;
  bool ready = false;
  bool command_wait = false;
  bool undecided = true;
  bool defeat_armed = true;
  std::int32_t last_command = 0;
  std::int32_t after_step_phase = 0;
  std::shared_ptr<lowers_t> lowers;
  bool menu_latch = false;
  std::unique_ptr<pick_t> pick;
  bool turn_lock_held = false;
  // The skip binding is held this pass (sampled with the bindings).
  bool skip_held = false;
  // While non-zero the turn step runs no phase and counts no turn.
  std::uint32_t pending_request = 0;
  bool face_request[2] = {false, false};
  bool diagonal_held = false;
  // The guide the diagonal lock shows: the floor's grid and the oblique rays of the player.
  std::shared_ptr<void> diagonal_overlay;
  // What the command input keeps beside the node: the hover marker, the overlays, the attack
  // preview and the kept guide (made by the command input on first use).
  std::shared_ptr<void> command_input;
  std::vector<entered_cell_t> cells_entered;
  bool input_buffered = false;
  bool swallow_repeat = false;
  buffered_t buffered_click{std::numeric_limits<double>::lowest(), -1, false, false};
  buffered_t buffered_key_a;
  buffered_t buffered_key_b;
  buffered_t buffered_shortcut;
  buffered_t buffered_command;
  double cooldown_until = 0.0;
  std::uint32_t dir_binding_entry = 0;
  std::uint32_t pad_binding_entry = 0;
  std::uint32_t skip_binding_entry = 0;
  std::unique_ptr<dash_t> dash;
  // The player turn the condition icons were last refreshed for, and the command-wait time since.
  std::uint32_t condition_turns = 0;
  double condition_timer = 0.0;
};

// The process clock in seconds, as the node reads it.
double main_clock();

// The battle-system queries that go through the top node (false without one): its turn is
// settled and nothing is busy; it runs a dash. And whether the floor has a player unit.
bool is_main_ready(system_t& system);
bool is_dash_running(system_t& system);
bool has_player(system_t& system);

// The debug console the input pass runs first; true when it consumed the pass. Installed by the
// console's library, so the node builds without it.
void install_main_debug_console(std::function<bool(main_t&, inputter::state_t&)> console);

// Installs the top node as the controller the drive step of a run makes, its wait test as the
// system's fast-forward gate and its command wait as the player-change gate.
void install_main_node();

}  // namespace velkor::battle
