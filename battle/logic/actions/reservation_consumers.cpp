/*
 * Takes pending reservations out of the shared table and settles what they left in the battle. The
 * bulk functions differ in their filter and in whether they cancel into a running action or end
 * into separate orders; they share one walk that detaches an entry before handling it. The
 * record's dynamic type picks the work: floor objects are removed, a withdrawn unit is brought
 * back, and a plain mark just disappears.
 */
#include "battle/logic/actions/reservation_consumers.h"

#include "battle/core/system.h"
#include "battle/logic/orders/suborder_appenders.h"
#include "battle/logic/movement/unit_moves.h"
#include "battle/unit/object.h"
#include "data/sections/reserves.h"

namespace velkor::battle::logic {
namespace {

using record_t = data::reserve_t<0>;

// The put-back starts from the battle's relocation point, which nothing else sets while a
// withdrawn unit returns: without the record's cell it would aim at the invalid point.
class return_point_t {
 public:
  // Puts the record's cell in place of the relocation point for the lifetime of this object; the
  // old point is kept for the destructor.
  return_point_t(system_t& world, const data::reserve_t<3>& record) : follow_ups_(world.follow_ups) {
    saved_ = {follow_ups_.relocation_x, follow_ups_.relocation_z};
    follow_ups_.relocation_x = record.value;
    follow_ups_.relocation_z = record.second_value;
  }
  ~return_point_t() {
    follow_ups_.relocation_x = saved_.x;
    follow_ups_.relocation_z = saved_.z;
  }
  // A copy would write the saved point back a second time, possibly over a newer one.
  return_point_t(const return_point_t&) = delete;
  return_point_t& operator=(const return_point_t&) = delete;

 private:
  follow_ups_t& follow_ups_;
  grid_point_t saved_;
};

// Erases every entry the filter accepts after handing it to the consumer; the entry leaves the
// table before the consumer runs so that a consumer never meets it again.
template <class Filter, class Consumer>
void consume_reservations(const Filter& filter, const Consumer& consume) {
  auto& records = data::reserves().records;
  for (auto at = records.begin(); at != records.end();) {
    // Empty slots are dropped on the way, so the filter never gets a null record.
    if (!at->second) {
      at = records.erase(at);
      continue;
    }
    if (!filter(*at->second)) {
      ++at;
      continue;
    }
    std::unique_ptr<record_t> record = std::move(at->second);
    // `at` already stands on the next entry while the consumer runs, so a consumer must not erase
    // that entry.
    at = records.erase(at);
    consume(*record);
  }
}

}  // namespace

void cancel_reservation(const record_t& record, act::action_t& action) {
  // Both settling steps need the world. Without it the record is simply dropped, as the bulk walk
  // has already removed it from the table.
  if (action.world == nullptr) return;
  if (const auto* objects = dynamic_cast<const data::reserve_t<2>*>(&record)) {
    removed_objects_t removed = remove_floor_objects(*action.world, objects->value);
    // The erase suborder is added only when objects were really removed.
    if (removed.removed) append_erase_actors(action, std::move(removed.serials));
  } else if (const auto* withdrawal = dynamic_cast<const data::reserve_t<3>*>(&record)) {
    // The guard needs a name: an unnamed temporary would restore the old point before return_user
    // runs.
    const return_point_t point(*action.world, *withdrawal);
    return_user(action, record.unit);
  }
}

void end_reservation(const record_t& record, system_t& system, act::orders_t& orders) {
  if (const auto* objects = dynamic_cast<const data::reserve_t<2>*>(&record)) {
    remove_floor_objects_with_orders(system, objects->value, orders);
  } else if (const auto* withdrawal = dynamic_cast<const data::reserve_t<3>*>(&record)) {
    const return_point_t point(system, *withdrawal);
    return_units(orders, record.unit, system, nullptr);
  }
}

void cancel_all_reservations(act::action_t& action) {
  consume_reservations([](const record_t&) { return true; },
                       [&action](const record_t& record) { cancel_reservation(record, action); });
}

void cancel_reservations_of(const std::unordered_set<std::int32_t>& owners, act::action_t& action) {
  // No owner can match an empty set, so the walk is skipped.
  if (owners.empty()) return;
  consume_reservations([&owners](const record_t& record) { return owners.contains(record.unit); },
                       [&action](const record_t& record) { cancel_reservation(record, action); });
}

void cancel_reservations_by_id(std::int32_t kind, std::int32_t id, act::action_t* action) {
  consume_reservations([kind, id](const record_t& record) { return record.kind == kind && record.id == id; },
                       [action](const record_t& record) {
                         // Without an action the entry still leaves the table, but its floor
                         // objects or withdrawn unit are not handled.
                         if (action != nullptr) cancel_reservation(record, *action);
                       });
}

void end_reservations_of(system_t& system, const unit::unit_t& unit, act::orders_t& orders) {
  consume_reservations([&unit](const record_t& record) { return record.unit == unit.serial; },
                       [&](const record_t& record) { end_reservation(record, system, orders); });
}

}  // namespace velkor::battle::logic
