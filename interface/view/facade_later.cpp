// Operations whose commands come with later work on the view: each answers a command that
// finishes as soon as its place in the chain is reached.
#include "interface/view/view_facade.h"

namespace velkor::Interface {

interface_t::command_t view_facade_t::sign(where_t& where, std::int32_t, std::int32_t, std::int32_t) {
  return finished_dummy(where);
}
interface_t::command_t view_facade_t::unit_callback(where_t& where, std::int32_t) { return finished_dummy(where); }
interface_t::command_t view_facade_t::info_callback(where_t& where, std::int32_t) { return finished_dummy(where); }

}  // namespace velkor::Interface
