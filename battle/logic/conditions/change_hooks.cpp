/*
 * Turns a change in a unit's conditions into display records, in one of two forms: orders of their
 * own in an order list, or suborders attached to an act already being built. Each composer fills a
 * table of callbacks and hands it to compose_change_log with the condition ids before and after,
 * so both forms share one set of rules and differ only in what a callback emits. The callbacks
 * capture their surroundings by reference and must not be kept after that call. The last two
 * functions start the order form outside an act: one after erasing flagged conditions, the other
 * as an installed rule call.
 */
#include "battle/logic/conditions/change_hooks.h"

#include <utility>

#include "battle/act/orders/views/display_suborders.h"
#include "battle/act/orders.h"
#include "battle/core/rule_calls.h"
#include "battle/core/system.h"
#include "battle/logic/conditions/condition_step.h"
#include "battle/logic/orders/display_order_makers.h"
#include "battle/logic/orders/order_subjects.h"
#include "battle/logic/actions/rule_hooks.h"
#include "battle/logic/orders/suborder_appenders.h"
#include "battle/logic/context/target_entry.h"
#include "battle/unit/enemy.h"
#include "battle/unit/player.h"
#include "battle/unit/valet.h"
#include "data/party/player_status_record.h"
#include "data/passives/condition_map.h"

namespace velkor::battle::logic {

namespace {

// These two values go into aura_kind and keep the aura sent with an actor change apart from the
// one switched by the aura callback.
constexpr std::int32_t kFormAura = 5;
constexpr std::int32_t kPassive79Aura = 2;

bool is_player_instance(const unit::unit_t& unit) {
  return dynamic_cast<const unit::player_unit_t*>(&unit) != nullptr;
}

// Numbers cells row by row from the area's x0 and z0 corner: on a grid 10 wide, x 3 and z 2 give
// 23. A corner outside the grid gives -1, which the callers pass on to the rule hooks unchanged.
std::int32_t grid_cell_of(const unit::unit_t& unit) {
  const grid_size_t grid = current_grid_size();
  const std::int64_t x = unit.area.x0;
  const std::int64_t z = unit.area.z0;
  if (x < 0 || z < 0 || x >= grid.width || z >= grid.height) return -1;
  return static_cast<std::int32_t>(x + z * static_cast<std::int64_t>(grid.width));
}

// The fill helpers are templates because an order and its suborder twin are separate types with
// the same field names; a field added here must exist in both.
template <class Fields>
void fill_aura(Fields& aura, const unit::unit_t& unit, std::int32_t kind, bool on) {
  aura.serial = unit.serial;
  aura.aura_kind = kind;
  std::tie(aura.first, aura.second) = unit.get_passive119_pair();
  aura.on = on;
}

// TP comes from the player's global status and not from the unit, so callers first check that the
// unit is a player instance.
template <class Fields>
void fill_tp(Fields& gauge, const unit::unit_t& unit) {
  gauge.serial = unit.serial;
  gauge.tp = data::player_status().get().tp;
  gauge.max_tp = unit::get_player_max_tp();
  gauge.set = true;
}

template <class Fields>
void fill_actor(Fields& actor, const unit::unit_t& unit, std::int32_t shape, float form_scale,
                float size_scale, bool special_form, bool quiet, std::int32_t marker,
                const act::footer_value_t& footer) {
  actor.serial = unit.serial;
  actor.area = unit.area;
  actor.shape = shape;
  actor.form_scale = form_scale;
  actor.size_scale = size_scale;
  actor.special_form = special_form;
  actor.quiet = quiet;
  actor.marker = marker;
  actor.footer = footer;
}

template <class Fields>
void fill_hug_end(Fields& end, const unit::unit_t& partner) {
  end.partner = partner.serial;
  end.x = partner.area.x0;
  end.z = partner.area.z0;
  end.dir = partner.dir;
}

// The standard set's orders: bound to the unit alone (stopping after it) or to the unit and its
// linked unit.
class order_sink_t {
 public:
  // Only references are stored, including one to the shared pointer itself, so the sink must not
  // outlive the composer's arguments. linked may hold null.
  order_sink_t(act::orders_t& orders, unit::unit_t& unit, const std::shared_ptr<unit::unit_t>& linked)
      : orders(orders), unit(unit), linked(linked) {}

  // Hands back the order after queuing it, so that a caller can still adjust it, as the hug
  // callback does with its barrier.
  template <class Order>
  Order& bound(std::shared_ptr<Order> order) {
    set_paired_subjects(*order, unit, linked.get());
    return push_order(orders, std::move(order));
  }

  void log(const log_text_t& text) { bound(std::shared_ptr<act::log_t>(make_log_order(text))); }

  // Dereferences linked without a check; the log callback tests it before coming here. Missing
  // text becomes an empty string.
  void paired_log(const log_text_t& text) {
    auto order = std::make_shared<act::log_t>(act::event_serial(), text ? *text : std::string());
    set_single_subject(*order, 0, 1);
    order->units = {unit.serial, linked->serial};
    push_order(orders, std::move(order));
  }

  act::orders_t& orders;
  unit::unit_t& unit;
  const std::shared_ptr<unit::unit_t>& linked;
};

template <int Timing>
void append_line(act::action_t& action, const log_text_t& text) {
  append_show_log<Timing>(action, text);
}

// The timing is a template argument and must be a compile-time constant, hence the switch. Timings
// -4 to 4 map to slots 0 to 8 by adding 4, so -4 uses slot 0 and 3 uses slot 7. Timing 5 drops the
// line, and 0 or an unlisted value lands in the middle slot 4.
void append_timed_line(act::action_t& action, const log_text_t& text, CL_TIMING timing) {
  switch (timing) {
    case -4: return append_line<0>(action, text);
    case -3: return append_line<1>(action, text);
    case -2: return append_line<2>(action, text);
    case -1: return append_line<3>(action, text);
    case 1: return append_line<5>(action, text);
    case 2: return append_line<6>(action, text);
    case 3: return append_line<7>(action, text);
    case 4: return append_line<8>(action, text);
    case 5: return;
    default: return append_line<4>(action, text);
  }
}

}  // namespace

void append_sense_aura_suborder(act::action_t& action, const unit::unit_t& unit, bool on) {
  auto aura = std::make_shared<act::change_aura_so>();
  fill_aura(*aura, unit, kPassive79Aura, on);
  append_suborder(action, std::move(aura));
}

// Only registers the NPC for awareness, whereas the order form calls the rule hooks at once. Units
// that are not NPCs are ignored.
void queue_unit_recheck(unit::unit_t& unit) {
  if (auto* npc = dynamic_cast<unit::npc_unit_t*>(&unit)) npc->register_awareness();
}

void compose_change_orders(act::orders_t& orders, unit::unit_t& unit, const condition_ids_t& before,
                           const condition_ids_t& after, const worded_set_t& worded,
                           const std::shared_ptr<unit::unit_t>& linked, std::int32_t hug_variant) {
  order_sink_t sink(orders, unit, linked);
  change_hooks_t hooks;
  hooks.log = [&](const log_text_t& text, CL_TIMING, bool paired) {
    // The paired form needs a non-zero second type byte on the unit and a non-zero low type byte
    // on a linked unit that exists. In other cases the line is bound in the usual way. The timing
    // is ignored here, since each line is an order of its own.
    if (paired && (unit.type & 0xff00) != 0 && linked && (linked->type & 0xff) != 0)
      sink.paired_log(text);
    else
      sink.log(text);
  };
  hooks.actor = [&](std::int32_t shape, float form_scale, float size_scale, bool special_form, bool quiet,
                    std::int32_t marker, const act::footer_value_t& footer) {
    act::hp_change_t hp;
    hp.set = true;
    hp.hp = unit.get_raw_hp();
    // Before and after are equal, so the order carries the current HP and maximum without
    // reporting a loss or gain.
    hp.before = hp.hp;
    hp.max_hp = unit.get_max_hp();
    hp.danger = unit.is_in_danger();
    make_change_hp_order(orders, unit, linked.get(), unit, hp, 0, 0.0);
    auto actor = std::make_shared<act::modify_actor_t>();
    fill_actor(*actor, unit, shape, form_scale, size_scale, special_form, quiet, marker, footer);
    sink.bound(std::move(actor));
    auto aura = std::make_shared<act::change_aura_t>();
    fill_aura(*aura, unit, kFormAura, special_form);
    sink.bound(std::move(aura));
    if (is_player_instance(unit)) {
      auto tp = std::make_shared<act::change_tp_t>();
      fill_tp(*tp, unit);
      sink.bound(std::move(tp));
    }
  };
  hooks.sight = [&](bool) {
    // Rule hooks may not be installed, so each is tested before it is called.
    if (is_player_instance(unit) && rule_hooks().update_sight)
      rule_hooks().update_sight(orders, unit, grid_cell_of(unit));
  };
  hooks.hug = [&](unit::unit_t& partner, bool released) {
    // The partner's cell reactions run whether or not the hug was released; only the end order
    // below depends on the release.
    if (dynamic_cast<unit::npc_unit_t*>(&partner) != nullptr && rule_hooks().run_cell_reactions)
      rule_hooks().run_cell_reactions(orders, partner, grid_cell_of(partner));
    if (!released) return;
    auto end = std::make_shared<act::end_hug_t>();
    fill_hug_end(*end, partner);
    act::end_hug_t& made = sink.bound(std::move(end));
    // Set after binding, so that nothing in bound can overwrite it.
    if (!linked) made.barrier = 0;
  };
  hooks.aura = [&](bool on) {
    auto aura = std::make_shared<act::change_aura_t>();
    fill_aura(*aura, unit, kPassive79Aura, on);
    sink.bound(std::move(aura));
  };
  hooks.release = [&] {
    // Only valets and enemies can be released. The hook's own answer is passed back, and without a
    // hook the answer is false.
    const bool releasable = dynamic_cast<unit::valet_unit_t*>(&unit) != nullptr ||
                            dynamic_cast<unit::enemy_unit_t*>(&unit) != nullptr;
    return releasable && rule_hooks().release_orders && rule_hooks().release_orders(orders, unit);
  };
  hooks.level = [&](std::int32_t kind, const log_text_t& text) {
    auto order = std::make_shared<act::change_lv_t>(unit.serial, unit.get_level());
    order->hp_after = unit.get_raw_hp();
    order->hp_max = unit.get_max_hp();
    order->gained = kind;
    order->area = unit.area;
    // tag carries the danger state, while bits 0 and 1 of the type give is_pc and is_valet.
    order->tag = unit.is_in_danger() ? 1 : 0;
    order->is_pc = static_cast<std::uint8_t>(unit.type & 1);
    order->is_valet = static_cast<std::uint8_t>((unit.type >> 1) & 1);
    order->sound = 1;
    // regard keeps its initial value when the unit has no owner or the owner has no player.
    if (unit.owner != nullptr)
      if (const std::shared_ptr<unit::player_unit_t> player = unit.owner->get_player())
        order->regard = player->serial;
    sink.bound(std::move(order));
    sink.log(text);
  };
  hooks.face = [&](std::int32_t face) {
    auto order = std::make_shared<act::change_face_t>();
    order->serial = unit.serial;
    order->face = face;
    sink.bound(std::move(order));
  };
  hooks.passive = [&](std::int32_t effect, bool on) {
    auto order = std::make_shared<act::set_passive_t>();
    order->serial = unit.serial;
    order->effect = effect;
    order->on = on;
    sink.bound(std::move(order));
  };
  compose_change_log(unit, before, after, worded, hug_variant, hooks);
}

void compose_change_suborders(act::action_t& action, unit::unit_t& unit, const condition_ids_t& before,
                              const condition_ids_t& after, const worded_set_t& worded,
                              std::int32_t hug_variant, CL_TIMING default_timing) {
  change_hooks_t hooks;
  hooks.log = [&](const log_text_t& text, CL_TIMING timing, bool) {
    // Timing 0 means the line has no timing of its own and takes the caller's default. With a
    // default of -4 such a line goes to slot 0, while a line with timing 2 still goes to slot 6.
    append_timed_line(action, text, timing != 0 ? timing : default_timing);
  };
  hooks.actor = [&](std::int32_t shape, float form_scale, float size_scale, bool special_form, bool quiet,
                    std::int32_t marker, const act::footer_value_t& footer) {
    append_show_hp(action, unit, unit.get_raw_hp(), unit.get_max_hp(), unit.is_in_danger(), 0);
    auto actor = std::make_shared<act::modify_actor_s>();
    fill_actor(*actor, unit, shape, form_scale, size_scale, special_form, quiet, marker, footer);
    // Immediate only when the caller's default is the earliest timing, -4.
    actor->immediate = default_timing == -4;
    append_suborder(action, std::move(actor));
    auto aura = std::make_shared<act::change_aura_so>();
    fill_aura(*aura, unit, kFormAura, special_form);
    append_suborder(action, std::move(aura));
    if (is_player_instance(unit)) {
      auto tp = std::make_shared<act::show_tp_t>();
      fill_tp(*tp, unit);
      append_suborder(action, std::move(tp));
    }
  };
  hooks.sight = [&](bool) { queue_unit_recheck(unit); };
  hooks.hug = [&](unit::unit_t& partner, bool released) {
    queue_unit_recheck(partner);
    if (!released) return;
    auto end = std::make_shared<act::end_hug_so>();
    fill_hug_end(*end, partner);
    append_suborder(action, std::move(end));
    // Subjects hold their own copy of the area, so those of the released partner are brought up to
    // its present position.
    for (act::subject_t& subject : action.subjects)
      if (subject.serial == partner.serial) subject.area = partner.area;
  };
  hooks.aura = [&](bool on) { append_sense_aura_suborder(action, unit, on); };
  // An act in progress never releases the unit from here; only the order form can.
  hooks.release = [] { return false; };
  hooks.level = [&](std::int32_t kind, const log_text_t& text) {
    auto shown = std::make_shared<act::show_levelup_t>();
    shown->target = static_cast<std::uint8_t>(unit.type & 0xff);
    shown->serial = unit.serial;
    shown->area = unit.area;
    shown->level = unit.get_level();
    shown->hp = unit.get_raw_hp();
    shown->max_hp = unit.get_max_hp();
    shown->danger = unit.is_in_danger();
    shown->gain = kind;
    shown->sound = 1;
    append_suborder(action, std::move(shown));
    // The text goes to slot 8, the latest, whatever the default timing is. Missing or empty text
    // adds no line.
    if (text && !text->empty()) append_show_log<8>(action, text);
  };
  hooks.face = [&](std::int32_t face) {
    auto made = std::make_shared<act::change_face_so>();
    made->serial = unit.serial;
    made->face = face;
    append_suborder(action, std::move(made));
  };
  hooks.passive = [&](std::int32_t effect, bool on) {
    auto made = std::make_shared<act::set_pasive_so>();
    made->serial = unit.serial;
    made->effect = effect;
    made->on = on;
    append_suborder(action, std::move(made));
  };
  compose_change_log(unit, before, after, worded, hug_variant, hooks);
}

void compose_target_change_suborders(act::action_t& action, target_entry_t& target,
                                     const condition_ids_t& before, const condition_ids_t& after,
                                     const worded_set_t& worded, CL_TIMING default_timing) {
  // Marked even when the entry has no unit and nothing is composed.
  target.composed = 1;
  if (target.unit) compose_change_suborders(action, *target.unit, before, after, worded, 0, default_timing);
}

void refresh_unit_conditions(system_t& system, unit::unit_t& unit) {
  data::condition_map_t* conditions = unit.get_conditions_mut();
  if (conditions == nullptr) return;
  const data::condition_change_t change = data::erase_flagged_entries(*conditions);
  if (!change.changed) return;
  act::orders_t orders;
  // The map has already lost its flagged entries, so the earlier ids come from the change record
  // and the later ones from the map as it now stands. No worded set and no linked unit are passed,
  // so every order is bound to this unit alone.
  compose_change_orders(orders, unit, change.ids_before, data::sorted_unique_keys(*conditions), {}, nullptr,
                        1);
  if (!orders.empty()) act::play_orders(system.view.get(), orders);
}

void install_condition_rule_calls() {
  // Starts from a copy of the installed calls and replaces one member, so the others survive the
  // reinstall.
  rule_calls_t calls = rule_calls();
  calls.condition_step = [](system_t& system, unit::unit_t& unit, const condition_ids_t& before,
                            const condition_ids_t& after) -> std::function<void()> {
    // Composing happens now but playing happens when the caller runs the returned function, so the
    // orders are shared to outlive this call. An empty function means there is nothing to play.
    auto orders = std::make_shared<act::orders_t>();
    compose_condition_step(*orders, unit, before, after, nullptr);
    if (orders->empty()) return {};
    // The view is kept as a plain pointer, so it must still exist when the returned function runs.
    Interface::interface_t* view = system.view.get();
    return [view, orders] { act::play_orders(view, *orders); };
  };
  install_rule_calls(std::move(calls));
}

}  // namespace velkor::battle::logic
