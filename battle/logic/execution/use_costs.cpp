/*
 * Carries out the closing steps of a skill use as separate functions tied together by the act
 * order: each changes the world, the player's pools or the position memory, and most also leave a
 * suborder, move record or subject on the order to show it. Choices made by the turn code arrive
 * as callbacks, and a missing one for the item slot or the throw counts as a refusal. The order of
 * calls matters where the act order is read back: pay_use_costs reads its outcome,
 * land_thrown_object its aim area, and pass_item_slot whether it has subjects, a list that
 * consume_carried_object can lengthen.
 */
#include "battle/logic/execution/use_costs.h"

#include <algorithm>
#include <cmath>

#include "battle/act/action.h"
#include "battle/act/orders/markers/shot_path.h"
#include "battle/act/orders/gauges/unit_display_orders.h"
#include "battle/core/system.h"
#include "battle/logic/context/record_fields.h"
#include "battle/logic/orders/show_log.h"
#include "battle/logic/execution/use_announcement.h"
#include "battle/stratum/grid.h"
#include "battle/unit/player.h"
#include "battle/unit/valet.h"
#include "data/sections/reserves.h"
#include "vlib/log.h"

namespace velkor::battle::logic {
namespace {

// A paid pool is never stored below 0; reaching here means the affordability test let it pass.
template <class Value>
Value at_least_zero(Value value, const char* pool) {
  if (value >= Value{0}) return value;
  LogPrintf("pay_use_costs: error. %s would fall below 0; stored as 0.", pool);
  return Value{0};
}

// How a thrown object's flight ends: on its cell, shattered with a crash, or simply gone.
constexpr std::int32_t kLands = 0;
constexpr std::int32_t kVanishes = 1;
constexpr std::int32_t kShatters = 3;

// The thrown object flies from the thrower's cell along the throw's arc (the float at offset 52;
// none at 0.01 or below), bouncing by the float at offset 56. The flight time spreads over the
// cells flown, so the presentation's lead grows with the distance.
std::shared_ptr<act::move_record_t> thrown_flight(const info::skillinf_t& base,
                                                  const std::shared_ptr<unit::litem_t>& object,
                                                  grid_point_t from, grid_point_t to, std::int32_t outcome) {
  auto flight = std::make_shared<act::move_record_t>();
  const double distance = std::hypot(static_cast<double>(to.x) - from.x, static_cast<double>(to.z) - from.z);
  const double time = throw_flight_time(base, distance);
  flight->unit = object->serial;
  flight->count = static_cast<float>(distance);
  flight->from_cell = from;
  flight->to_cell = to;
  flight->landing_cell = to;
  flight->handle = object;
  flight->arc = base.factors[0];
  // The time for one cell of flight. A throw from (0,0) to (3,4) at speed 10 covers 5 cells in
  // 0.5, so each takes 0.1; without an arc the time is 1 and each takes 0.2. Up to one cell the
  // whole time is kept, which also keeps a distance of 0 out of the division.
  flight->step_time = static_cast<float>(distance > 1.0 ? time / distance : time);
  flight->bounce = base.factors[1];
  flight->outcome = outcome;
  flight->thrown = 1;
  return flight;
}

// Adds voice cues only when the payment crosses one of the marks of tp_source_kind; otherwise
// shown.cues stays as it was. Both TP values are needed, since the new one alone can't tell a
// crossing from already being low.
void add_tp_sources(act::show_consumed_t& shown, const unit::unit_t& unit, std::int32_t old_tp,
                    std::int32_t new_tp) {
  const std::int32_t kind = tp_source_kind(old_tp, new_tp);
  if (kind == 0) return;
  const auto sources =
      std::make_shared<std::vector<unit::object_t::effect_source_t>>(unit.collect_effect_sources(kind));
  shown.cues = std::make_shared<std::vector<sound::voice_t>>();
  for (const unit::object_t::effect_source_t& source : *sources)
    shown.cues->push_back(sound::voice_t{source.source_id, source.zero, source.kind});
}

// Without a world or a difficulty record nothing is waived, so the cost is paid. The player's
// payment asks with 0x02 for MP and 0x20 for TP.
bool difficulty_waives(const system_t* world, std::uint8_t mask) {
  return world != nullptr && world->difficulty != nullptr && (byte_at(world->difficulty, 192) & mask) != 0;
}

}  // namespace

std::vector<grid_point_t> shot_path_cells(const unit::unit_t& user, const info::skillinf_t& effective,
                                          const grid_rect_t& focus,
                                          std::span<const grid_point_t> focus_cells) {
  std::vector<grid_point_t> cells;
  const bool traced_attack = effective.effect_kind == 2 && (byte_at(&effective, 34) & 0x40) != 0;
  const grid_rect_t& from = user.area;
  // Areas exclude their x1 and z1 edges, so the + 1 turns the gap into a distance in cells: a user
  // at x 2..3 has gap 1 to a focus starting at 3 and gap 3 to one starting at 5. The 64-bit sums
  // can't overflow on extreme coordinates.
  const std::int64_t gap_x = std::max<std::int64_t>(
      {0, std::int64_t{focus.x0} - from.x1 + 1, std::int64_t{from.x0} - focus.x1 + 1});
  const std::int64_t gap_z = std::max<std::int64_t>(
      {0, std::int64_t{focus.z0} - from.z1 + 1, std::int64_t{from.z0} - focus.z1 + 1});
  if (!traced_attack || std::max(gap_x, gap_z) <= 1) return cells;
  const auto add = [&cells](grid_point_t cell) {
    if (std::find(cells.begin(), cells.end(), cell) == cells.end()) cells.push_back(cell);
  };
  const std::int64_t dx = std::int64_t{focus.x0} - from.x0;
  const std::int64_t dz = std::int64_t{focus.z0} - from.z0;
  // The user's size comes from its info record and the focus's from its rectangle. A user without
  // info takes the sampled route below.
  const bool one_cell_user = user.info != nullptr && unit::info_int(user.info, 16) == 1;
  const bool one_cell_focus = focus.x1 - focus.x0 == 1 && focus.z1 - focus.z0 == 1;
  if (one_cell_user && one_cell_focus && (dx == 0 || dz == 0 || std::llabs(dx) == std::llabs(dz))) {
    const std::int32_t sx = static_cast<std::int32_t>((dx > 0) - (dx < 0));
    const std::int32_t sz = static_cast<std::int32_t>((dz > 0) - (dz < 0));
    // Starts one step out and stops before the focus, so neither end is in the path: from (2,2) to
    // (5,5) it gives (3,3) and (4,4). The loop ends only because the offsets lie on one of the
    // eight lines; any other offset would step past the focus.
    for (grid_point_t cell{from.x0 + sx, from.z0 + sz}; cell.x != focus.x0 || cell.z != focus.z0;
         cell = {cell.x + sx, cell.z + sz}) {
      add(cell);
    }
    return cells;
  }
  const double cx = (static_cast<double>(from.x0) + from.x1) / 2.0;
  const double cz = (static_cast<double>(from.z0) + from.z1) / 2.0;
  // Samples run from the centre of the user's area to the centre of each focus cell. Unlike the
  // stepped walk they also take in cells of the user's own area and the focus cell itself. A
  // length of 0 never enters the inner loop, so nothing is divided by it.
  for (grid_point_t target : focus_cells) {
    const double vx = target.x + 0.5 - cx;
    const double vz = target.z + 0.5 - cz;
    const double length = std::sqrt(vx * vx + vz * vz);
    for (double d = 0.25; d < length; d += 0.25) {
      // Rounding down keeps negative coordinates in their own cell: -0.5 belongs to cell -1, where
      // a plain cast would give 0.
      add({static_cast<std::int32_t>(std::floor(cx + vx * d / length)),
           static_cast<std::int32_t>(std::floor(cz + vz * d / length))});
    }
  }
  return cells;
}

std::vector<grid_point_t> trace_shot_path(system_t& world, act::action_t& action, const unit::unit_t& user,
                                          const info::skillinf_t& effective, const grid_rect_t& focus,
                                          std::span<const grid_point_t> focus_cells) {
  std::vector<grid_point_t> cells = shot_path_cells(user, effective, focus, focus_cells);
  // An empty path leaves both the world and the act order unchanged.
  if (cells.empty()) return cells;
  if (!world.flagged_cells) world.flagged_cells = std::make_unique<std::vector<stratum::grid_no>>();
  auto ladar = std::make_shared<act::touch_ladar_so>();
  for (grid_point_t cell : cells) {
    const stratum::grid_no number = to_grid_no(cell);
    // The floor's list grows with each traced shot. Duplicates are removed within one path only,
    // so a cell crossed by two shots can stand here twice.
    world.flagged_cells->push_back(number);
    ladar->cells.push_back(number);
  }
  action.extra_suborders.push_back(std::move(ladar));
  return cells;
}

bool pass_item_slot(act::action_t& action, data::item_t* slot, bool forced, bool is_throw,
                    item_set_t& shared, const slot_acceptor_t& accepts, const follow_up_step_t& follow_up) {
  // A throw needs at least one subject even when forced; a forced use of another sort passes
  // without one.
  const bool passes = (forced && !is_throw) || !action.subjects.empty();
  if (slot != nullptr && passes && accepts && accepts(slot)) shared.insert(slot);
  // The test is on the shared set, not on this slot: an item that joined in an earlier call still
  // queues the follow-up when this slot is null or refused.
  if (shared.empty() || !follow_up) return false;
  follow_up(action, shared);
  return true;
}

void note_item_use(act::action_t& action, const data::item_t* slot, std::int32_t bag_index) {
  if (slot == nullptr || action.item_use) return;
  auto record = std::make_shared<act::item_use_t>();
  record->item_id = slot->id;
  record->bag_index = bag_index;
  action.item_use = std::move(record);
}

double throw_flight_time(const info::skillinf_t& base, double distance) {
  const std::int32_t speed = base.params[0];
  // Both tests guard the division and the meaning of an arc: distance 5 at speed 10 gives 0.5,
  // while speed 0 or an arc of 0.01 gives the fixed 1.
  if (base.factors[0] > 0.01f && speed > 0) return distance / speed;
  return 1.0;
}

bool land_thrown_object(system_t& world, act::action_t& action, const unit::unit_t& user,
                        const info::skillinf_t& base, const std::shared_ptr<unit::litem_t>& object,
                        const landing_search_t& search, const landing_test_t& vanish_test) {
  if (base.effect_kind != 1 || !object) return false;
  // Written before the landing is searched, so the throw's message stands ahead of a vanishing
  // line.
  append_throw_message(action, user, base, object->item);
  const grid_point_t from{user.area.x0, user.area.z0};
  const std::optional<grid_point_t> cell = search ? search(user, *object) : std::nullopt;
  if (cell) {
    action.move = thrown_flight(base, object, from, *cell, kLands);
    // The object must have its new point before its area is read for moved_areas, or the act order
    // would carry the cell it left.
    object->point = *cell;
    world.lowers.touch();
    action.moved_areas[object->serial] = object->get_area();
    return true;
  }
  // From here the object is off the floor, yet the lines below still read it, so the caller's
  // pointer has to outlive this erase.
  world.lowers.erase_serial(object->serial);
  // The kind-61 objects: items (kinds 6 to 10) of category 0x21000061.
  const bool kind61 = object->info != nullptr && object->info->family_id == 0x21000061 &&
                      object->info->kind >= 6 && object->info->kind <= 10;
  const bool shatters = kind61 && vanish_test && vanish_test(*object);
  if (shatters) append_show_log(action, std::make_shared<const std::string>(vanishing_line(object->item)));
  // It goes where the throw aimed; a use without an aim lets it go where it was thrown from.
  const grid_rect_t& aim = action.aim_area;
  const grid_point_t to = aim.x1 > aim.x0 && aim.z1 > aim.z0 ? grid_point_t{aim.x0, aim.z0} : from;
  action.move = thrown_flight(base, object, from, to, shatters ? kShatters : kVanishes);
  return false;
}

std::int32_t tp_source_kind(std::int32_t old_tp, std::int32_t new_tp) {
  // Emptying is tested first because it also crosses the lower marks: 12 to 0 gives 0x22, not
  // 0x21. Only a crossing counts: 25 to 18 gives 0x21, but 18 to 15 gives 0.
  if (new_tp <= 0 && 0 < old_tp) return 0x22;
  if ((new_tp <= 10 && 10 < old_tp) || (new_tp <= 20 && 20 < old_tp)) return 0x21;
  return 0;
}

std::int32_t resolve_mp_cost(std::int32_t cost, std::int32_t current_mp) {
  // With 45 MP a cost of 127 becomes 45 and leaves 0. The floor of 1 keeps the cost above 0 at
  // empty MP, so the use still counts as one that pays.
  return cost == 127 ? std::max(1, current_mp) : cost;
}

bool pay_use_costs(act::action_t& action, unit::unit_t& user, payer_t payer, const info::skillinf_t& base,
                   const info::skillinf_t& effective, std::uint8_t use_options) {
  if ((use_options & 0x05) == 0x05 || payer == payer_t::other) return false;
  // A record with bit 6 of byte 86 set costs nothing while the outcome is 1 or lower, so the
  // outcome has to be settled before this call.
  if (action.outcome <= 1 && (effective.flags_86 & 0x40) != 0) return false;
  system_t* world = user.owner;
  const auto player = world != nullptr ? world->get_player() : nullptr;
  // The player's passive 68 keeps TP from being spent, and it covers a companion's use too, since
  // both draw on the same TP.
  const bool tp_kept = player && player->has_passive(68);
  const std::int32_t tp_cost = base.tp_cost;
  if (payer == payer_t::companion) {
    // A companion pays TP alone; the record's MP and DP costs are ignored for it.
    if (tp_cost <= 0 || tp_kept) return false;
    const std::int32_t old_tp = unit::get_player_tp();
    const std::int32_t new_tp = at_least_zero(old_tp - tp_cost, "TP");
    unit::valet_unit_t::set_tp(new_tp);
    auto shown = act::make_pooled_order<act::show_consumed_t>(user.serial);
    shown->tp = new_tp;
    shown->max_tp = unit::get_player_max_tp();
    add_tp_sources(*shown, user, old_tp, new_tp);
    action.extra_suborders.push_back(std::move(shown));
    return true;
  }
  auto shown = act::make_pooled_order<act::show_consumed_t>(user.serial);
  // Set by each cost that applies, even when passive 68 then spares the TP, so such a use still
  // gets its suborder, without TP values filled in here.
  bool qualifies = false;
  const std::int32_t mp_cost = resolve_mp_cost(base.mp_cost, unit::get_player_mp());
  if (mp_cost > 0 && !difficulty_waives(world, 0x02)) {
    qualifies = true;
    shown->mp = at_least_zero(unit::get_player_mp() - mp_cost, "MP");
    shown->max_mp = unit::get_player_max_mp();
    unit::set_player_mp(shown->mp);
  }
  if (base.dp_cost > 0 && (base.flags_80 & 0x20) == 0) {
    qualifies = true;
    shown->dp = at_least_zero(unit::get_player_dp() - static_cast<float>(base.dp_cost), "DP");
    unit::set_player_dp(shown->dp);
  }
  if (tp_cost > 0 && !difficulty_waives(world, 0x20)) {
    qualifies = true;
    if (!tp_kept) {
      // The old value is read before the pool is written, because the cues need both sides of the
      // change.
      const std::int32_t old_tp = unit::get_player_tp();
      shown->tp = at_least_zero(old_tp - tp_cost, "TP");
      shown->max_tp = unit::get_player_max_tp();
      unit::set_player_tp(shown->tp);
      add_tp_sources(*shown, user, old_tp, shown->tp);
    }
  }
  if (!qualifies) return false;
  action.extra_suborders.push_back(std::move(shown));
  return true;
}

void note_use_in_reserves(const unit::unit_t& user, payer_t payer, const info::skillinf_t& base) {
  // Both record bits are required, and uses by other units leave no trace in the memory.
  if ((base.flags_84 & 0x20) == 0 || (base.flags_81 & 0x08) == 0 || payer == payer_t::other) return;
  data::reserves_t& memory = data::reserves();
  const std::int32_t cell = static_cast<std::int32_t>(to_grid_no({user.area.x0, user.area.z0}));
  if (payer == payer_t::player) {
    memory.flag = true;
    // The player has a single place here, so each noted use replaces the last, while the counter
    // goes on rising.
    memory.second_value = cell;
    memory.third_value = user.dir;
    ++memory.fourth_value;
    return;
  }
  // Companions are kept apart by the id in their info record; those without info share key 0. A
  // second use under the same id overwrites the cell and direction.
  const std::int32_t id = user.info != nullptr ? unit::info_int(user.info, 0) : 0;
  memory.pair_map[id] = {cell, user.dir};
  ++memory.fifth_value;
}

void mark_untouched_targets(act::action_t& action, const info::skillinf_t& effective) {
  if ((effective.flags_76 & 0x02) == 0) return;
  for (act::subject_t& subject : action.subjects) {
    // Levels 0 and 1 count as untouched. The subject is marked rather than removed, so
    // pass_item_slot still finds the list filled.
    if (subject.hit_level < 2) subject.inactive = true;
  }
}

void copy_warp_memory(unit::unit_t& user, const unit::unit_t* named) {
  auto* npc = dynamic_cast<unit::npc_unit_t*>(&user);
  if (npc == nullptr || named == nullptr) return;
  const data::reserves_t& memory = data::reserves();
  ai_t* controller = npc->get_ai();
  // The stamps are the counters raised by note_use_in_reserves, the fourth value for the player's
  // uses and the fifth for the companions'. If the named unit has both type bits, the first one
  // decides.
  if ((named->type & 0x01) != 0) {
    controller->reaction_stamp = memory.fourth_value;
  } else if ((named->type & 0x02) != 0) {
    controller->reaction_stamp_alt = memory.fifth_value;
  }
}

bool consume_bag_item(std::size_t bag_size, std::int32_t bag_index, const bag_consumer_t& consumer) {
  if (bag_index == static_cast<std::int32_t>(0x80000000u) || bag_size == 0) return false;
  if (bag_index >= 0 && static_cast<std::size_t>(bag_index) < bag_size) {
    // With 5 items and index 3 the offers run 3, 4, then 0, 1, 2, 3, 4, so refused positions near
    // the end are offered twice. An index past the end, or a negative one other than the
    // 0x80000000 mark, goes straight to the full pass.
    for (std::size_t at = static_cast<std::size_t>(bag_index); at < bag_size; ++at) {
      if (consumer(at)) return true;
    }
  }
  for (std::size_t at = 0; at < bag_size; ++at) {
    if (consumer(at)) return true;
  }
  return false;
}

void consume_carried_object(system_t& world, act::action_t& action,
                            const std::shared_ptr<unit::litem_t>& object) {
  if (!object) return;
  // A stack of 3 becomes 2 and stays on the floor with nothing added to the act order; only the
  // last piece is taken off.
  if (object->item.count() > 1) {
    --object->item.stack_count;
    return;
  }
  world.lowers.erase_serial(object->serial);
  action.subjects.push_back({});
  act::subject_t& removal = action.subjects.back();
  removal.serial = object->serial;
  removal.area = object->get_area();
  removal.info = object->info;
  removal.result_value = act::subject_t::kTakenOff;
}

}  // namespace velkor::battle::logic
