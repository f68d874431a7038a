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

  void execute() override { held.clear(); }

  std::vector<std::shared_ptr<void>> held;
};

}  // namespace velkor::Interface
