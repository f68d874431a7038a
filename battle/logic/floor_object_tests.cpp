/*
 * Recognises one kind of floor object by its info id; without info nothing matches.
 */
#include "battle/logic/floor_object_tests.h"

#include "battle/unit/object.h"

namespace velkor::battle::logic {

bool is_sense_object(const unit::lower_t& object) {
  return object.info != nullptr && object.info->id == kSenseObjectId;
}

}  // namespace velkor::battle::logic
