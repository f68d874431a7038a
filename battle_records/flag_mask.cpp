/*
 * Tests a unit's two flag bytes against a target mask and grades the second byte from 0 to 2.
 */
#include "battle_records/flag_mask.h"

namespace velkor::battle::logic {

bool flag_mask_accepts(std::uint8_t mask, const std::uint8_t flags[2]) {
  if ((mask & 0x7e) == 0) return true;
  const std::uint8_t a = flags[0];
  const std::uint8_t b = flags[1];
  const bool any = ((mask & 0x02) != 0 && (a & 0x01) != 0) || ((mask & 0x04) != 0 && (a & 0x02) != 0) ||
                   ((mask & 0x08) != 0 && (b & 0x01) != 0) || ((mask & 0x10) != 0 && (b & 0x02) != 0) ||
                   ((mask & 0x20) != 0 && ((b & 0x04) != 0 || (a & 0x0c) != 0));
  // Bit 0 picks the sense: mask 0x03 accepts units with byte A bit 0, mask 0x02 those without it.
  return (mask & 0x01) != 0 ? any : !any;
}

std::int32_t flag_level(const std::uint8_t flags[2]) {
  if ((flags[1] & 0x02) != 0) return 2;
  return flags[1] != 0 ? 1 : 0;
}

}  // namespace velkor::battle::logic
