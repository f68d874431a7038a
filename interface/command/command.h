#pragma once
// The command classes every view command derives from: a driver node that knows the view state,
// moment commands that act when reached, sustained commands that take per-frame roles in the
// battle's core while they run, and the actor-bound forms of both.
#include <cstdint>
#include <memory>
#include <vector>

#include "scene/driver/driver.h"

namespace velkor::Interface {

class implement_t;
class actor_t;

class command_t : public driver::node_t {
 public:
  explicit command_t(implement_t* owner) : owner(owner) {}

  implement_t* owner;
};

class moment_command_t : public command_t {
 public:
  using command_t::command_t;

  void on_drive() override;
  virtual void execute() = 0;
};

// Registers its advancer, draw and render roles with the core when started and clears them when
// finished.
class sustained_command_t : public command_t {
 public:
  using command_t::command_t;

  void on_drive() override;
  void on_finish() override;
};

// The unit a command works on.
class has_actor_t {
 public:
  explicit has_actor_t(std::int32_t unit) : unit(unit) {}
  virtual ~has_actor_t() = default;

  std::int32_t unit;
};

// The units a command works on, sorted ascending.
class has_actors_t {
 public:
  explicit has_actors_t(std::vector<std::int32_t> units);
  virtual ~has_actors_t() = default;

  std::vector<std::int32_t> units;
};

// Acts on the unit's actor when reached; a unit without an actor is passed over.
class moment_actor_command_t : public moment_command_t, public has_actor_t {
 public:
  moment_actor_command_t(implement_t* owner, std::int32_t unit) : moment_command_t(owner), has_actor_t(unit) {}

  void execute() override;
  virtual void act(actor_t& actor) = 0;
};

// Runs over frames on the unit's actor: finished at once when the unit has no actor. With
// take_along its advance runs on the figure's own clock, right after the figure advances.
class sustained_actor_command_t : public sustained_command_t, public has_actor_t {
 public:
  sustained_actor_command_t(implement_t* owner, std::int32_t unit, bool take_along)
      : sustained_command_t(owner), has_actor_t(unit), take_along(take_along) {}

  void on_drive() override;
  void on_finish() override;
  virtual void start(actor_t& actor);
  // The actor is null when it is gone.
  virtual void end(actor_t* actor);

  // The cached actor once started, else the unit's actor now.
  std::shared_ptr<actor_t> current_actor();

  std::weak_ptr<actor_t> actor;
  bool take_along;
};

}  // namespace velkor::Interface
