/*
 * Turns a held key code into one press followed by timed repeats, and counts nested updates. Code
 * 0 must be passed while nothing is held, or the next press of the same key counts as still held.
 * The guard takes its count off once, at release() or at its end.
 */
#include "lua/key_repeat_gate.h"

#include "device/input/input_application.h"

int NestedUpdateCount = 0;

uint16_t KeyRepeatGate::Update(double dt, uint16_t code) {
  double delay = 0.5;
  double interval = 0.04;
  if (DIApplication* input = DIApplication::Instance()) {
    delay = input->snapshot().repeat_delay;
    interval = input->snapshot().repeat_interval;
  }
  return Update(dt, code, delay, interval);
}

uint16_t KeyRepeatGate::Update(double dt, uint16_t code, double repeat_delay, double repeat_interval) {
  if (code != last) {
    timer = 0.0;
    first = 1;
  } else {
    if (timer > 0.0) {
      timer -= dt;
      if (timer < 0.0) timer = 0.0;
    }
    if (timer != 0.0) {
      first = 0;
      last = code;
      return 0;
    }
  }
  if (code == 0) {
    first = 1;
    last = 0;
    return 0;
  }
  // With 0.5 and 0.04 a held key fires, waits half a second, then repeats at the shorter interval.
  // A zero wait sets first, so the next firing picks repeat_delay again.
  timer = first ? repeat_delay : repeat_interval;
  first = timer == 0.0;
  last = code;
  return code;
}

namespace {

bool KeyDown(int virtual_key) {
  DIApplication* input = DIApplication::Instance();
  return input && (input->snapshot().keys[virtual_key] & 0x80) != 0;
}

}  // namespace

bool IsLeftKeyDown() { return KeyDown(37) || KeyDown(100); }
bool IsRightKeyDown() { return KeyDown(39) || KeyDown(102); }

NestedUpdateGuard::NestedUpdateGuard() {
  ++NestedUpdateCount;
  flag = 1;
}

NestedUpdateGuard::~NestedUpdateGuard() { release(); }

void NestedUpdateGuard::release() {
  if (flag) {
    --NestedUpdateCount;
    flag = 0;
  }
}
