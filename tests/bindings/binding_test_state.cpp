/*
 * Hands the script host both registration functions, plain and named, through its links, which are
 * set before InitScript starts the host.
 */
#include "tests/bindings/binding_test_state.h"

#include "bindings/named_bindings.h"
#include "bindings/register_script_bindings.h"
#include "lua/script_host.h"

namespace binding_test {

void StartHostWithBindings() {
  script_host_links_t links;
  links.register_bindings = [](lua_State* state) { RegisterScriptBindings(state); };
  links.register_named_bindings = RegisterNamedBindings;
  SetScriptHostLinks(links);
  InitScript();
}

}  // namespace binding_test
