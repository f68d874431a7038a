/*
 * Fills in the subject fields of a top-level order in one of two forms. The single form names one
 * serial, and the list form leaves the subject at 0 and names its units in the list. The scoped
 * and paired setters fall back to the single form with a barrier when given null.
 */
#include "battle/logic/orders/order_subjects.h"

#include "battle/unit/object.h"
#include "vlib/kept_spares.h"

namespace velkor::battle::logic {

// The unit comes first and repeats are kept: serial 7 with scope 7, 9 gives 7, 7, 9.
std::vector<std::int32_t> make_scope_subject_list(const unit::unit_t& unit, const scope_serials_t& scope) {
  std::vector<std::int32_t> subjects;
  subjects.reserve(scope.size() + 1);
  subjects.push_back(unit.serial);
  subjects.insert(subjects.end(), scope.begin(), scope.end());
  return subjects;
}

void set_single_subject(act::toppable_t& order, std::int32_t serial, std::uint8_t barrier) {
  order.subject = serial;
  order.units.clear();
  order.chained = 0;
  order.barrier = barrier;
}

void set_scope_subjects(act::toppable_t& order, const unit::unit_t& unit, const scope_serials_t* scope) {
  // Only a null scope counts as none; an empty one still takes the list form, naming the unit
  // alone.
  if (scope == nullptr) return set_single_subject(order, unit.serial, 1);
  set_single_subject(order, 0, 0);
  order.units = make_scope_subject_list(unit, *scope);
}

void set_paired_subjects(act::toppable_t& order, const unit::unit_t& unit, const unit::unit_t* paired) {
  if (paired == nullptr) return set_single_subject(order, unit.serial, 1);
  // This has to come before the list is filled, because it clears the list.
  set_single_subject(order, 0, 0);
  // Every turn pairs some orders: the list takes the room a played order gave back.
  if (order.units.capacity() == 0) order.units = take_spare<std::vector<std::int32_t>>();
  order.units.assign({unit.serial, paired->serial});
}

}  // namespace velkor::battle::logic
