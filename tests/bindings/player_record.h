#pragma once
// The unit record of a played character one cell in size, for the battles the binding tests
// place a player in.
#include <cstdint>
#include <cstring>

#include "vlib/records/fld_table_records.h"

namespace binding_test {

inline velkor::info::unitinf_t PlayerRecord(std::int32_t id) {
  velkor::info::unitinf_t record;
  std::memset(&record, 0, sizeof record);
  record.id = id;
  record.kind = 1;
  const std::int32_t size = 1;
  std::memcpy(reinterpret_cast<std::uint8_t*>(&record) + 16, &size, sizeof size);
  record.base[0] = 40.0f;
  return record;
}

}  // namespace binding_test
