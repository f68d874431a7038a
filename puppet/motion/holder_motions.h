#pragma once
// What the motions of a puppet ask of its main holder: motion lengths, the three ways to start a
// motion, and stopping.
#include <cstdint>

#include "vlib/text/basic_string.h"

namespace velkor::puppet {

class holder_motions_t {
 public:
  virtual double motion_length(const velkor::string_t& key) = 0;
  // Loops the motion, from a random point when `random_start` is set.
  virtual bool play(const velkor::string_t& key, bool random_start) = 0;
  // Loops the motion from `start` seconds.
  virtual bool play_at(const velkor::string_t& key, double start) = 0;
  // Plays `passes` passes from `start` seconds, then stops at the end.
  virtual bool play_repeat(const velkor::string_t& key, double start, std::int32_t passes) = 0;
  virtual void stop() = 0;

 protected:
  ~holder_motions_t() = default;
};

}  // namespace velkor::puppet
