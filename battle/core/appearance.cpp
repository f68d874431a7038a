// New objects appearing on the view, and the walks over the companions.
#include <algorithm>

#include "battle/core/system.h"
#include "battle/core/unit_walk.h"
#include "battle/unit/placement_changes.h"
#include "battle/unit/valet.h"

namespace velkor::battle {

bool system_t::has_companion() {
  return for_each_companion(*this, [](const std::shared_ptr<unit::npc_unit_t>&) { return true; });
}

bool system_t::has_living_companion() {
  // Living means raw HP of at least 1.0, so a companion with 0.4 left does not count.
  return for_each_companion(*this, [](const std::shared_ptr<unit::npc_unit_t>& valet) { return valet->get_raw_hp() >= 1.0; });
}

// Hands over the companions without passive 131, and with `living` set only those with at least
// 1.0 raw HP. The visitor answers false each time so that the walk goes on to the next one.
void system_t::collect_counted_companions(bool living,
                                          const std::function<void(std::shared_ptr<unit::unit_t>)>& collector) {
  for_each_companion(*this, [&](const std::shared_ptr<unit::npc_unit_t>& valet) {
    if (!valet->has_passive(131) && (!living || valet->get_raw_hp() >= 1.0)) collector(valet);
    return false;
  });
}

void system_t::refresh_companions(const std::function<void(unit::valet_unit_t&)>& refresh) {
  for_each_companion(*this, [&](const std::shared_ptr<unit::npc_unit_t>& valet) {
    // The cast is not checked at run time: it relies on the walk visiting only companions that are
    // valet_unit_t.
    refresh(static_cast<unit::valet_unit_t&>(*valet));
    return false;
  });
}

// Also clears out empty entries of the unit map. With a null `player` no unit matches, so all
// units with type bit 1 go.
void system_t::remove_other_players(const std::shared_ptr<unit::unit_t>& player, driver::has_push_t& sequence) {
  for (auto at = units.begin(); at != units.end();) {
    if (!at->second) {
      unit::note_unit_map_change();
      at = units.erase(at);
      continue;
    }
    if (at->second != player && (at->second->type & 1) != 0) {
      // Queued before the erase, while the entry still holds the unit whose serial is needed.
      if (view) view->erase_actor(sequence, at->second->serial);
      unit::note_unit_map_change();
      // Erasing invalidates the iterator, so the walk goes on from the one that erase returns.
      at = units.erase(at);
      continue;
    }
    ++at;
  }
}

namespace {

// The head of an appearance: it passes as soon as its driver reaches it.
class appearance_head_t : public driver::node_t {
 public:
  void on_drive() override { finish(); }
};

// The add-actor command (a zero wait when the view makes none) with the object's status after
// it, built on a head node that is not yet queued.
std::shared_ptr<driver::node_t> build_appearance(Interface::interface_t& view, std::int32_t serial,
                                                 const std::function<void(driver::has_push_t&)>& status) {
  auto head = std::make_shared<appearance_head_t>();
  std::shared_ptr<driver::node_t> actor = view.add_actor(*head, serial);
  // The status needs a node to hang on even when no actor is made.
  if (!actor) actor = view.wait_time(*head, 0.0);
  // Pushed on the actor's node, not on the head, so that it follows the actor's creation. It is
  // called before this function returns, which is why the callers' lambdas may capture by
  // reference.
  status(*actor);
  return head;
}

}  // namespace

// Picks the driver the command waits on. The setup hold comes first and overrides `handle_given`;
// without either, the command goes on a new join node of the view's root. Callers must have
// checked that there is a view.
static std::shared_ptr<driver::node_t> queue_appearance(system_t& system, std::shared_ptr<driver::node_t> command,
                                                        bool handle_given) {
  if (system.setup_hold) return system.view->first_driver().push(command);
  if (handle_given) return system.view->second_driver().push(command);
  std::shared_ptr<driver::node_t> joined = system.view->root().join_all();
  return joined->push(command);
}

// Null without a view. The status is queued with mode 0 during the setup hold and 2 otherwise;
// restored actors use 1.
std::shared_ptr<driver::node_t> system_t::queue_unit_appearance(unit::unit_t& unit) {
  if (!view) return nullptr;
  const std::int32_t mode = setup_hold ? 0 : 2;
  auto command = build_appearance(*view, unit.serial, [&](driver::has_push_t& after) { queue_valet_status(after, unit, mode); });
  return queue_appearance(*this, command, false);
}

// Builds the same command as queue_unit_appearance but leaves it unqueued; the caller has to push
// it, or nothing appears.
std::shared_ptr<driver::node_t> system_t::make_unit_appear_command(unit::unit_t& unit) {
  if (!view) return nullptr;
  const std::int32_t mode = setup_hold ? 0 : 2;
  return build_appearance(*view, unit.serial, [&](driver::has_push_t& after) { queue_valet_status(after, unit, mode); });
}

std::shared_ptr<driver::node_t> system_t::queue_npc_appearance(unit::unit_t& unit, bool handle_given) {
  if (!view) return nullptr;
  const std::int32_t mode = setup_hold ? 0 : 2;
  auto command = build_appearance(*view, unit.serial, [&](driver::has_push_t& after) { queue_valet_status(after, unit, mode); });
  return queue_appearance(*this, command, handle_given);
}

std::shared_ptr<driver::node_t> system_t::queue_lower_appearance(unit::lower_t& object, bool handle_given) {
  if (!view) return nullptr;
  const std::int32_t mode = setup_hold ? 0 : 2;
  auto command =
      build_appearance(*view, object.serial, [&](driver::has_push_t& after) { queue_lower_status(after, object, mode); });
  return queue_appearance(*this, command, handle_given);
}

std::shared_ptr<driver::node_t> system_t::queue_item_appearance(unit::litem_t& object) {
  return queue_lower_appearance(object, false);
}

// Goes on the first driver whether or not the setup hold is set, unlike the other appearances.
void system_t::queue_restored_actor(unit::unit_t& unit) {
  if (!view) return;
  view->first_driver().push(
      build_appearance(*view, unit.serial, [&](driver::has_push_t& after) { queue_valet_status(after, unit, 1); }));
}

void system_t::queue_restored_actor(unit::lower_t& object) {
  if (!view) return;
  view->first_driver().push(
      build_appearance(*view, object.serial, [&](driver::has_push_t& after) { queue_lower_status(after, object, 1); }));
}

}  // namespace velkor::battle
