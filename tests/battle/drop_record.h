#pragma once
// A drop-table record of the normal difficulty that drops its id at one rate over a level range.
#include <cstdint>
#include <cstring>

#include "vlib/records/fld_table_records.h"

namespace battle_test {

inline velkor::info::droppedinf_normal_t DropRecord(std::int32_t id, std::int16_t rate, std::int16_t lo,
                                                    std::int16_t hi) {
  velkor::info::droppedinf_normal_t record;
  std::memset(&record, 0, sizeof record);
  record.id = id;
  record.level_lo = lo;
  record.level_hi = hi;
  record.level_step = 1;
  record.curve1[0] = 1;
  record.curve1[1] = 99;
  record.curve1[2] = rate;
  record.curve1[3] = rate;
  record.mode_bits = 0x01;
  return record;
}

}  // namespace battle_test
