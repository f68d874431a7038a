/*
 * Holds the three process-wide binding stacks as function-local statics, each built on its first
 * call, so initialisation order between source files does not matter.
 */
#include "device/input/input_binding_stack.h"

namespace velkor::input_info {

binding_stack_t<direction_keys_t>& direction_bindings() {
  static binding_stack_t<direction_keys_t> stack;
  return stack;
}

binding_stack_t<direction_keys_t>& diagonal_bindings() {
  static binding_stack_t<direction_keys_t> stack;
  return stack;
}

binding_stack_t<KeyPadBinding>& skip_bindings() {
  static binding_stack_t<KeyPadBinding> stack;
  return stack;
}

}  // namespace velkor::input_info
