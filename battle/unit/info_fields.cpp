// The fields of a unit's information record, read by offset. Kept apart from the objects: the
// motion table's parts read a unit's size through them, and its fuzz target links nothing else of
// the battle core.
#include <cstdint>
#include <cstring>

#include "battle/unit/object.h"
#include "vlib/records/fld_table_records.h"

namespace velkor::battle::unit {

double info_float(const info::unitinf_t* info, std::size_t offset) {
  if (info == nullptr || offset + 4 > sizeof(info::unitinf_t)) return 0.0;
  float value;
  std::memcpy(&value, reinterpret_cast<const std::uint8_t*>(info) + offset, sizeof value);
  return static_cast<double>(value);
}

}  // namespace velkor::battle::unit
