// Actors that enter, leave or hide during an action: called units, erased and hidden actors,
// dropped items rising and settling, and lying objects fading.
#include <memory>
#include <utility>
#include <vector>

#include "battle/act/anchor_chain.h"
#include "battle/act/orders/actors/called_units.h"
#include "battle/act/orders/markers/detection_suborders.h"
#include "battle/act/orders/views/display_suborders.h"
#include "battle/act/orders/items/drop_orders.h"
#include "battle/act/orders/actors/erase_actor.h"
#include "battle/act/timing.h"
#include "battle/act/stagings/with_unit_at.h"
#include "battle/core/view.h"
#include "battle/unit/object.h"
#include "scene/driver/driver.h"

namespace velkor::battle::act {
namespace {

using node_ptr = std::shared_ptr<driver::node_t>;

constexpr std::int32_t kDropInEffect = 41;
constexpr std::int32_t kSecondEntryEffect = 35;
constexpr std::int32_t kThirdEntryEffect = 32;
constexpr float kDropInHeight = 10.0f;
constexpr double kEffectEntryDelay = 0.2;
constexpr double kHiddenEntryLength = 1.0;
constexpr float kDroppedItemHeight = 1.5f;
constexpr double kIgniteSoundDelay = 0.1;

// A hide request that is never released from the fader's side: only its owner ends it.
node_ptr hide_under(Interface::interface_t& iface, driver::has_push_t& where, std::int32_t serial,
                    std::weak_ptr<const void> owner, bool option_a, bool option_b) {
  return iface.hide(where, serial, std::move(owner), Interface::fade_spec_t{option_a},
                    Interface::fade_spec_t{option_b}, -1, 0.0);
}

// The add-actor command; a view that makes none leaves a finished step in its place, so that what
// follows the entry still runs.
node_ptr add_actor_node(Interface::interface_t& iface, driver::has_push_t& where, std::int32_t serial) {
  node_ptr added = iface.add_actor(where, serial);
  return added ? added : iface.wait_time(where, 0.0);
}

// Nonzero `late` picks moment 6, zero moment 1. Both erasing suborders choose their instant
// through this.
double late_or_early(const timing_t& record, std::uint8_t late) {
  return late != 0 ? record.moments[6] : record.moments[1];
}

}  // namespace

// The cell and direction are copied now, so a move of the unit before the suborder runs does not
// change where it is set to enter. With a null unit they keep their defaults, and `run` then makes
// nothing. The condition and mark lists are moved in, leaving the caller's without their contents.
std::shared_ptr<add_actor_t> make_add_actor(const std::shared_ptr<unit::unit_t>& unit, std::int32_t serial, double hp,
                                            double max_hp, std::vector<std::int32_t>&& conditions,
                                            std::vector<unit::extra_skill_t>&& marks, std::int32_t entry,
                                            std::uint8_t flag, std::shared_ptr<void> hold) {
  auto made = std::make_shared<add_actor_t>();
  made->unit = unit;
  if (unit) {
    made->cell = {unit->area.x0, unit->area.z0};
    made->direction = unit->dir;
  }
  made->serial = serial;
  made->hp = hp;
  made->max_hp = max_hp;
  made->passive32_ids = std::move(conditions);
  made->marks = std::move(marks);
  made->timing = entry;
  made->actor_flag = flag;
  made->hold = std::move(hold);
  return made;
}

// `timing` chooses how the unit enters: 1 drops in, 2 and 3 follow an effect, 5 plays a motion, 4
// starts hidden, and anything else just appears. Every way sets `entered`, which the hide, footer
// and conditions below hang from. `hold` and `noted` are moved out on the way, so a second run
// would no longer have them to hand on.
void add_actor_t::run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& record) {
  if (iface == nullptr || !unit) return;
  with_unit_at({unit, cell, direction}, [&](unit::unit_t& placed) {
    Interface::interface_t& view = *iface;
    const grid_rect_t area = placed.area;
    const node_ptr wait = cached_wait_time(chains.second, record.moments[1]);
    // Each branch must fill this through add_actor_node, which gives a finished step when the view
    // makes no actor; it is dereferenced below without a test.
    node_ptr entered;
    switch (timing) {
      case 1: {
        entered = add_actor_node(view, *wait, serial);
        const node_ptr raised = view.set_height(*entered, serial, kDropInHeight);
        // The hold is let go only once the actor exists and has been raised, before it starts to
        // come down.
        const node_ptr released = view.release(*raised, std::move(hold));
        const node_ptr landed = view.subside(*released, serial, 1.0);
        view.play_effect(*landed, kDropInEffect, area, serial, area);
        break;
      }
      case 2:
      case 3: {
        // The effect and the entry both start from `wait`: the actor comes 0.2 seconds after it,
        // however long the effect lasts, and the hold is released behind the effect.
        const node_ptr effect =
            view.play_effect(*wait, timing == 2 ? kSecondEntryEffect : kThirdEntryEffect, area, serial, area);
        view.release(*effect, std::move(hold));
        entered = add_actor_node(view, *view.wait_time(*wait, kEffectEntryDelay), serial);
        break;
      }
      // This way does not release `hold`, which stays with the suborder.
      case 5:
        entered = add_actor_node(view, *wait, serial);
        view.play_motion(*entered, serial, "ENTRY", 5, true, 0.0, {});
        break;
      default:
        // The release and the entry are both pushed behind `wait`, release first, so the entry
        // does not hang from it.
        view.release(*wait, std::move(hold));
        entered = add_actor_node(view, *wait, serial);
        if (timing == 4) {
          // The hide watches the token, and the release 1 second later drops it, so the unit is
          // unseen for that first second and then shown.
          auto token = driver::make_token();
          const node_ptr hidden = hide_under(view, *entered, serial, token, true, false);
          view.release(*view.wait_time(*hidden, kHiddenEntryLength), std::move(token));
        }
        break;
    }
    // The hiding object now belongs to the player's view alone: the hide lasts as long as it does.
    if (const std::shared_ptr<void> owner = std::exchange(noted, nullptr))
      hide_under(view, *entered, serial, owner, false, false);
    std::vector<std::int32_t> mark_ids;
    mark_ids.reserve(marks.size());
    for (const unit::extra_skill_t& mark : marks) mark_ids.push_back(mark.skill_id);
    // The conditions are pushed behind the footer, so the HP is set before the marks.
    const node_ptr footer = view.footer_hp(*entered, serial, 0, max_hp, hp);
    view.conditions(*footer, serial, passive32_ids, mark_ids);
  });
}

// Without a positive fade the actor goes at the chosen moment. With one it is hidden first and
// erased `fade` seconds later: a fade of 0.5 at moment 6 erases it half a second after that
// moment.
void erase_actor_t::run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) {
  if (iface == nullptr) return;
  const node_ptr wait = cached_wait_time(chains.second, late_or_early(timing, late));
  if (!(fade > 0.0)) {
    iface->erase_actor(*wait, unit);
    return;
  }
  // The release sits behind the erase, so the hide cannot lapse while the actor is still there.
  auto token = driver::make_token();
  const node_ptr hidden = hide_under(*iface, *wait, unit, token, false, false);
  const node_ptr erased = iface->erase_actor(*iface->wait_time(*hidden, fade), unit);
  iface->release(*erased, std::move(token));
}

void erase_actors_t::run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) {
  if (iface == nullptr) return;
  // The hold is released once, ahead of every target, and all removals hang from this one node, so
  // the targets go side by side and not one after another.
  const node_ptr released =
      iface->release(*cached_wait_time(chains.second, late_or_early(timing, flag)), std::move(hold));
  for (const std::int32_t target : targets) {
    if (value != 0) {
      // The puff is pushed first and the erase behind it, so the actor is still there when its
      // puff starts.
      iface->erase_actor(*iface->vanish_puff(*released, target, value), target);
    } else {
      iface->erase_actor(*released, target);
    }
  }
}

void hide_actor_t::run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) {
  if (iface == nullptr) return;
  const node_ptr wait = cached_wait_time(chains.second, timing.moments[1]);
  // With `renew` a fresh token becomes the owner of the hide, and the strong reference to it is
  // attached to the unit. `owner` has to be set before the token is moved into the attach. Without
  // `renew` the hide watches whatever owner was set before.
  if (renew != 0) {
    auto token = driver::make_token();
    owner = token;
    iface->attach(*wait, unit, std::shared_ptr<const void>(std::move(token)));
  }
  hide_under(*iface, *wait, unit, owner, option_a != 0, option_b != 0);
}

// Each item is raised to 1.5 and then settles. Items branch from the shared release or from their
// own node, so none waits for the one before it.
void drop_items_t::run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) {
  if (iface == nullptr) return;
  const node_ptr released = iface->release(*cached_wait_time(chains.second, timing.moments[6]), std::move(counter));
  for (std::size_t index = 0; index < item_serials.size(); ++index) {
    const std::int32_t item = item_serials[index];
    // An item with no entry in the shorter list, or whose node has expired, starts from the
    // release: with three items and two nodes the third does so.
    const node_ptr appeared = index < item_nodes.size() ? item_nodes[index].lock() : nullptr;
    const node_ptr risen = iface->set_height(appeared ? *appeared : *released, item, kDroppedItemHeight);
    // The item's own node may finish earlier or later than the release, so the settling waits for
    // both the release and the raise. The stopper holds them weakly and does not keep either
    // alive.
    auto both_done = driver::make_node<driver::stopper_t>(
        std::vector<std::weak_ptr<void>>{std::weak_ptr<void>(released), std::weak_ptr<void>(risen)});
    iface->subside(*iface->second_driver().push(std::move(both_done)), item, 1.0);
  }
}

void ignite_actor_t::run(Interface::interface_t* iface, anchor_pair_t& chains, const timing_t& timing) {
  if (iface == nullptr) return;
  const node_ptr wait = cached_wait_time(chains.second, timing.moments[1]);
  iface->fade(*wait, unit, fade_in != 0, false);
  // The sound goes only with a fade in. It is timed from `wait`, not from the fade, so it starts
  // 0.1 seconds after the moment however long the fade takes.
  if (sound != 0 && fade_in != 0) iface->play_sound(*iface->wait_time(*wait, kIgniteSoundDelay), "sb050", 1.0f);
}

}  // namespace velkor::battle::act
