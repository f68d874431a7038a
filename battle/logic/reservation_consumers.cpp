/*
 * Takes reservations out of the shared table and undoes what they stand for. One loop,
 * consume_reservations, picks entries by filter and passes each to a consumer. The cancelling
 * entry points write into a running action, while end_reservations_of writes into an order list.
 * Object reservations remove their floor objects, withdrawals bring the unit back, and any other
 * kind is simply dropped.
 */
#include "battle/logic/reservation_consumers.h"

#include "battle/logic/suborder_appenders.h"
#include "battle/logic/unit_moves.h"
#include "battle/unit/object.h"
#include "data/sections/reserves.h"

namespace velkor::battle::logic {
namespace {

using record_t = data::reserve_t<0>;

const data::reserve_t<2>* as_objects(const record_t& record) {
  // The record's dynamic type tells its kind; the cast gives null for another kind.
  return dynamic_cast<const data::reserve_t<2>*>(&record);
}
bool is_withdrawal(const record_t& record) {
  return dynamic_cast<const data::reserve_t<3>*>(&record) != nullptr;
}

void cancel(const record_t& record, act::action_t& action) {
  if (const data::reserve_t<2>* objects = as_objects(record); objects != nullptr && action.world != nullptr) {
    removed_objects_t removed = remove_floor_objects(*action.world, objects->value);
    // The erase is appended only if something was removed, and it takes over the serials.
    if (removed.removed) append_erase_actors(action, std::move(removed.serials));
  } else if (is_withdrawal(record)) {
    return_user(action, record.unit);
  }
}

// Erases every entry the filter accepts after handing it to the consumer; the entry leaves the
// table before the consumer runs so that a consumer never meets it again.
template <class Filter, class Consumer>
void consume_reservations(const Filter& filter, const Consumer& consume) {
  auto& records = data::reserves().records;
  for (auto at = records.begin(); at != records.end();) {
    // Empty entries are swept out on the way, whatever the filter, which therefore never sees a
    // null record.
    if (!at->second) {
      at = records.erase(at);
      continue;
    }
    if (!filter(*at->second)) {
      ++at;
      continue;
    }
    // The local pointer keeps the record alive through the consumer and frees it afterwards. Since
    // `at` already stands on the next entry, a consumer must not erase entries itself.
    std::unique_ptr<record_t> record = std::move(at->second);
    at = records.erase(at);
    consume(*record);
  }
}

}  // namespace

void cancel_all_reservations(act::action_t& action) {
  consume_reservations([](const record_t&) { return true; },
                       [&action](const record_t& record) { cancel(record, action); });
}

void cancel_reservations_of(const std::unordered_set<std::int32_t>& owners, act::action_t& action) {
  // With no owners the table is not walked, so empty entries stay too.
  if (owners.empty()) return;
  consume_reservations([&owners](const record_t& record) { return owners.contains(record.unit); },
                       [&action](const record_t& record) { cancel(record, action); });
}

void end_reservations_of(system_t& system, const unit::unit_t& unit, act::orders_t& orders) {
  consume_reservations([&unit](const record_t& record) { return record.unit == unit.serial; },
                       [&](const record_t& record) {
                         if (const data::reserve_t<2>* objects = as_objects(record))
                           remove_floor_objects_with_orders(system, objects->value, orders);
                         else if (is_withdrawal(record))
                           return_units(orders, record.unit, system, nullptr);
                       });
}

}  // namespace velkor::battle::logic
