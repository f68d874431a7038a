#include "battle/logic/targets/floor_object_tests.h"

#include "battle/unit/object.h"

namespace velkor::battle::logic {

bool is_sense_object(const unit::lower_t& object) {
  // Stop records carry their table's kind byte above the stop number, as the floor's stop
  // placement reads them.
  return object.info != nullptr && (object.info->id & 0x00FFFFFF) == kSenseObjectId;
}

}  // namespace velkor::battle::logic
