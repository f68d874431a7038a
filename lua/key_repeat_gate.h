#pragma once
// Held keys with auto-repeat for the scenario player and the backlog, the arrow-key tests, and
// the count of process updates running inside another process's update.
#include <cstdint>

class KeyRepeatGate {
 public:
  // The code when it fires this frame, else 0; the delays come from the input object.
  uint16_t Update(double dt, uint16_t code);
  uint16_t Update(double dt, uint16_t code, double repeat_delay, double repeat_interval);

  uint8_t first = 1;
  double timer = 0.0;
  uint16_t last = 0;
};

bool IsLeftKeyDown();
bool IsRightKeyDown();

extern int NestedUpdateCount;

// Holds one count of NestedUpdateCount while its flag is set.
class NestedUpdateGuard {
 public:
  NestedUpdateGuard();
  ~NestedUpdateGuard();
  NestedUpdateGuard(const NestedUpdateGuard&) = delete;
  NestedUpdateGuard& operator=(const NestedUpdateGuard&) = delete;
  void release();

  uint8_t flag = 0;
};
