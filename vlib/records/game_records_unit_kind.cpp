/*
 * Accepts units of kind 6, and those of kind 7 whose flag bit 0x10 is clear.
 */
#include "vlib/records/fld_table_records.h"

namespace velkor::info {

bool unitinf_t::is_kind6_or_plain_kind7() const {
  const uint8_t flag_byte = reinterpret_cast<const uint8_t*>(this)[24];
  if (kind == 7) return (flag_byte & 0x10) == 0;
  return kind == 6;
}

}  // namespace velkor::info
