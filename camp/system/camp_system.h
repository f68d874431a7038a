#pragma once
// The camp scene: the scene core of every camp screen (the camp proper, the shops and stores, the
// barn, the camp menu of a battle). It holds the facility that decides what is shown, the
// game-data interface, the side panels the facility made and the player-switch listeners.
#include <list>
#include <memory>
#include <vector>

#include "scene/core/core.h"

namespace velkor::data {
class io_t;
}

namespace velkor::camp {

class facilitator_t;
class on_switch_player_t;
class status_viewer_t;
class money_viewer_t;
class balloon_viewer_t;
class node_t;

// An empty base the camp scene shares with nothing else.
class pre_system_t {};

// What a camp row hands over while the cursor rests on it: a handle to keep and whether the
// balloon shows with it.
struct description_t {
  std::shared_ptr<void> handle;
  bool show_balloon = false;
};

class system_t : public core::core_t, public pre_system_t {
 public:
  using handle_list_t = std::vector<std::shared_ptr<void>>;

  system_t(std::weak_ptr<system_t> self, std::shared_ptr<facilitator_t> facility, std::shared_ptr<data::io_t> io);
  ~system_t() override;

  void on_boost(bool) override {}
  // The camp never runs faster.
  double boost_factor() override { return 1.0; }
  void stop() { running = false; }

  // Tells every live listener, in registration order; dead ones are dropped on the way.
  void notify_switch_player(int value);
  void present_description(handle_list_t& held, description_t description);
  void add_switch_listener(std::weak_ptr<on_switch_player_t> listener);

  data::io_t* io() const { return io_ptr_; }
  facilitator_t* facility() const { return facility_ptr_; }
  const std::shared_ptr<status_viewer_t>& status_viewer() const { return status_viewer_; }
  const std::shared_ptr<money_viewer_t>& money_viewer() const { return money_viewer_; }
  const std::shared_ptr<balloon_viewer_t>& balloon_viewer() const { return balloon_viewer_; }
  const std::list<std::weak_ptr<on_switch_player_t>>& switch_listeners() const { return listeners_; }

  bool effects_used = false;

 private:
  void hook_process_beneath();

  std::shared_ptr<data::io_t> io_;
  data::io_t* io_ptr_;
  std::shared_ptr<facilitator_t> facility_;
  facilitator_t* facility_ptr_;
  std::shared_ptr<status_viewer_t> status_viewer_;
  std::shared_ptr<money_viewer_t> money_viewer_;
  std::shared_ptr<balloon_viewer_t> balloon_viewer_;
  std::list<std::weak_ptr<on_switch_player_t>> listeners_;
};

// The camp system made last; camp menus and viewers that are not handed the system find it here.
extern std::weak_ptr<system_t> current_system;

}  // namespace velkor::camp
