/*
 * Creates, cancels and counts down the reservations in the shared table. before_compute stores a
 * counter of 2d + 1, and each turn step takes 2 or 1 off until nothing is left, when the record
 * goes to end_reservation.
 */
#include "battle/logic/actions/timed_reservations.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "battle/core/system.h"
#include "battle/logic/actions/reservation_consumers.h"
#include "battle/logic/movement/unit_moves.h"
#include "data/sections/reserves.h"

namespace velkor::battle::logic {
namespace {

using record_t = data::reserve_t<0>;

// Bit 23 marks an effect record; the reservation keeps the skill's own id.
constexpr std::int32_t kReserveIdMask = static_cast<std::int32_t>(0xff7fffffu);

// 2d + 1 in 64 bits, held at INT_MAX: a record's duration near the int range must not wrap
// into a negative counter that ends the reservation at once.
std::int32_t reserve_counter(std::int32_t duration) {
  // A duration of 3 gives 7: at 2 per step it runs 5, 3, 1, -1 and ends on the fourth step, at 1
  // per step on the seventh. A duration of 0 ends on the first.
  const std::int64_t counter = std::int64_t{duration} * 2 + 1;
  return static_cast<std::int32_t>(std::min<std::int64_t>(counter, INT_MAX));
}

template <int Kind>
std::unique_ptr<record_t> make_reserve_record(const unit::unit_t& owner, std::int32_t id,
                                              std::int32_t counter, const info::skillinf_t& effect) {
  if constexpr (Kind == 1) return std::make_unique<data::reserve_t<1>>(owner.serial, id, counter);
  if constexpr (Kind == 2)
    return std::make_unique<data::reserve_t<2>>(owner.serial, id, counter, effect.params[2]);
  if constexpr (Kind == 3)
    return std::make_unique<data::reserve_t<3>>(owner.serial, id, counter, owner.area.x0, owner.area.z0);
}

}  // namespace

template <int Kind>
bool reserve_t<Kind>::before_compute(const targets_t&) {
  if (record == nullptr) return true;
  const std::int32_t duration = record->params[1];
  if (duration < 0) {
    cancel_reservations_by_id(Kind, record->params[0], act);
    return true;
  }
  if (user == nullptr || !user->unit) return true;
  // A cancelling effect compares with its own params[0] and has no such fallback, so it must name
  // the stored id there.
  const std::int32_t id = record->params[0] != 0 ? record->params[0] : (record->id & kReserveIdMask);
  data::reserves().records.emplace(
      Kind, make_reserve_record<Kind>(*user->unit, id, reserve_counter(duration), *record));
  // Parking must follow the emplace, because the record takes the owner's cell from its current
  // area.
  if constexpr (Kind == 3) {
    if (act != nullptr) park_user(*act, *user);
  }
  return true;
}

// The member bodies live in this source file, so the header's extern declarations need these
// instantiations to link.
template class reserve_t<1>;
template class reserve_t<2>;
template class reserve_t<3>;

void count_down_reservations(system_t& system, act::orders_t& orders, const std::shared_ptr<unit::unit_t>&) {
  auto& records = data::reserves().records;
  for (auto at = records.begin(); at != records.end();) {
    if (!at->second) {
      at = records.erase(at);
      continue;
    }
    record_t& record = *at->second;
    const auto owner = system.units.find(record.unit);
    // An owner no longer in the unit map counts as not slowed and loses 2 per step.
    const bool slowed = owner != system.units.end() && owner->second && owner->second->test_passive_27() != 0;
    const std::int64_t left = std::int64_t{record.span} - (slowed ? 1 : 2);
    if (left > 0) {
      record.span = static_cast<std::int32_t>(left);
      ++at;
      continue;
    }
    // Detached first, so code reached from end_reservation does not meet this entry again.
    std::unique_ptr<record_t> ended = std::move(at->second);
    at = records.erase(at);
    end_reservation(*ended, system, orders);
  }
}

}  // namespace velkor::battle::logic
