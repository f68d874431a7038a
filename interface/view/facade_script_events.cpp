// The facade's battle script events and single-shot effects over a unit.
#include <string>
#include <utility>

#include "interface/command/waits.h"
#include "interface/effect/unit_effects.h"
#include "interface/view/view_facade.h"

namespace velkor::Interface {

interface_t::command_t view_facade_t::raise_event(where_t& where, const std::string& name,
                                                  std::function<void()> before) {
  // Going through c_str cuts name at its first zero character; before is moved on, so the caller
  // need not keep it.
  return where.push(script_event(basic_string_t<char>(name.c_str()), std::move(before), {}));
}

interface_t::command_t view_facade_t::wait_event(where_t& where) { return where.push(wait_adv(view)); }

interface_t::command_t view_facade_t::singly(where_t& where, std::int32_t serial, std::int32_t record) {
  // The arguments change places: this method takes serial before record, while flash_unit takes
  // record first. Both are plain integers, so the compiler would not notice a mix-up.
  return where.push(flash_unit(*view, record, serial));
}

}  // namespace velkor::Interface
