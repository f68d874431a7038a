// The view's actors entering and leaving: made from a unit's creation record, found by unit, and
// erased so that the figure vanishes at once while commands may still hold the actor.
#include <cmath>
#include <limits>

#include "battle/stratum/grid.h"
#include "interface/actor/actor.h"
#include "interface/actor/actor_info.h"
#include "interface/actor/player_weapon.h"
#include "interface/view/implement.h"

namespace velkor::Interface {
namespace {

constexpr float kFullTurn = 6.2831855f;

D3DXVECTOR3 cell_point(const std::int32_t cell[2]) {
  const battle::world_point_t at = battle::grid_point_to_world({cell[0], cell[1]});
  return {at.x, at.y, at.z};
}

// Directions count eighths of a turn, so 2 gives a quarter turn. The unsigned cast makes negative
// values fail the same test as 8 and above; their NaN tells the actor's constructor that no
// direction was given.
float facing_of(std::int32_t direction) {
  if (static_cast<std::uint32_t>(direction) >= 8) return std::numeric_limits<float>::quiet_NaN();
  return static_cast<float>(direction) * kFullTurn * 0.125f;
}

}  // namespace

// Gives null for unit 0, which the cache uses to mark an empty slot, for a race without a record,
// and for an init that is not a unit record.
std::shared_ptr<actor_t> implement_t::add_actor(std::shared_ptr<actor_init_t> init) {
  if (!init || init->unit == 0) return nullptr;
  const actorinf_t* info = find_actorinf(init->race);
  if (info == nullptr) return nullptr;
  const auto* record = dynamic_cast<const unit_actor_init_t*>(init.get());
  if (record == nullptr) return nullptr;

  actor_creation_t creation;
  creation.view = this;
  creation.info = info;
  creation.cell[0] = record->cell[0];
  creation.cell[1] = record->cell[1];
  creation.point = cell_point(record->cell);
  creation.facing = facing_of(record->direction);
  creation.figure_flag = record->figure_flag;
  creation.pre_roll = record->pre_roll;
  std::shared_ptr<actor_t> actor = pre_shared::make<actor_t>(*record, creation);

  // Asks the actor, not the record, since the constructor clears pre_roll for races flagged as
  // having no variant.
  if (actor->pre_roll && cockpit_links_ptr != nullptr && cockpit_links_ptr->pre_roll_handoff) {
    cockpit_links_ptr->pre_roll_handoff(*actor);
  }
  // An actor that enters during a time stop is inverted and frozen until that stop's holder goes.
  join_time_stop(*actor);
  give_player_weapon(*this, *actor);
  actors[record->unit] = actor;
  ++actors_version;
  // The newest actor takes slot 0 and the previous one moves to slot 1. An emptied slot 0 is not
  // moved, so slot 1 keeps its entry.
  if (cache[0].id != 0) cache[1] = cache[0];
  cache[0] = {record->unit, actor};
  return actor;
}

void implement_t::join_time_stop(actor_t& actor) {
  if (const std::shared_ptr<const void> holder = time_stop.lock()) actor.invert(holder, true);
}

void implement_t::erase_actor(std::int32_t unit) {
  const auto found = actors.find(unit);
  if (found != actors.end()) {
    if (const std::shared_ptr<actor_t>& actor = found->second) {
      // The actor itself holds the zero opacity factor, so the figure stays invisible for as long
      // as anyone keeps the actor. This must precede the erase, which ends the reference into the
      // map.
      actor->holds.push_back(actor->add_opacity_factor(0.0));
    }
    actors.erase(found);
    ++actors_version;
  }
  // Done even for a unit that is not in the map, as is the cockpit call below.
  for (cache_entry_t& entry : cache) {
    if (entry.id == unit) entry.id = 0;
  }
  if (cockpit_links_ptr != nullptr && cockpit_links_ptr->drop_unit) cockpit_links_ptr->drop_unit(unit);
}

const D3DXVECTOR3& implement_t::display_point(std::int32_t unit) {
  // NaN never equals itself, so callers must test for this point with isnan.
  static const D3DXVECTOR3 kNowhere(std::numeric_limits<float>::quiet_NaN(),
                                    std::numeric_limits<float>::quiet_NaN(),
                                    std::numeric_limits<float>::quiet_NaN());
  const std::shared_ptr<actor_t> actor = find_actor(unit);
  // The reference leads into the actor and is valid only while something else keeps that actor
  // alive.
  return actor ? actor->display_point() : kNowhere;
}

}  // namespace velkor::Interface
