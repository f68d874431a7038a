/*
 * Builds the view state and finds units by id. create makes the object and enters it into the
 * core's advancers, the same ones its two queues are built on, and advance then runs the camera
 * regard step. The constructor also wires the cockpit's answers into the links. Lookups go through
 * a two-slot cache to the actor registry, and find_informer falls back to the residua.
 */
#include "interface/view/implement.h"

#include "interface/hud/cockpit.h"
#include "scene/core/core.h"
#include "scene/driver/driver.h"

namespace velkor::Interface {

std::shared_ptr<implement_t> implement_t::create(const links_t& links, interface_t* facade) {
  auto view = std::make_shared<implement_t>(links, facade);
  links.core->advancers->insert(std::static_pointer_cast<advancer::node_t>(view));
  return view;
}

// The cockpit is handed this while the view is still being built: members declared after it, such
// as first and residua, are not set yet, so its constructor must not read them.
implement_t::implement_t(const links_t& links, interface_t* facade)
    : core(links.core),
      scene(links.scene),
      script_events(links.script_events),
      display(links.display),
      first_queue(std::make_shared<driver::container_t>(*links.core->advancers, first_queue_key)),
      second_queue(std::make_shared<driver::container_t>(*links.core->advancers, second_queue_key)),
      cockpit(std::make_shared<cockpit_t>(this)),
      cockpit_links(std::make_shared<cockpit_links_t>()),
      residua_owned(std::make_shared<residua_t>()),
      facade(facade),
      first(first_queue.get()),
      second(second_queue.get()),
      cockpit_ptr(cockpit.get()),
      cockpit_links_ptr(cockpit_links.get()),
      residua(residua_owned.get()) {
  // Set here so that the key is in place before create inserts the node.
  priority = view_advance_key;
  cockpit_t* hud = cockpit_ptr;
  cockpit_links->spotlight_state = [hud] { return hud->dark_state(); };
  cockpit_links->show_radar = [hud](std::int32_t mode) { hud->show_radar(mode); };
  cockpit_links->radar_mode = [hud] { return hud->radar_mode(); };
}

implement_t::~implement_t() = default;

void implement_t::advance(const inputter::state_t&) { update_regard(); }

// The latest find sits in slot 0. Asking for 7, then 9, leaves 9 and 7 in the slots; asking for 7
// again finds it in slot 1 and swaps it forward. The slots are weak, so an actor that is gone
// fails lock and the search goes on to the map.
std::shared_ptr<actor_t> implement_t::find_actor(std::int32_t id) {
  // An empty cache slot has id 0, so 0 must not reach the comparisons below.
  if (id == 0) return nullptr;
  if (cache[0].id == id) {
    if (std::shared_ptr<actor_t> actor = cache[0].actor.lock()) return actor;
  }
  if (cache[1].id == id) {
    if (std::shared_ptr<actor_t> actor = cache[1].actor.lock()) {
      std::swap(cache[0], cache[1]);
      return actor;
    }
  }
  const auto found = actors.lower_bound(id);
  if (found == actors.end() || found->first != id) return nullptr;
  if (cache[0].id != 0) cache[1] = cache[0];
  cache[0] = {id, found->second};
  return found->second;
}

// The result is borrowed: the local shared_ptr ends on return, so the pointer is good only while
// the actor or the residuum behind it lives.
action_informer_t* implement_t::find_informer(std::int32_t id) {
  if (id == 0) return nullptr;
  if (const std::shared_ptr<actor_t> actor = find_actor(id)) return actor.get();
  const auto found = residua->lower_bound(static_cast<gameid::UNIT_ID>(id));
  if (found == residua->end() || found->first != static_cast<gameid::UNIT_ID>(id)) return nullptr;
  return &found->second;
}

}  // namespace velkor::Interface
