/*
 * Carries one use from target resolution to a finished act order. The resolved targets become a
 * hit area, snapshots and actions are made from it, and a target pass with its hooks takes the
 * targets through the compute phases, writing onto the same order. The working lists live in a
 * lent room, and `use_t` ties the order, the user's snapshot, the targets and the actions
 * together. Costs, item consumption and awareness follow only when the use counts as performed.
 * The numbered steps lean on their sequence, since later ones read the facing, focus, stage and
 * records that earlier ones left.
 */
#include "battle/logic/execution/skill_execution.h"

#include <algorithm>
#include <optional>
#include <set>
#include <vector>

#include "battle/core/container_lender.h"
#include "battle/core/placement/free_cell.h"
#include "battle/core/system.h"
#include "battle/core/turn_memory.h"
#include "battle/logic/actions/action_order.h"
#include "battle/logic/actions/effect_list.h"
#include "battle/logic/actions/execution_helpers.h"
#include "battle/logic/execution/execution_targets.h"
#include "battle/logic/execution/hit_area.h"
#include "battle/logic/floor/presentation_helpers.h"
#include "battle/logic/damage/removal_sequences.h"
#include "battle/logic/actions/rule_hooks.h"
#include "battle/logic/context/rule_streams.h"
#include "battle/logic/targets/skill_targets.h"
#include "battle/logic/passives/target_passives.h"
#include "battle/logic/execution/use_announcement.h"
#include "battle/logic/execution/use_costs.h"
#include "battle/logic/execution/use_reactions.h"
#include "battle/unit/object.h"
#include "battle/unit/placement_changes.h"
#include "battle/unit/player.h"
#include "data/items/item_list.h"

namespace velkor::battle::logic {

namespace {

constexpr std::int32_t kOwnMotion = 0x23ffffff;
constexpr std::int32_t kMotionSubstitute = 112;
constexpr std::int32_t kThrowKind = 1;

bool is_throw(const info::skillinf_t& record) { return record.effect_kind == kThrowKind; }

bool always_forced(std::int32_t area_id) {
  return area_id == kAreaRandomCell || area_id == kAreaRandomUnitCell || area_id == kRangeObjectCentre;
}

// Step 2: a confused user turns to one of the seven other directions.
void turn_at_random(unit::unit_t& user) {
  // Seven draws cover eight directions without a repeat: a draw equal to the present direction is
  // swapped for 7, which the draw itself can't give. Facing 3, a draw of 3 becomes 7 and a draw of
  // 5 stays 5; facing 7, no draw matches and 0 to 6 stand as drawn.
  std::int32_t dir = draw_between(rule_stream_t::facing, 0, 6);
  if (dir == user.dir) dir = 7;
  user.dir = dir;
}

// Step 4: the motion substitutes of passives 112 and 169.
void substitute_motion(act::action_t& order, const unit::unit_t& user, std::int32_t motion_id) {
  user.each_passive(kMotionSubstitute, [&](const info::passiveinf_t& record) {
    // Value 1 is the id the passive replaces and value 2 the motion key put in its place; a record
    // for another id leaves the order's motion alone.
    if (passive_value(record, 1) != motion_id) return false;
    order.motion_key = passive_value(record, 2);
    return true;
  });
  // Passive 169 substitutes again while the user's focus names a live unit; units keep no
  // focus yet, so it never applies.
}

// The item a use comes from: the bag entry the context names, when it still holds that item.
data::item_t* item_slot_of(const use_context_t& context) {
  if (context.bag_item_id == 0) return nullptr;
  std::vector<data::item_t>& records = data::bag().records();
  // The sign is tested before the cast, which would turn -1 into a huge index.
  if (context.bag_item_index < 0 || static_cast<std::size_t>(context.bag_item_index) >= records.size())
    return nullptr;
  data::item_t& item = records[static_cast<std::size_t>(context.bag_item_index)];
  // The id guards against a bag that shifted since the context was filled: for index 3 and id 50,
  // a different item now at 3 gives null. The pointer reaches into the bag's vector, so it is good
  // only until that vector changes.
  return item.id == context.bag_item_id ? &item : nullptr;
}

// Until the turn code's landing search exists a thrown object lands on the first free cell
// around the focus, so that it never leaves the floor by default.
std::optional<grid_point_t> land_near_focus(system_t& world, const grid_rect_t& focus,
                                            const unit::unit_t& user, const unit::litem_t& object) {
  if (object.info == nullptr) return std::nullopt;
  const free_cell_t cell =
      find_free_grid_around({focus.x0, focus.z0}, user.dir, item_placement_query(world, *object.info));
  if (!cell.found) return std::nullopt;
  return grid_point_t{cell.x, cell.z};
}

payer_t payer_of(const unit::unit_t& user, bool is_player, bool is_companion) {
  (void)user;
  if (is_player) return payer_t::player;
  return is_companion ? payer_t::companion : payer_t::other;
}

// The bag consumption step: the first offered item of the used id that may be taken.
void consume_from_bag(const use_context_t& context) {
  data::item_list_t& bag = data::bag();
  const std::size_t size = bag.records().size();
  if (size == 0) return;
  item_taker_t taker;
  taker.wanted = context.item_id;
  consume_bag_item(size, context.point_or_index, [&](std::size_t index) {
    std::vector<data::item_t>& records = bag.records();
    // The index is tested against the bag's present size at each call, not against the size handed
    // over at the start.
    return index < records.size() && taker(records[index]);
  });
}

// The targets the use handled, each with whether its record shows a hit.
void note_hits(const act::action_t& order, const targets_t& targets,
               std::vector<hit_record_t>& hits) {
  for (target_entry_t* target : targets) {
    const std::int32_t serial = target->unit->serial;
    const auto record = std::find_if(order.subjects.begin(), order.subjects.end(),
                                     [serial](const act::subject_t& s) { return s.serial == serial; });
    // A target without a record counts as not hit, and so does level 1; hits start at level 2. The
    // changed mark is kept apart, so a target can be noted as changed without a hit.
    const bool hit = record != order.subjects.end() && record->hit_level >= 2;
    hits.push_back({target->unit, hit, target->changed != 0});
  }
}

// What a use fills and empties again, lent with its room kept: every unit that acts runs a use
// each turn. A use started while another runs is lent a room of its own.
struct use_room_t {
  skill_targets_t found;
  hit_area_t area;
  effect_list_t effects;
  owned_targets_t owned;
  use_t use;
  std::vector<hit_record_t> hits;
  reaction_use_t reactions;

  // The act, user and context pointers refer to objects of a single call, so they are nulled
  // before the room is lent again. The target list holds bare pointers into `owned` and is emptied
  // first. Resetting the reactions' user keeps an idle room from holding a unit alive.
  void clear() {
    found.clear();
    area.cells.clear();
    area.units.clear();
    effects.records.clear();
    use.actions.clear();
    use.targets.clear();
    use.required_all.clear();
    use.required_any.clear();
    use.act = nullptr;
    use.user = nullptr;
    use.context = nullptr;
    owned.clear();
    hits.clear();
    reactions.user.reset();
  }
};

container_lender_t<use_room_t>& use_rooms() {
  // One lender per thread, so uses on different threads don't share rooms and need no lock here.
  static thread_local container_lender_t<use_room_t> rooms;
  return rooms;
}

}  // namespace

// A null skill returns before anything is written. Past step 3 `act_out` holds the order even when
// the use ends with 0, so a filled `act_out` doesn't prove that the use was performed.
std::int32_t execute_skill(act::orders_t& orders, std::shared_ptr<act::action_t>& act_out, unit::unit_t& user,
                           std::uint8_t& redirected, use_context_t& context, const use_flags_t* flags,
                           std::int32_t forced, std::int32_t user_option, std::int32_t* result_out,
                           const std::uint8_t* options, const void* reserved, use_collector_t* collector,
                           const std::shared_ptr<skill_targets_t>& given_targets,
                           const std::shared_ptr<warping_t>& warp, std::int32_t filter_mode_a,
                           std::int32_t filter_mode_b) {
  (void)reserved;
  (void)collector;
  // A use without a record has nothing to resolve: refused like a use without targets.
  if (context.skill == nullptr) return 0;
  const info::skillinf_t& base = *context.skill;
  // The second skill, when given, supplies the flags, motion and area id, while the base record
  // still decides whether the use is a throw and which id is reported for defeats and once-only
  // skills.
  const info::skillinf_t& effective = context.second_skill != nullptr ? *context.second_skill : base;
  const info::skillinf_t* header = is_throw(base) ? &base : nullptr;
  const std::uint8_t use_options = options != nullptr ? *options : 0;

  // 1.
  const std::shared_ptr<unit::unit_t> user_ref = user.shared_unit();
  system_t* world = user.owner;
  const std::shared_ptr<unit::player_unit_t> player = world != nullptr ? world->get_player() : nullptr;
  const bool is_player = player != nullptr && player.get() == &user;
  const bool is_companion = !is_player && (user.type & 0x02) != 0;
  // Both values are taken before a step can alter the user: the reactions need the earlier
  // inactive state, and step 29 compares the area to tell whether the user moved.
  const bool was_inactive = user.inactive;
  const grid_rect_t area_before = user.area;

  // 2.
  const use_flags_t use_flags = flags != nullptr ? *flags : roll_use_flags(user, context);
  bool rolled_forced = false;
  if (use_flags.random_direction) {
    turn_at_random(user);
    redirected = 1;
    // A random turn forces the use, so it is performed even when nothing stands in the new
    // direction. The turn comes before step 3 because the order's facing and the target resolution
    // both read `user.dir`.
    rolled_forced = true;
  }

  // 3.
  std::shared_ptr<act::action_t> order = make_action_order(user, context.floor_object_record != nullptr, warp,
                                                           use_options, effective, context.extra_value);
  order->user.redirected = redirected != 0;
  order->user.option = user_option == 1;
  order->user.facing = user.dir;
  act_out = order;
  order->motion_key = effective.motion_key == kOwnMotion ? effective.id : effective.motion_key;

  // 4.
  substitute_motion(*order, user, effective.id);

  // 5.
  bool deferred_announcement = false;
  if ((use_options & 0x01) != 0) {
    const announcement_request_t request{context.announcement_message, context.name_byte, context.name_race};
    deferred_announcement = announce_use(*order, user, base, effective, request);
  }

  // 6. No unit gives a target hint yet: the resolution flag is the record's own.
  const range_key_t hint;
  const bool resolution_flag = (effective.flags_84 & 0x40) != 0;

  // 7.
  const std::int32_t area_id = effective.area_id != 0 ? effective.area_id : kAreaDefault;
  const battle_generator_t generator = battle_generator(area_id, user);
  area_selector_t selector;
  selector.area_id = area_id;
  selector.generator = generator.generator();
  // A forced use goes through the phases and counts as performed with an empty target list. With
  // `forced` 0, no random turn, an ordinary area and no warp this is false, and the use then needs
  // a target record to be performed.
  const bool is_forced = forced == 1 || rolled_forced || always_forced(area_id) || warp != nullptr;

  // 8.
  const auto room = use_rooms().lend();
  skill_targets_t& found = room->found;
  if (given_targets) {
    // Given targets are copied into the room, so the caller's object is not the one later steps
    // work on.
    found = *given_targets;
    order->given_targets = true;
  } else {
    compute_skill_targets(found, base, hint, resolution_flag, user, user.dir, is_forced, use_flags.passive132,
                          false, selector);
  }

  // 9.
  const std::shared_ptr<unit::unit_t> aim = context.partner.lock();
  hit_area_t& area = room->area;
  // A partner below 1.0 hit points is passed as no aim: one left with 0.5 counts as dead here.
  choose_hit_area_into(area, found, user, aim && aim->get_raw_hp() >= 1.0 ? aim.get() : nullptr);
  if (is_throw(base)) keep_isolated_throw_targets(area, user);
  order_targets(area.units, user, effective);
  // The focus is stored on the order because the shot path and the landing of a thrown object read
  // it from there in step 22.
  order->aim_area = area.focus;
  order->focus_cells.assign(area.cells.begin(), area.cells.end());
  // The deferred line depends on the records of the resolved units, so it can't be written in step
  // 5.
  if (deferred_announcement) announce_deferred(*order, user, area.units);
  if (is_player) note_player_use_targets(user, !area.units.empty());

  target_entry_t user_entry(user_ref);
  owned_targets_t& owned = room->owned;
  use_t& use = room->use;
  use.act = order.get();
  use.user = &user_entry;
  use.context = &context;
  touched_items_t touched;
  defeat_context_t defeats;
  defeats.world = world;
  defeats.skill_id = base.id;
  std::vector<std::shared_ptr<unit::unit_t>> fallen;
  std::int32_t result = 1;
  std::int32_t stage = 1;
  std::vector<hit_record_t>& hits = room->hits;
  worded_conditions_t worded(turn_pool(world));

  const bool has_targets = !area.units.empty();
  // An unforced use without targets skips steps 10 to 18, and with them the pending piece, which
  // stays with the world.
  if (has_targets || is_forced) {
    if (world != nullptr) carry_pending_piece(*world, *order, base);
    // 10.
    make_target_snapshots(area.units, owned, use.targets);
    // The ids noted here are the baseline for wording condition changes, so they are taken before
    // an action runs.
    note_worded_conditions(worded, user_entry);
    note_worded_conditions(worded, use.targets);
    effect_list_t& list = room->effects;
    make_use_actions_into(list, use, touched, effective, base, header);
    // This sort comes after `order_targets` and so has the last word on the order in which the
    // targets are resolved.
    if (list.companions_first) sort_companions_first(use.targets);

    // 11.
    run_before_compute(use);
    // Only entries not noted yet are added. Targets noted above keep their older ids, so a
    // condition changed by the before-compute phase still shows up as a change.
    note_worded_conditions(worded, use.targets);

    // 12.
    reaction_use_t& reactions = room->reactions;
    make_reaction_use_into(reactions, user_ref, base, effective, context, context.reaction_skills != 0,
                           !was_inactive);
    target_pass_t pass;
    pass.use = &use;
    pass.base = &base;
    pass.effective = &effective;
    pass.filter_a = filter_mode_a;
    pass.filter_b = filter_mode_b;
    pass.user_was_inactive = was_inactive;
    pass.reactions_allowed = reactions.reactions_allowed;
    // The hooks capture locals of this block and of the call by reference, so the pass must not
    // outlive them. They are set before `resolve_targets`, since an empty hook does nothing.
    per_target_hooks_t& hooks = pass.hooks;
    hooks.messages = [&](act::subject_t&, target_entry_t& target) {
      append_target_lines(*order, *target.unit, target.theft_message != 0, target.money_message != 0);
    };
    // A hook keeps two addresses at most, which std::function holds without the heap.
    hooks.throw_miss = [&order, &pass](act::subject_t& record, target_entry_t& target, bool) {
      append_throw_miss(*order, *target.unit, *pass.base, *pass.effective, record.hit_level);
    };
    hooks.reactions = [&](act::subject_t& record, target_entry_t& target) {
      if (world != nullptr) queue_target_reactions(*world, reactions, record, target);
    };
    wire_presentation_hooks(hooks, *order, worded);
    // Three references would exceed the two addresses a hook may keep, so they are bundled and the
    // hook captures the bundle's address alone. The bundle must stay in scope while the pass runs.
    const struct {
      defeat_context_t& defeats;
      act::action_t& order;
      unit::unit_t& user;
    } judged{defeats, *order, user};
    hooks.classify = [&judged](act::subject_t& record, target_entry_t& target) {
      return classify_target_record(judged.defeats, judged.order, record, &judged.user, target.unit);
    };
    hooks.queue_removal = [&](const std::shared_ptr<unit::unit_t>& unit) {
      // The unit leaves the map at once, while `fallen` keeps a shared reference so that it still
      // exists when step 18 removes it in the order.
      if (world != nullptr) world->units.erase(unit->serial);
      unit::note_unit_map_change();
      fallen.push_back(unit);
    };
    resolve_targets(pass);

    // 13.
    if (user.has_passive(160) && (user.type & 0xFF) != 0) join_passive160(pass, owned);

    // 14.
    run_after_compute(pass);

    // Hits are read after the after-compute phase and before step 20 empties the targets. Each
    // entry holds its own unit reference, so the list stays usable for the check at the end.
    if (result_out != nullptr) note_hits(*order, use.targets, hits);

    // 15.
    finish_user_result(pass);
    // The pass ends with this block, but step 22 needs its stage and the caller its result.
    stage = pass.stage;
    result = pass.result;

    // 16.
    if (!context.act_order_list.empty()) order->listed_serials = context.act_order_list;

    // 18.
    if (!fallen.empty()) {
      const use_presentation_t present = [](act::subject_t& record, unit::unit_t& unit, bool) {
        record.area = unit.area;
      };
      remove_fallen_units(*order, user, fallen, present);
    }
  }

  // 20.
  use.actions.clear();
  use.targets.clear();
  owned.clear();

  // 21.
  const bool performed = is_forced || !order->subjects.empty();

  // 22.
  const std::shared_ptr<unit::litem_t> thrown = context.floor_item.lock();
  bool throw_moved = false;
  if (world != nullptr) {
    // A throw needs more than other uses to trace its path: an object, a subject record and a
    // stage other than 1, meaning that a target reached the hit check.
    if (is_player && performed && (effective.flags_86 & 0x10) != 0 &&
        (!is_throw(base) || (thrown && !order->subjects.empty() && stage != 1)))
      trace_shot_path(*world, *order, user, effective, order->aim_area, order->focus_cells);
    data::item_t* slot = item_slot_of(context);
    pass_item_slot(*order, slot, is_forced, is_throw(base), touched, [](data::item_t*) { return true; }, {});
    // The landing doesn't ask for `performed`, so an object thrown at nothing still comes down.
    if (is_throw(base) && thrown) {
      const grid_rect_t focus = order->aim_area;
      const landing_search_t search = [world, focus](const unit::unit_t& thrower,
                                                     const unit::litem_t& object) {
        return land_near_focus(*world, focus, thrower, object);
      };
      land_thrown_object(*world, *order, user, base, thrown, search, {});
      throw_moved = true;
    }
  }

  // 23.
  if (!performed) {
    // A throw that moved or removed its object still shows its landing.
    if (throw_moved) orders.push_back(order);
    return 0;
  }

  // 24 - 26.
  const payer_t payer = payer_of(user, is_player, is_companion);
  pay_use_costs(*order, user, payer, base, effective, use_options);
  note_use_in_reserves(user, payer, base);
  mark_untouched_targets(*order, effective);
  if (warp) {
    // The followed unit is taken before `finish()`, so the memory copied afterwards belongs to the
    // unit the warp named until then.
    const std::shared_ptr<unit::unit_t> named = warp->followed;
    warp->finish();
    if (dynamic_cast<unit::npc_unit_t*>(&user) != nullptr) copy_warp_memory(user, named.get());
  }
  // The entry is looked up again instead of reusing the pointer from step 22, which a bag changed
  // in between would leave stale.
  note_item_use(*order, item_slot_of(context), context.bag_item_index);
  // The item is used up by one path only: a bag entry through its index, otherwise a carried
  // object. A thrown object is left out because step 22 has already dealt with it.
  if (context.point_or_index != kNoPointOrIndex) {
    consume_from_bag(context);
  } else if (thrown && !is_throw(base) && world != nullptr) {
    consume_carried_object(*world, *order, thrown);
  }

  if (result_out != nullptr) {
    // Without a flick check installed the result is 0.
    const auto& flick_check = rule_hooks().weapon_flick_check;
    *result_out = flick_check && flick_check(user, context, hits) ? 1 : 0;
  }

  // 27.
  orders.push_back(order);
  // Defeats follow the use's own order in the list, so the use comes before the defeats it caused.
  for (std::shared_ptr<act::order_t>& defeat : defeats.orders) orders.push_back(std::move(defeat));

  // 29.
  if (auto* npc = dynamic_cast<unit::npc_unit_t*>(&user)) {
    // A moved user with a non-zero low type byte gets the refresh written onto its own order. An
    // NPC that stayed in place updates through the order list, and a user that is no NPC and
    // stayed does nothing.
    if ((user.type & 0xFF) != 0 && !(user.area == area_before)) {
      refresh_npc_awareness(*order, user);
    } else {
      npc->update_awareness(orders, false, nullptr);
    }
    if (ai_t* ai = npc->get_ai(); ai != nullptr && ai->once_only_tracked)
      ai->used_once_skills.insert(base.id);
  } else if ((user.type & 0xFF) != 0 && !(user.area == area_before)) {
    refresh_npc_awareness(*order, user);
  }

  // 30.
  return result;
}

}  // namespace velkor::battle::logic
