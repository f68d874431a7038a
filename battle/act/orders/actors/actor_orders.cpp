// Orders that make, change and remove a unit's actor: its entry, its removal with or without a
// fade, a flash, its idle motion, its death pose, its new look, condition marks, aura and face,
// and the mirror flash.
#include <limits>
#include <memory>
#include <string>

#include "battle/act/orders/actors/condition_change_orders.h"
#include "battle/act/order_delay.h"
#include "battle/act/orders.h"
#include "battle/act/orders/deaths/reward_orders.h"
#include "battle/act/runner.h"
#include "battle/act/orders/turns/turn_end_orders.h"
#include "battle/act/orders/turns/turn_orders.h"
#include "battle/act/stagings/with_unit_at.h"
#include "battle/core/view.h"
#include "battle/unit/object.h"
#include "scene/driver/driver.h"

namespace velkor::battle::act {

namespace {

constexpr std::uint32_t kDeadPose = 7;
constexpr float kEntryHeight = 10.0f;
constexpr double kEntryFallRate = 1.0;
constexpr std::int32_t kEntryEffect = 41;
constexpr std::int32_t kFlashRecord = 25;
constexpr std::int32_t kMirrorEffect = 46;
constexpr double kMirrorWait = 0.5;
constexpr double kModifyWait = 0.5;
constexpr double kFooterWait = 0.3;

}  // namespace

// Flag 1 makes the unit drop in: its actor is raised to 10, comes down, and the effect plays
// behind the landing. Any other flag just adds the actor. The node returned is that of `previous`,
// not of the landing, so whatever continues from it does not wait for the fall.
toppable_t::node_ptr add_unit_actor_t::execute(Interface::interface_t* iface, driver::has_push_t& previous) {
  with_unit_at({unit, cell, dir}, [&](unit::unit_t& placed) {
    const node_ptr actor = iface->add_actor(previous, placed.serial);
    if (!actor || flag != 1) return;
    const node_ptr raised = iface->set_height(*actor, placed.serial, kEntryHeight);
    const node_ptr landed = iface->subside(*raised, placed.serial, kEntryFallRate);
    iface->play_effect(*landed, kEntryEffect, placed.area, placed.serial, placed.area);
  });
  return node_of(previous);
}

toppable_t::node_ptr del_unit_actor_t::execute(Interface::interface_t* iface, driver::has_push_t& previous) {
  // Written as a negated test so that a NaN fade also erases at once.
  if (!(fade > 0.0)) {
    iface->erase_actor(previous, serial);
    return node_of(previous);
  }
  // The hide only watches this token. The release command takes the strong reference and comes
  // last, behind the erase, so the actor stays hidden until it is gone. With a fade of 0.5 the
  // order is hide, 0.5 seconds of waiting, erase, release.
  auto owner = driver::make_token();
  const node_ptr hidden = iface->hide(previous, serial, std::weak_ptr<const void>(owner), Interface::fade_spec_t{fade},
                                      Interface::fade_spec_t{false}, -1, 0.0);
  const node_ptr faded = iface->wait_time(*hidden, fade);
  const node_ptr erased = iface->erase_actor(*faded, serial);
  iface->release(*erased, std::move(owner));
  return node_of(previous);
}

toppable_t::node_ptr flash_unit_t::execute(Interface::interface_t* iface, driver::has_push_t& previous) {
  iface->singly(previous, serial, kFlashRecord);
  return node_of(previous);
}

toppable_t::node_ptr set_passive_t::execute(Interface::interface_t* iface, driver::has_push_t& previous) {
  iface->set_passive(previous, serial, static_cast<std::uint32_t>(effect), on, cleared != 0);
  return node_of(previous);
}

toppable_t::node_ptr dead_anime_t::execute(Interface::interface_t* iface, driver::has_push_t& previous) {
  auto token = driver::make_token();
  // Must outlive `at`, which refers to this node when there is a delay.
  node_ptr wait;
  driver::has_push_t& at = behind_delay(*iface, previous, delay, wait);
  // The pose gets only a weak reference to the token; the attach behind it hands over the strong
  // one. The token must not be moved away before the pose command has been made.
  const node_ptr pose = iface->anime(at, target, kDeadPose, std::weak_ptr<const void>(token), false, nullptr);
  iface->attach(*pose, target, std::shared_ptr<const void>(std::move(token)));
  return node_of(previous);
}

// Builds one chain: four effects, a sound and a 0.5 second wait when the change is to be seen,
// then the new look, the footer and a closing wait. `link` owns the node that `at` points to. Each
// push finishes before `link` is overwritten, so the old node is still held while the new one is
// put behind it.
toppable_t::node_ptr modify_actor_t::execute(Interface::interface_t* iface, driver::has_push_t& previous) {
  driver::has_push_t* at = &previous;
  node_ptr link;
  // A hidden unit changes without effects unless `set` is true. The view is asked when the order
  // is played, not when its nodes run, so a hide still pending in the chains may not count yet.
  if (!quiet && (set || !iface->is_hidden(serial))) {
    for (const std::int32_t effect : {40, 41, 42, 43}) {
      link = iface->play_effect(*at, effect, area, serial, area);
      at = link.get();
    }
    link = iface->play_sound(*at, "sc112", 1.0f);
    link = iface->wait_time(*link, kModifyWait);
    at = link.get();
  }
  const node_ptr modified =
      iface->modify_actor(*at, serial, shape, form_scale, size_scale, special_form ? 1 : 0, marker);
  const node_ptr footed = footer.text ? iface->footer_text(*modified, serial, *footer.text)
                                      : iface->footer_hp(*modified, serial, footer.in_danger, footer.max_hp, footer.hp);
  // The smallest positive double keeps this wait above 0 while taking practically no time;
  // otherwise the footer stays 0.3 seconds before the chain ends.
  iface->wait_time(*footed, cleared ? std::numeric_limits<double>::denorm_min() : kFooterWait);
  return node_of(previous);
}

toppable_t::node_ptr actor_condition_t::execute(Interface::interface_t* iface, driver::has_push_t& previous) {
  iface->conditions(previous, serial, marks, second_marks);
  return node_of(previous);
}

toppable_t::node_ptr change_aura_t::execute(Interface::interface_t* iface, driver::has_push_t& previous) {
  iface->change_aura(previous, serial, Interface::aura_param_t{aura_kind, first, second}, on);
  return node_of(previous);
}

toppable_t::node_ptr change_face_t::execute(Interface::interface_t* iface, driver::has_push_t& previous) {
  iface->change_face(previous, serial, face);
  return node_of(previous);
}

// Clears what the runner remembers of the last kind, unit, action and movers, so later orders are
// not matched with what came before the flash, and sets `force_join` to the target. The runner may
// be null, and then only the presentation is made.
toppable_t::node_ptr mirror_t::execute(Interface::interface_t* iface, driver::has_push_t& previous) {
  if (runner != nullptr) {
    runner->last_kind = 0;
    runner->last_unit = 0;
    runner->last_action.reset();
    runner->movers.clear();
    runner->force_join = target;
  }
  iface->play_sound(previous, "ef906", 1.0f);
  iface->play_effect(previous, kMirrorEffect, area, target, area);
  // The sound, effect and wait all start from `previous`. Here the wait itself is returned, so
  // what continues from it comes 0.5 seconds later.
  return iface->wait_time(previous, kMirrorWait);
}

}  // namespace velkor::battle::act
