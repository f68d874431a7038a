#pragma once
// What a motion start tells the puppet's face controller: the face the motion asks for, and
// whether the motion holds it against the battle view's face requests.
#include <cstdint>

namespace velkor::puppet {

class motion_face_t {
 public:
  virtual ~motion_face_t() = default;
  virtual std::int32_t motion_face() const = 0;
  virtual bool face_hold() const = 0;
  // Stores both and selects the shown face again.
  virtual void set_motion_face(std::int32_t face, bool hold) = 0;
  // One step of the puppet's update: face animations advance here.
  virtual void step(double /*dt*/) {}
};

}  // namespace velkor::puppet
