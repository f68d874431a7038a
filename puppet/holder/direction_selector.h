#pragma once
// Which drawn direction of a sprite or figure motion to show for a facing and a view angle, from
// the direction variants the motion exists in, and whether to mirror it.
#include <cstdint>

namespace velkor::puppet {

// pi as a float.
inline constexpr float kHalfTurn = 3.1415927f;

// The view angle every holder starts with: one degree.
inline constexpr float kDefaultViewAngle = 0.017453292f;

// x brought into [0, 2 pi) with 2 pi as a float; not-a-number stays not-a-number.
float wrap_angle(float x);

struct direction_selector_t {
  // The five variant names that exist, by direction digit.
  void set_variants(const bool exists[5]);
  // The mirror state for the angles; stores them as the last ones. A not-a-number angle leaves
  // the chosen direction and the mirror state as they were.
  bool select(float facing, float view);
  // Whether the angles differ from those of the last selection (not-a-number always differs).
  bool inputs_changed(float facing, float view) const;

  std::int32_t mode = 0;
  float reference = 0.0f;
  std::int32_t direction = -1;
  bool mirror = false;
  float last_reference = -3.4028235e38f;
  float last_view = 3.4028235e38f;
  float last_facing = 3.4028235e38f;

 private:
  bool select_eight_way(float w);
  void select_four_way(float w);
  void select_by_side(float w);
};

}  // namespace velkor::puppet
