#pragma once
// How a billboard character picks its animation from the angle between its facing and the
// camera: the relative angle snaps with a degree of hysteresis around the direction boundaries,
// then the object's direction mode turns it into a direction number and a mirror flag.
namespace brannit {

// The relative angle (radians, 0..2pi) snapped against the previous one.
float SnapRelativeAngle(float rel, float last_angle);

struct sprite_direction_t {
  int number;
  bool mirror;
};

// `degrees` is the snapped angle wrapped into [0, 360).
sprite_direction_t DirectionForMode(int directions, double degrees);

}  // namespace brannit
