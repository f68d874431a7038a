// The top node's entries on the process-wide binding stacks: the key configuration's skip
// binding and its two direction key sets are in force while the battle's process is on top.
#include "battle/main/command_hooks.h"
#include "battle/main/main.h"
#include "data/keys/key_config.h"
#include "device/input/input_binding_stack.h"

namespace velkor::battle {

namespace {

template <class Record>
void remove_entry(input_info::binding_stack_t<Record>& stack, std::uint32_t& entry) {
  if (entry == 0) return;
  stack.remove(static_cast<std::int32_t>(entry));
  entry = 0;
}

command_hooks_t& installed_hooks() {
  static command_hooks_t hooks;
  return hooks;
}

}  // namespace

void install_command_hooks(command_hooks_t hooks) { installed_hooks() = std::move(hooks); }
const command_hooks_t& command_hooks() { return installed_hooks(); }

void main_t::unregister_bindings() {
  remove_entry(input_info::direction_bindings(), dir_binding_entry);
  remove_entry(input_info::diagonal_bindings(), pad_binding_entry);
  remove_entry(input_info::skip_bindings(), skip_binding_entry);
}

void main_t::register_bindings() {
  if (dir_binding_entry != 0 && pad_binding_entry != 0 && skip_binding_entry != 0) return;
  data::KEYCFG& keys = data::KEYCFG::instance();
  keys.rebuild_overlaps();
  // The configuration's first record starts with the skip binding's key and pad bytes.
  const KeyPadBinding* skip = keys.primary(1);
  if (skip_binding_entry == 0)
    skip_binding_entry = static_cast<std::uint32_t>(input_info::skip_bindings().push(skip));
  if (dir_binding_entry == 0)
    dir_binding_entry = static_cast<std::uint32_t>(input_info::direction_bindings().push(&keys.direction_sets()[0]));
  if (pad_binding_entry == 0)
    pad_binding_entry = static_cast<std::uint32_t>(input_info::diagonal_bindings().push(&keys.direction_sets()[1]));
}

}  // namespace velkor::battle
