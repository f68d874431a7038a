#pragma once
// Moment commands that run a function when reached: on their own, or with a unit's actor; and
// those that let go of what they hold, kept as members so that the many releases of a turn's
// orders need no function storage of their own.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "interface/command/command.h"
#include "vlib/kept_spares.h"

namespace velkor::Interface {

class callback_t : public moment_command_t {
 public:
  callback_t(implement_t* owner, std::function<void()> function)
      : moment_command_t(owner), function(std::move(function)) {}

  void execute() override {
    if (function) function();
  }

  std::function<void()> function;
};

// The same holding the lambda they were made from as it came, on their own or with a unit's actor:
// every command of a turn is made this way, and a lambda held in place needs no function storage
// of its own.
template <class Run>
class moment_t : public moment_command_t {
 public:
  moment_t(implement_t* owner, Run run) : moment_command_t(owner), run(std::move(run)) {}

  void execute() override { run(); }

  Run run;
};

template <class Act>
class actor_moment_t : public moment_actor_command_t {
 public:
  actor_moment_t(implement_t* owner, std::int32_t unit, Act act)
      : moment_actor_command_t(owner, unit), act_on(std::move(act)) {}

  void act(actor_t& actor) override { act_on(actor); }

  Act act_on;
};

template <class Run>
std::shared_ptr<driver::node_t> make_moment(implement_t* owner, Run run) {
  return driver::make_node<moment_t<Run>>(owner, std::move(run));
}

template <class Act>
std::shared_ptr<driver::node_t> make_actor_moment(implement_t* owner, std::int32_t unit, Act act) {
  return driver::make_node<actor_moment_t<Act>>(owner, unit, std::move(act));
}

class release_t : public moment_command_t {
 public:
  release_t(implement_t* owner, std::shared_ptr<void> held) : moment_command_t(owner), held(std::move(held)) {}

  void execute() override { held.reset(); }

  std::shared_ptr<void> held;
};

class discard_t : public moment_command_t {
 public:
  discard_t(implement_t* owner, std::vector<std::shared_ptr<void>> held)
      : moment_command_t(owner), held(std::move(held)) {}
  // The rules' next list of discards takes the room.
  ~discard_t() override { give_back_spare(std::move(held)); }

  void execute() override { held.clear(); }

  std::vector<std::shared_ptr<void>> held;
};

}  // namespace velkor::Interface
