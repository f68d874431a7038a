#pragma once
// A figure falling under gravity onto a floor height, in 120 steps per second of frame time
// whatever the time scale: the scale sets the step size and so how fast the fall gathers speed.
// The subside lands on the floor; the drop sinks through it.
#include <cstdint>
#include <memory>

#include "interface/motion/height_command.h"

namespace velkor::Interface {

class fall_t : public height_command_t {
 public:
  static constexpr double kGravity = 9.80665;

  fall_t(implement_t* owner, std::int32_t unit, float floor, double time_scale);

  void advance(const inputter::state_t& state) override;

  float floor;
  double gravity = kGravity;
  // Units per step.
  double velocity = 0.0;
  double accumulated = 0.0;
  double time_scale;
};

class subside_t : public fall_t {
 public:
  subside_t(implement_t* owner, std::int32_t unit, double time_scale);
};

class drop_t : public fall_t {
 public:
  static constexpr float kFloor = -52.5f;

  drop_t(implement_t* owner, std::int32_t unit, double time_scale);

  // Once the figure reaches the floor, a lift request of 0 lets it sink below it.
  void on_height(actor_t& actor, float height) override;
  void end(actor_t* actor) override;

  std::shared_ptr<float> height_request;
};

}  // namespace velkor::Interface
