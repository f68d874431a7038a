// Hiding, showing and fading units' actors.
#include "interface/actor/actor.h"
#include "interface/command/callback.h"
#include "interface/fade/fade_switch.h"
#include "interface/fade/show_hide.h"
#include "interface/view/view_facade.h"
#include "scene/driver/driver.h"

namespace velkor::Interface {

// The qualifier is needed: inside the class the bare name finds this one-argument member, not the
// function that takes the view. The answer comes at once and ignores hides still queued.
bool view_facade_t::is_hidden(std::int32_t serial) { return Interface::is_hidden(*view, serial); }

interface_t::command_t view_facade_t::hide(where_t& where, std::int32_t serial, bool hidden) {
  // `hidden` is copied into the lambda, which runs after this call has returned.
  return where.push(make_actor_moment(
      view, serial, [hidden](actor_t& actor) { set_plainly_hidden(actor, hidden); }));
}

interface_t::command_t view_facade_t::hide(where_t& where, std::int32_t serial, std::weak_ptr<const void> owner,
                                           fade_spec_t fade, fade_spec_t release, std::int32_t order, double target) {
  // Everything the command needs travels in this request. `owner` stays weak, so a queued hide
  // does not keep its owner alive.
  hide_request_t request;
  request.owner = std::move(owner);
  request.fade = fade;
  request.release = release;
  request.order = order;
  request.target = target;
  return where.push(make_hide(view, serial, std::move(request)));
}

interface_t::command_t view_facade_t::show(where_t& where, std::int32_t serial, std::weak_ptr<const void> owner,
                                           fade_spec_t fade, fade_spec_t release, std::int32_t order) {
  // A show request is filled like a hide request but without a target.
  show_request_t request;
  request.owner = std::move(owner);
  request.fade = fade;
  request.release = release;
  request.order = order;
  return where.push(make_show(view, serial, std::move(request)));
}

interface_t::command_t view_facade_t::fade(where_t& where, std::int32_t serial, bool appear, bool immediate) {
  // Qualified because the bare name would find the member fade() here.
  return actor_moment(where, serial,
                      [appear, immediate](actor_t& actor) { Interface::fade(actor, appear, immediate); });
}

}  // namespace velkor::Interface
