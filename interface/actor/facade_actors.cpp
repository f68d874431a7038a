// The facade's actor commands: a unit's or floor object's actor made from the creation record
// the battle builds for it as the command is made, and taken away again.
#include <memory>

#include "battle/core/system.h"
#include "battle/unit/object.h"
#include "interface/actor/actor_queries.h"
#include "interface/command/callback.h"
#include "interface/view/view_facade.h"

namespace velkor::Interface {
namespace {

std::shared_ptr<actor_init_t> creation_record(const battle::system_t* system, std::int32_t serial) {
  if (system == nullptr) return nullptr;
  const auto unit = system->units.find(serial);
  if (unit != system->units.end() && unit->second) return system->make_unit_actor_init(*unit->second);
  for (const battle::cell_index_t::entry_t& entry : system->lowers.entries) {
    if (entry.object && entry.object->serial == serial) return system->make_lower_actor_init(*entry.object);
  }
  return nullptr;
}

}  // namespace

interface_t::command_t view_facade_t::add_actor(where_t& where, std::int32_t serial) {
  std::shared_ptr<actor_init_t> record = creation_record(view->display, serial);
  implement_t* state = view;
  return where.push(make_moment(view, [state, record] { state->add_actor(record); }));
}

interface_t::command_t view_facade_t::erase_actor(where_t& where, std::int32_t serial) {
  implement_t* state = view;
  return where.push(make_moment(view, [state, serial] { state->erase_actor(serial); }));
}

double view_facade_t::anime_time(std::int32_t serial, const char* motion) {
  return Interface::anime_time(*view, serial, velkor::string_t(motion));
}

double view_facade_t::anime_kind_time(std::int32_t serial, std::uint32_t kind) {
  return Interface::anime_time(*view, serial, kind);
}

}  // namespace velkor::Interface
