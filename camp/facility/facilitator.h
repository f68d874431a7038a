#pragma once
// A facility says what a camp screen is: the side panels it shows, how the camp hooks into the
// process beneath, the first menu it opens and the commands that menu offers. The camp scene is
// made with exactly one facility and asks it at construction.
#include <cstdint>
#include <functional>
#include <memory>

#include "vlib/text/basic_string.h"

namespace velkor::data {
class io_t;
}

namespace velkor::camp {

class system_t;
class status_viewer_t;
class money_viewer_t;
class balloon_viewer_t;
struct floor_lists_t;

class facilitator_t {
 public:
  facilitator_t(bool no_battle_hook, bool hooks_scenario)
      : no_battle_hook(no_battle_hook), hooks_scenario(hooks_scenario) {}
  virtual ~facilitator_t() = default;
  facilitator_t(const facilitator_t&) = delete;
  facilitator_t& operator=(const facilitator_t&) = delete;

  virtual std::shared_ptr<status_viewer_t> make_status_viewer(system_t& system);
  virtual std::shared_ptr<money_viewer_t> make_money_viewer(system_t& system);
  // A balloon viewer for the system unless a facility says otherwise.
  virtual std::shared_ptr<balloon_viewer_t> make_balloon_viewer(system_t& system);
  // Builds the first camp menu.
  virtual void open(system_t& system) = 0;
  virtual bool shows_balloon() { return true; }

  // When clear, the camp keeps the "Battle" process running beneath it.
  bool no_battle_hook;
  // When set, the camp keeps the "Script" process running beneath it, seen as the top.
  bool hooks_scenario;
};

// Adds one command row: (command id, enabled, colour ARGB).
using command_adder_t = std::function<void(int32_t id, bool enabled, uint32_t colour)>;

// A facility whose first menu is the camp command menu.
class command_facilitator_t : public facilitator_t {
 public:
  using facilitator_t::facilitator_t;

  void open(system_t& system) override;
  virtual void list_commands(data::io_t& io, bool several_players, const command_adder_t& add) = 0;
  // The floor lists the lower menu shows; null when there is none.
  virtual floor_lists_t* lower_source() { return nullptr; }
  virtual void clear_lower_source() {}
};

// A background picture name the camp's 3D holder draws behind the camp (empty for none).
class has_bg_name_t {
 public:
  virtual ~has_bg_name_t() = default;

  basic_string_t<char> bg_name;
};

constexpr uint32_t kWhite = 0xffffffffu;
constexpr uint32_t kYellow = 0xffffff00u;

}  // namespace velkor::camp
