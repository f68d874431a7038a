#pragma once
// The battle configuration: tuning numbers of the game indexed by config id, read from the
// data file "btConfig" on first use and kept for the process lifetime.
#include <cstdint>
#include <memory>
#include <vector>

#include "vlib/any.h"

class packed_node_t;

namespace velkor::battle {

class config_t {
 public:
  explicit config_t(const char* name) : name_(name) {}

  // Loads once. A missing or damaged file leaves the configuration loaded with no values;
  // every load ends with the consistency check of the checker ids.
  void ensure_loaded();
  // The value of an id (loads first), or null when the id is not below the number of values.
  const any::CAny* find(int32_t id);

  const char* name() const { return name_; }
  // Drops the loaded values; the next use reads the data file again.
  void reset() { values_.reset(); }

 private:
  const char* name_;
  std::unique_ptr<std::vector<any::CAny>> values_;  // null until loaded
};

// The process-wide configuration "btConfig". Main thread only.
config_t& config();

// Ids that the data file fills with kConfigCheckValue, so that a data file whose numbering
// has shifted against the program's is noticed in the log.
inline constexpr int32_t kConfigCheckerIds[17] = {240, 241, 242, 243, 244, 245, 246, 247, 248,
                                                  249, 250, 251, 252, 253, 254, 255, 256};
inline constexpr uint32_t kConfigCheckValue = 0x4E57524D;

}  // namespace velkor::battle

// Converts one element of the configuration document to a value; kinds without a value form
// stay nil and are logged. The counter advances by one in every case.
any::CAny ParseConfigValue(const packed_node_t& element, uint32_t& counter);

// The low 32 bits of the value as an integer; the default for ids past the end, 0 for a value
// without an integer form.
int32_t get_config_int(int32_t id, int32_t default_value);
// The value as a double; the default for ids past the end and for values without a number.
double get_config_real(int32_t id, double default_value);
// The value as a float; the default for ids past the end and for values without a number.
float get_config_float(int32_t id, float default_value);
