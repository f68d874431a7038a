#pragma once
// Waits: nodes that hold their chain until running game time has passed, watched objects have
// gone, the queued script events have run, or the first queue has emptied.
#include <functional>
#include <memory>
#include <vector>

#include "interface/command/command.h"
#include "scene/node/advancer.h"
#include "scene/node/suicider.h"

namespace velkor::Interface {

class interface_t;

class wait_time_t : public sustained_command_t, public advancer::node_t {
 public:
  wait_time_t(implement_t* owner, double seconds) : sustained_command_t(owner), remaining(seconds) {}

  void advance(const inputter::state_t& state) override;

  double remaining;
};

class wait_watch_t : public sustained_command_t, public advancer::node_t {
 public:
  wait_watch_t(implement_t* owner, std::weak_ptr<const void> watched)
      : sustained_command_t(owner), watched(std::move(watched)) {}

  void advance(const inputter::state_t& state) override;

  std::weak_ptr<const void> watched;
};

// A watch that every join over unit commands of its queue waits for too.
class odd_t : public wait_watch_t {
 public:
  using wait_watch_t::wait_watch_t;
};

class waits_watch_t : public sustained_command_t, public advancer::node_t {
 public:
  waits_watch_t(implement_t* owner, std::vector<std::weak_ptr<const void>> watched)
      : sustained_command_t(owner), watched(std::move(watched)) {}

  void advance(const inputter::state_t& state) override;

  std::vector<std::weak_ptr<const void>> watched;
};

// Holds its chain until no script event is queued or running.
class wait_adv_t : public sustained_command_t, public advancer::node_t {
 public:
  using sustained_command_t::sustained_command_t;

  void advance(const inputter::state_t& state) override;
};

inline constexpr std::int32_t wait_drive_key = static_cast<std::int32_t>(0x80000004u);

// A life token of the view's game mode: a drive step starts the mode's next work (the battle's
// controller, for one), so the mode must not end while a step still waits to run.
std::shared_ptr<int> mode_life_token(implement_t& view);

// Runs its function once, in the first frame after both queues in which the first queue is done.
class wait_drive_t : public suicider::node_t, public advancer::node_t {
 public:
  wait_drive_t(implement_t* view, std::function<void()> function)
      : view(view), function(std::move(function)), life(mode_life_token(*view)) {
    priority = wait_drive_key;
  }

  void advance(const inputter::state_t& state) override;

  implement_t* view;
  std::function<void()> function;
  // Released once the function has run, whoever still holds the node.
  std::shared_ptr<int> life;
};

// Battle code's drive step: runs its function once when its chain reaches it.
class drive_step_t : public moment_command_t {
 public:
  drive_step_t(implement_t* view, std::function<void()> function)
      : moment_command_t(view), function(std::move(function)), life(mode_life_token(*view)) {}

  void execute() override;

  std::function<void()> function;
  // Released once the function has run, whoever still holds the node.
  std::shared_ptr<int> life;
};

std::shared_ptr<driver::node_t> waits_watch(implement_t* owner, std::vector<std::weak_ptr<const void>> watched);
std::shared_ptr<driver::node_t> wait_adv(implement_t* owner);
// Enters a wait_drive_t into the core, which keeps it until it has run.
std::shared_ptr<void> wait_drive(implement_t* view, std::function<void()> function);

}  // namespace velkor::Interface
