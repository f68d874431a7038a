#pragma once
// Moment commands that run a function when reached: on their own, or with a unit's actor.
#include <cstdint>
#include <functional>

#include "interface/command/command.h"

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

class actor_callback_t : public moment_actor_command_t {
 public:
  actor_callback_t(implement_t* owner, std::int32_t unit, std::function<void(actor_t&)> function)
      : moment_actor_command_t(owner, unit), function(std::move(function)) {}

  void act(actor_t& actor) override {
    if (function) function(actor);
  }

  std::function<void(actor_t&)> function;
};

}  // namespace velkor::Interface
