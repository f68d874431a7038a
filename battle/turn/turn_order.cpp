/*
 * Puts a turn's companion and enemy candidates in the order their rules ask for. Both sorts build
 * a comparator of their own and share one routine, which locks the weak references, stably sorts
 * light records of them and then rearranges the references to match. Candidates that compare as
 * equal therefore keep their incoming order. The comparators remember crowding, attack scores and
 * distances as they go, so they hold good only while no unit moves or dies and must not outlive
 * their sort.
 */
#include "battle/turn/turn_order.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <limits>

#include "battle/core/system.h"
#include "battle/core/turn_memory.h"
#include "battle/core/unit_walk.h"
#include "battle/logic/targets/target_tests.h"
#include "battle/logic/movement/unit_walks.h"
#include "battle/stratum/floor_structure.h"
#include "battle/turn/unit_roles.h"
#include "battle/unit/object.h"
#include "battle/unit/skills.h"
#include "vlib/buffered_stable_sort.h"

namespace velkor::battle::turn {

namespace {

std::int32_t room_of(const system_t& system, const unit::unit_t& unit) {
  if (!system.stratum || !system.stratum->structure) return -1;
  return system.stratum->structure->room_index_at({unit.area.x0, unit.area.z0});
}

}  // namespace

bool is_gone(const std::shared_ptr<unit::unit_t>& unit) { return is_gone(unit.get()); }

// Hit points are fractional, and less than 1.0 already counts as gone: a unit at 0.5 is.
bool is_gone(const unit::unit_t* unit) { return unit == nullptr || unit->get_raw_hp() < 1.0; }

bool areas_touch(const unit::unit_t& a, const unit::unit_t& b) { return rects_touch(a.area, b.area); }

companion_order_t::companion_order_t(system_t& system, const unit::unit_t* player)
    : system_(system), player_(player), crowded_(turn_pool(&system)) {}

// The answer is remembered per unit, because the sort asks for the same unit many times and the
// search may walk the others.
bool companion_order_t::crowded(const unit::unit_t& unit) {
  const auto found = crowded_.find(&unit);
  if (found != crowded_.end()) return found->second;
  bool result = false;
  // The player's corner is compared first, which settles the matter without a search.
  if (player_ != nullptr && &unit != player_ && unit.area.x0 == player_->area.x0 &&
      unit.area.z0 == player_->area.z0) {
    result = true;
  } else {
    result = logic::find_unit_for_order_builder(system_, [&unit](unit::unit_t& other) {
      return &other != &unit && other.area.x0 == unit.area.x0 && other.area.z0 == unit.area.z0;
    });
  }
  crowded_.emplace(&unit, result);
  return result;
}

bool companion_order_t::operator()(const std::weak_ptr<unit::unit_t>& a,
                                   const std::weak_ptr<unit::unit_t>& b) {
  return before(a.lock().get(), b.lock().get());
}

bool companion_order_t::before(const unit::unit_t* a, const unit::unit_t* b) {
  const bool gone_a = is_gone(a);
  const bool gone_b = is_gone(b);
  // Gone units go last, and two gone ones are equal, as a strict ordering requires. This has to
  // come first because the lines below dereference both pointers.
  if (gone_a || gone_b) return !gone_a;
  if (!is_companion_role(*a) || !is_companion_role(*b)) return false;
  const bool crowded_a = crowded(*a);
  const bool crowded_b = crowded(*b);
  // A unit sharing its corner with another goes ahead of one that stands alone.
  if (crowded_a != crowded_b) return crowded_a;
  // The lead ranks first with -1, and a unit without a key ranks behind the keyed ones that are
  // not late. The late flag outweighs the rank: a late unit of order 1 still follows a unit
  // without a key.
  auto key = [this](const unit::unit_t& unit) -> std::pair<std::int64_t, bool> {
    if (is_lead(unit)) return {-1, false};
    const auto found = system_.valet_key_by_serial.find(unit.serial);
    if (found == system_.valet_key_by_serial.end()) return {std::numeric_limits<std::int32_t>::max(), false};
    return {found->second.order, found->second.late};
  };
  const auto [rank_a, placed_a] = key(*a);
  const auto [rank_b, placed_b] = key(*b);
  if (placed_a != placed_b) return !placed_a;
  return rank_a < rank_b;
}

enemy_order_t::enemy_order_t(system_t& system, const unit::unit_t* player)
    : system_(system),
      player_(player),
      player_room_(player != nullptr ? room_of(system, *player) : -1),
      facts_(turn_pool(&system)),
      walked_(turn_pool(&system)) {}

enemy_order_t::facts_t enemy_order_t::facts_of(const unit::unit_t* unit) const {
  facts_t facts;
  facts.unit = unit;
  facts.gone = is_gone(unit);
  // A gone unit may be null, so nothing more is read; the comparisons test this flag before using
  // other facts.
  if (facts.gone) return facts;
  facts.side_b = logic::side_byte_b(*unit);
  facts.size = unit::info_int(unit->info, 0x10);
  facts.area = unit->area;
  facts.room = room_of(system_, *unit);
  if (player_ != nullptr) {
    const std::int64_t dx = unit->area.x0 - player_->area.x0;
    const std::int64_t dz = unit->area.z0 - player_->area.z0;
    // The squared distance is enough for comparing: offsets of 3 and 4 give 25.
    facts.distance = dx * dx + dz * dz;
  }
  return facts;
}

// The facts are stored in the order of the units passed in, and before_at relies on their
// positions matching the candidates' original ones.
void enemy_order_t::take_facts(std::span<const unit::unit_t* const> units) {
  facts_.clear();
  facts_.reserve(units.size());
  for (const unit::unit_t* unit : units) facts_.push_back(facts_of(unit));
}

// Gives 1 when the standard attack reaches the player with the unit's present facing, or when any
// hostile unit is in its scope, and 0 otherwise.
std::int32_t enemy_order_t::score(const unit::unit_t& unit) const {
  // Both tests read the unit's standard attack: its range entry is looked up once.
  const logic::standard_reach_t reach = logic::standard_reach(unit);
  if (player_ != nullptr && logic::opposed_sides(unit, *player_)) {
    const info::skillinf_t* attack = unit.get_normal_attack().skillinf;
    if (attack != nullptr && logic::passes_with_reach(unit, *player_, *attack, unit.dir, reach)) return 1;
  }
  return logic::any_hostile_unit_in_scope(system_, unit, reach) ? 1 : 0;
}

std::int32_t enemy_order_t::score_of(facts_t& facts) {
  // A negative score means not worked out yet. The costly test runs only for pairs that get as far
  // as needing it.
  if (facts.score < 0) facts.score = score(*facts.unit);
  return facts.score;
}

// Negative puts a first, positive b, and zero leaves them as they came. Neither unit may be gone.
// The side bit decides before size, size before the rules for touching pairs, and those before the
// distances.
std::int32_t enemy_order_t::compare(facts_t& fa, facts_t& fb) {
  const unit::unit_t& a = *fa.unit;
  const unit::unit_t& b = *fb.unit;
  if (fa.side_b != 0 && fb.side_b != 0) {
    const bool first_a = (fa.side_b & 0x01) != 0;
    const bool first_b = (fb.side_b & 0x01) != 0;
    if (first_a != first_b) return first_a ? -1 : 1;
  }
  if (fa.size != fb.size) return fa.size < fb.size ? -1 : 1;
  if (rects_touch(fa.area, fb.area)) {
    if (player_room_ != -1 && fa.room == player_room_ && fb.room == player_room_) {
      const std::int32_t score_a = score_of(fa);
      const std::int32_t score_b = score_of(fb);
      if (score_a != score_b) return score_a > score_b ? -1 : 1;
      // Two touching units that can both attack count as equal at once; two that cannot go on to
      // the distance rules.
      if (score_a != 0) return 0;
    } else if (fa.room == -1 && fb.room == -1 && a.dir == b.dir) {
      // The unit further ahead along the shared facing moves first.
      switch (a.dir) {
        // Ahead means smaller z for facing 0, larger x for 2, larger z for 4 and smaller x for 6.
        // Of two units facing 0 at z 3 and z 5, the one at 3 goes first.
        case 0:
          if (a.area.z0 != b.area.z0) return a.area.z0 < b.area.z0 ? -1 : 1;
          return 0;
        case 2:
          if (a.area.x0 != b.area.x0) return a.area.x0 > b.area.x0 ? -1 : 1;
          return 0;
        case 4:
          if (a.area.z0 != b.area.z0) return a.area.z0 > b.area.z0 ? -1 : 1;
          return 0;
        case 6:
          if (a.area.x0 != b.area.x0) return a.area.x0 < b.area.x0 ? -1 : 1;
          return 0;
        // Other facings have no rule of their own and fall through to the distances.
        default:
          break;
      }
    }
  }
  // The sizes are equal by now, so testing one is enough. Units of any other size, and all units
  // when there is no player, are left as equal.
  if (fa.size != 1 || player_ == nullptr) return 0;
  if (fa.distance != fb.distance) return fa.distance < fb.distance ? -1 : 1;
  // Each unit's nearest distance is its own: the companions stay where they are for the sort.
  if (fa.nearest < 0) fa.nearest = nearest_of(a);
  if (fb.nearest < 0) fb.nearest = nearest_of(b);
  if (fa.nearest != fb.nearest) return fa.nearest < fb.nearest ? -1 : 1;
  return 0;
}

std::int64_t enemy_order_t::nearest_of(const unit::unit_t& unit) {
  if (!walk_taken_) {
    // The walk `nearest_distance` takes: its first run drops the gone entries, and nothing goes
    // while the sort lasts, so every later run would meet these units again.
    visit_each_companion(
        system_, [this](const std::shared_ptr<unit::npc_unit_t>& other) { walked_.push_back(other.get()); });
    walk_taken_ = true;
  }
  // This is the result when there is no other companion, and also the upper limit of what is
  // returned.
  std::int64_t distance = std::numeric_limits<std::int32_t>::max();
  for (const unit::unit_t* other : walked_) {
    // Without this, a unit that is itself in the walk would find itself at distance 0.
    if (other == &unit) continue;
    const std::int64_t dx = static_cast<std::int64_t>(unit.area.x0) - other->area.x0;
    const std::int64_t dz = static_cast<std::int64_t>(unit.area.z0) - other->area.z0;
    distance = std::min(distance, dx * dx + dz * dz);
  }
  return distance;
}

bool enemy_order_t::operator()(const std::weak_ptr<unit::unit_t>& a, const std::weak_ptr<unit::unit_t>& b) {
  return before(a.lock().get(), b.lock().get());
}

// The facts are read anew and dropped afterwards, so nothing lazily worked out here is kept;
// before_at keeps it between comparisons.
bool enemy_order_t::before(const unit::unit_t* a, const unit::unit_t* b) {
  facts_t fa = facts_of(a);
  facts_t fb = facts_of(b);
  if (fa.gone || fb.gone) return !fa.gone;
  return compare(fa, fb) < 0;
}

bool enemy_order_t::before_at(std::size_t a, std::size_t b) {
  // References, so that a score or nearest distance worked out in compare stays in the table.
  facts_t& fa = facts_[a];
  facts_t& fb = facts_[b];
  if (fa.gone || fb.gone) return !fa.gone;
  return compare(fa, fb) < 0;
}

namespace {

// Each candidate is locked once rather than at every comparison: the sort moves the locked units
// with their places and compares them as the references would.
template <class Order>
void sort_candidates(system_t& system, Order& order, candidates_t& candidates) {
  struct placed_t {
    const unit::unit_t* unit;
    // The position before sorting, used to find both the unit's facts and the reference to move.
    std::size_t at;
  };
  std::pmr::memory_resource* pool = turn_pool(&system);
  std::pmr::vector<placed_t> placed(pool);
  placed.reserve(candidates.size());
  // Only the raw pointer outlives the push, so something else must keep the units alive until the
  // sort ends. An expired reference gives null, which sorts last.
  for (std::size_t at = 0; at < candidates.size(); ++at) placed.push_back({candidates[at].lock().get(), at});
  std::pmr::vector<placed_t> buffer(pool);
  // Chosen at compile time: the enemy order offers before_at and takes the table of facts, while
  // the companion order compares the units directly.
  if constexpr (requires { order.before_at(std::size_t{}, std::size_t{}); }) {
    // The facts of each unit, read once rather than at each of its comparisons.
    std::pmr::vector<const unit::unit_t*> units(pool);
    units.reserve(placed.size());
    for (const placed_t& entry : placed) units.push_back(entry.unit);
    order.take_facts(units);
    buffered_stable_sort_with(placed.begin(), placed.end(), buffer, [&order](const placed_t& a, const placed_t& b) {
      return order.before_at(a.at, b.at);
    });
  } else {
    buffered_stable_sort_with(placed.begin(), placed.end(), buffer, [&order](const placed_t& a, const placed_t& b) {
      return order.before(a.unit, b.unit);
    });
  }
  // The references are moved aside first, since writing in place would overwrite ones still
  // needed. With sorted positions 2, 0, 1, the first slot receives the old third reference.
  candidates_t unsorted(std::make_move_iterator(candidates.begin()), std::make_move_iterator(candidates.end()),
                        pool);
  for (std::size_t i = 0; i < placed.size(); ++i) candidates[i] = std::move(unsorted[placed[i].at]);
}

}  // namespace

// Without a player, only other units can make a companion crowded.
void sort_companions(system_t& system, const unit::unit_t* player, candidates_t& candidates) {
  companion_order_t order(system, player);
  sort_candidates(system, order, candidates);
}

// Without a player, the attack scores and distances drop out; the side bit, the size and the rule
// for touching units outside rooms still apply.
void sort_enemies(system_t& system, const unit::unit_t* player, candidates_t& candidates) {
  enemy_order_t order(system, player);
  sort_candidates(system, order, candidates);
}

}  // namespace velkor::battle::turn
