#pragma once
// The script step queue of a game mode that hands control to scenario scripts between its own
// frames. While steps are queued the queue keeps a life token in the core, so the mode lives;
// whenever the mode's process is on top and its frame has focus, the continuation of the step
// taken last runs and the next step's script starts (which puts the scenario player on top).
#include <deque>
#include <functional>
#include <memory>

#include "scene/node/frame_state.h"
#include "vlib/noncopyable.h"
#include "vlib/text/basic_string.h"

class CProcess;

namespace velkor::core {

class core_t;
struct life_t;

class has_adv_t : public velkor::noncopyable {
 public:
  struct step_t {
    velkor::basic_string_t<char> script;  // empty: the default script
    velkor::basic_string_t<char> label;
    std::function<void()> before;
    std::function<void()> after;
  };

  explicit has_adv_t(core_t* core);
  ~has_adv_t();

  // True when a queued step started a script; the core then ends the passes of its step.
  bool step_hook(CProcess* process, inputter::state_t& state, life_t& life);
  void after_draw(CProcess* process, life_t& life);

  // The script state this holder was made under while that state still runs, else null: a
  // reset closes the script host before it releases the processes holding it.
  void* live_lua_state() const;

  void* lua_state;
  velkor::basic_string_t<char> script;
  std::deque<step_t> steps;
  std::function<void()> continuation;
  bool started = false;
  std::shared_ptr<int> token;
  core_t* core;

 private:
  void take_token(life_t& life);
};

// Takes steps from the front until one starts a script (switching SKIP off first when it is
// on); true when one started.
bool run_next_step(has_adv_t& queue);
// The resource path of the running script, test scripts passed over; empty without a host.
velkor::basic_string_t<char> default_step_script();

}  // namespace velkor::core
