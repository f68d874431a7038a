/*
 * Holds one hook for the message pump and runs it only on the thread that installed it, not again
 * from inside itself; a skipped hook is reported as idle.
 */
#include "platform/win/pump_hooks.h"

#include <thread>
#include <utility>

namespace platform::win {
namespace {

struct PumpHookState {
  MessagePumpHook hook = nullptr;
  std::thread::id owner;
};

PumpHookState& State() {
  static PumpHookState state;
  return state;
}

// The hook may dispatch messages whose handlers pump the queue again.
thread_local bool running_hook = false;

}  // namespace

// Makes the calling thread the owner, also when it puts back a hook returned by an earlier call.
MessagePumpHook SetMessagePumpHook(MessagePumpHook hook) {
  PumpHookState& state = State();
  state.owner = std::this_thread::get_id();
  return std::exchange(state.hook, hook);
}

bool RunMessagePumpHook() {
  const PumpHookState& state = State();
  if (!state.hook || running_hook || state.owner != std::this_thread::get_id()) return false;
  running_hook = true;
  const bool busy = state.hook();
  running_hook = false;
  return busy;
}

}  // namespace platform::win
