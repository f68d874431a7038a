#pragma once
// A figure lifted from one height to another over a time, eased by a power of the elapsed
// fraction; the launch lifts it off the floor to height 60.
#include <cstdint>

#include "interface/motion/height_command.h"

namespace velkor::Interface {

class vertical_move_t : public height_command_t {
 public:
  // The time scale is at least 2^-52 (NaN stays), so scaled time always advances.
  vertical_move_t(implement_t* owner, std::int32_t unit, bool take_along, double duration, double exponent,
                  double time_scale, float from, float to);

  void advance(const inputter::state_t& state) override;

  double elapsed = 0.0;
  double duration;
  double exponent;
  double time_scale;
  float from;
  float to;
};

class launch_t : public vertical_move_t {
 public:
  // 0.1 × √60 ÷ 5: the time a fall from 60 would take, scaled.
  static constexpr double kDuration = 0.15491933384829668;
  static constexpr float kHeight = 60.0f;

  launch_t(implement_t* owner, std::int32_t unit, double time_scale);
};

// The smallest time scale a command runs at.
double clamp_time_scale(double scale);

}  // namespace velkor::Interface
