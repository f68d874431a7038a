/*
 * Looks up the key code of a binding in the scenario settings and asks the input side whether that
 * key was just pushed or is held; code 0 means no key and answers false.
 */
#include "script/message/bound_keys.h"

#include <cstdint>

#include "device/input/input_application.h"
#include "device/input/input_bindings.h"
#include "script/scenario_state.h"

namespace {

// 0 for none and for codes outside the key table.
uint32_t BoundKey(int binding) {
  const uint32_t key = ScenarioSettings().bound_key(binding);
  return key < 256 ? key : 0;
}

}  // namespace

bool BoundKeyPushed(int binding) {
  const uint32_t key = BoundKey(binding);
  return key != 0 && velkor::inputter::key_pushed(key);
}

bool BoundKeyHeld(int binding) {
  const uint32_t key = BoundKey(binding);
  const DIApplication* input = DIApplication::Instance();
  return key != 0 && input && (input->snapshot().keys[key] & kInputDown) != 0;
}
