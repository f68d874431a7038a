// Hiding, showing and fading units' actors.
#include "interface/actor/actor.h"
#include "interface/command/callback.h"
#include "interface/fade/fade_switch.h"
#include "interface/fade/show_hide.h"
#include "interface/view/view_facade.h"

namespace velkor::Interface {

bool view_facade_t::is_hidden(std::int32_t serial) { return Interface::is_hidden(*view, serial); }

interface_t::command_t view_facade_t::hide(where_t& where, std::int32_t serial, bool hidden) {
  return where.push(std::make_shared<actor_callback_t>(
      view, serial, [hidden](actor_t& actor) { set_plainly_hidden(actor, hidden); }));
}

// The battle passes the request's order and its target opacity.
interface_t::command_t view_facade_t::hide_under(where_t& where, std::int32_t serial, std::shared_ptr<void> owner,
                                                 std::int32_t order, double target) {
  hide_request_t request;
  request.owner = owner;
  request.order = order;
  request.target = target;
  return where.push(make_hide(view, serial, std::move(request)));
}

interface_t::command_t view_facade_t::show_under(where_t& where, std::int32_t serial, std::shared_ptr<void> owner) {
  show_request_t request;
  request.owner = owner;
  return where.push(make_show(view, serial, std::move(request)));
}

// The battle passes the immediate flag as a number: non-zero applies the change at once.
interface_t::command_t view_facade_t::fade(where_t& where, std::int32_t serial, bool shown, double immediate) {
  const bool at_once = immediate != 0.0;
  return where.push(std::make_shared<actor_callback_t>(
      view, serial, [shown, at_once](actor_t& actor) { Interface::fade(actor, shown, at_once); }));
}

}  // namespace velkor::Interface
