/*
 * Decides from its effect kind whether a skill is offensive; kind 4 depends on a flag of its
 * condition record, kind 8 on a negative parameter.
 */
#include "vlib/records/fld_table_records.h"
#include "vlib/records/info_lookups.h"

namespace velkor::info {

bool skillinf_t::is_offensive() const {
  switch (effect_kind) {
    case 2:
    case 9:
    case 11:
    case 18:
    case 34:
      return true;
    case 4: {
      const conditioninf_t* condition = find_conditioninf(params[0]);
      // A condition that is not in the table counts as not offensive.
      return condition != nullptr && (condition->flags_51 & 0x01) != 0;
    }
    case 8:
      return params[0] < 0 || params[1] < 0 || params[2] < 0;
    default:
      return false;
  }
}

}  // namespace velkor::info
