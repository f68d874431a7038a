#include "camp/system/process_advancer.h"

#include <algorithm>

#include "scene/process/process.h"
#include "scene/process/process_stack.h"

namespace velkor::camp {

int scenario_nested_updates = 0;

namespace {

bool on_stack(const CProcess* process) {
  const ProcessStackType& stack = ProcessStack();
  return std::find(stack.begin(), stack.end(), process) != stack.end();
}

}  // namespace

void process_advancer_t::advance(const inputter::state_t& state) {
  if (hooked == nullptr || !on_stack(hooked)) {
    suicide();
    return;
  }
  CProcess* camp = take_over ? FindProcessByName("Camp") : nullptr;
  if (camp == nullptr) {
    hooked->update(state.elapsed);
    return;
  }
  // The scenario updates as if it were on top and the camp inactive; the stack order is put back.
  ++camp->refCount;
  ++scenario_nested_updates;
  const uint8_t camp_active = camp->active;
  CProcess* top = GetTopProcess();
  BringProcessToTop(hooked);
  camp->active = 0;
  hooked->update(state.elapsed);
  camp->active = camp_active;
  if (top != nullptr) BringProcessToTop(top);
  --scenario_nested_updates;
  camp->Release();
}

}  // namespace velkor::camp
