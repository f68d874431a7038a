#pragma once
// The storage limits that the scripts supply (the answer of "DAT_GetStorageSettings").
#include <cstdint>

namespace velkor::data {

struct storage_settings_t {
  int32_t increment = 1;
  int32_t maximum = 1;
  int32_t base = 1;
  bool valid = false;
};

// The cached answer, asking the script first when it has not answered since the last reset.
storage_settings_t get_storage_settings();

}  // namespace velkor::data
