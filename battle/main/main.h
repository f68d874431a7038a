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
  // The turn is settled, nothing is busy and the cooldown has passed.
  bool is_ready();
  bool is_input_ready(const inputter::state_t& state);
  bool is_command_wait_or_ready();
  void update_phase(const inputter::state_t& state);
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
  // Floor objects underfoot; each returns what the step's later commands follow.
  floor_outcome_t spring_floor_object(unit::ltrap_t& object, unit::unit_t& player, log_batch_t& batch,
                                      bool not_by_player);
  floor_outcome_t pick_up_floor_item(unit::litem_t& item, unit::unit_t& player, log_batch_t& batch);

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
  bool face_request[2] = {false, false};
  bool diagonal_held = false;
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
};

// The process clock in seconds, as the node reads it.
double main_clock();

// The debug console the input pass runs first; true when it consumed the pass. Installed by the
// console's library, so the node builds without it.
void install_main_debug_console(std::function<bool(main_t&, inputter::state_t&)> console);

// Installs the top node as the controller the drive step of a run makes, its wait test as the
// system's fast-forward gate and its command wait as the player-change gate.
void install_main_node();

}  // namespace velkor::battle
