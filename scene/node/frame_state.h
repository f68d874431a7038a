#pragma once
// The frame state a game mode builds once per pass and hands to every advancer and inputter
// node.
#include <memory>

#include "device/input/input_info.h"

namespace velkor::inputter {

class container_t;

struct state_t {
  double dt = 0.0;       // the frame time after speed-up and scaling, seconds
  double elapsed = 0.0;  // what nodes advance by in this pass (0 while time stands or held)
  bool active = false;   // the main window is active and input was not suppressed
  bool topmost = false;  // the calling process is the top of the process stack
  bool running = false;  // time runs for this mode
  bool focused = false;  // the mode may react to input
  bool held = false;     // the calling process asked for a held step
  bool boosted = false;  // the skip key sped this frame up
  container_t* inputs = nullptr;
  input_info::input_inf_t::cursor_t* cursor = nullptr;
  bool fresh = false;  // input may be consumed in this pass
  std::weak_ptr<void> receiver;  // the owner of the inputter node being served
};

}  // namespace velkor::inputter
