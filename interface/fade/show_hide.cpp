/*
 * Turns show and hide requests into entries on the actor's fader, either directly or through a
 * queued node that pushes them later. The owner's lifetime is the lifetime of the request, so
 * lifting a hide means releasing its owner.
 */
#include "interface/fade/show_hide.h"

#include "interface/actor/actor.h"
#include "interface/command/callback.h"
#include "interface/fade/fader.h"
#include "interface/view/implement.h"

namespace velkor::Interface {

void push_show(actor_t& actor, const show_request_t& request) {
  // Tested before the fader is looked up, so a dead request does not create one.
  if (request.owner.expired()) return;
  fader_t::of(actor).push(request.owner, request.order, false, request.fade, request.release, 1.0);
}

void push_hide(actor_t& actor, const hide_request_t& request) {
  if (request.owner.expired()) return;
  fader_t::of(actor).push(request.owner, request.order, true, request.fade, request.release, request.target);
}

std::shared_ptr<driver::node_t> make_show(implement_t* view, std::int32_t unit, show_request_t request) {
  return make_actor_moment(
      view, unit, [request = std::move(request)](actor_t& actor) { push_show(actor, request); });
}

std::shared_ptr<driver::node_t> make_hide(implement_t* view, std::int32_t unit, hide_request_t request) {
  return make_actor_moment(
      view, unit, [request = std::move(request)](actor_t& actor) { push_hide(actor, request); });
}

void set_plainly_hidden(actor_t& actor, bool hidden) {
  if (!hidden) {
    // Releasing the owner expires the request, and the fader discards it when it comes to the
    // front.
    if (actor.fader) actor.fader->plain_hide.reset();
    return;
  }
  fader_t& fader = fader_t::of(actor);
  // A plain hide already in force is not pushed a second time.
  if (fader.plain_hide) return;
  // The number is not read; the object just gives the request something to live by.
  fader.plain_hide = std::make_shared<int>(0);
  fader.push(fader.plain_hide, 0, true, true, false, 0.0);
}

bool is_hidden(implement_t& view, std::int32_t unit) {
  const std::shared_ptr<actor_t> actor = view.find_actor(unit);
  // Turns false as soon as the hide is lifted, even while the figure is still fading back in.
  return actor && actor->fader && actor->fader->front_is_hide();
}

}  // namespace velkor::Interface
