/*
 * Builds the facade around a shared view state, hands out that state's queues by reference, and
 * ties a caller's record to the lifetime of an actor's keep-alive list.
 */
#include "interface/view/view_facade.h"

#include "interface/command/callback.h"
#include "scene/core/core.h"
#include "scene/driver/driver.h"

namespace velkor::Interface {

// create() receives `this` before `implement` and `view` are set, so it must not call facade
// methods that read them.
view_facade_t::view_facade_t(const implement_t::links_t& links, advancer::container_t&)
    : implement(implement_t::create(links, this)), view(implement.get()) {}

view_facade_t::~view_facade_t() = default;

driver::container_t& view_facade_t::first_driver() { return *view->first; }
driver::container_t& view_facade_t::second_driver() { return *view->second; }
// Battle code joins and pushes here what must follow the presentation already queued.
driver::container_t& view_facade_t::root() { return *view->second; }

interface_t::command_t view_facade_t::finished_dummy(where_t& where) {
  return where.push(driver::make_node<callback_t>(view, nullptr));
}

void view_facade_t::attach(std::int32_t serial, std::shared_ptr<void> record) {
  if (!record) return;
  // If no actor has this serial, the record is simply released on return.
  if (const std::shared_ptr<actor_t> actor = view->find_actor(serial)) actor->keep_alive.push_back(std::move(record));
}

}  // namespace velkor::Interface
