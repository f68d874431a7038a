/*
 * Reads a packed array into a vector in which an element's position is its config id, then answers
 * typed lookups from it. The getters at the end go through find, which loads on first use, so no
 * set-up call is needed. A failed load still leaves a vector, only an empty one, so later lookups
 * return their defaults instead of reading the file again.
 */
#include "battle_records/bt_config.h"

#include <cfloat>
#include <cmath>
#include <exception>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "vlib/files/data_file.h"
#include "vlib/log.h"
#include "vlib/tree/packed_value.h"

namespace {

constexpr const char* kSourceName = "battle\\btConfig";

void WriteErrorLine(const std::ostringstream& message) {
  GetLogStream() << kSourceName << '(' << -1 << "): error: " << message.str()
                 << velkor::LOG::log_endl;
}

// A real becomes a float when the float holds exactly the same number, else a boxed double.
any::CAny RealValue(double real) {
  // The range is tested first because narrowing a finite double beyond the float range is
  // undefined. A NaN fails the test and stays a double. 0.5 survives the round trip and becomes a
  // float; 0.1 does not and stays a double.
  const bool fits_float = std::isinf(real) || (!std::isnan(real) && std::fabs(real) <= FLT_MAX);
  if (fits_float) {
    const float narrowed = static_cast<float>(real);
    if (static_cast<double>(narrowed) == real) return any::CAny(narrowed);
  }
  return any::CAny(real);
}

// Logs each checker id that does not hold the check value; the values stay as loaded.
void CheckConfigIds(velkor::battle::config_t& config) {
  using velkor::battle::kConfigCheckerIds;
  for (size_t position = 0; position < std::size(kConfigCheckerIds); ++position) {
    const int32_t id = kConfigCheckerIds[position];
    const any::CAny* value = config.find(id);
    // Signed and unsigned values both count, compared by their low 32 bits; a missing value or
    // another type is a mismatch.
    const bool holds_check_value =
        value &&
        ((value->type() == any::CAny::int_type &&
          static_cast<uint32_t>(value->int_value()) == velkor::battle::kConfigCheckValue) ||
         (value->type() == any::CAny::uint_type &&
          static_cast<uint32_t>(value->uint_value()) == velkor::battle::kConfigCheckValue));
    if (holds_check_value) continue;
    std::ostringstream message;
    message << "mismatch config id. #" << id << " checker" << position;
    if (value) message << " is " << *value;
    WriteErrorLine(message);
  }
}

}  // namespace

any::CAny ParseConfigValue(const packed_node_t& element, uint32_t& counter) {
  any::CAny value;
  switch (element.type()) {
    case packed_uint:
      value = any::CAny(static_cast<uint64_t>(element.convert<uint32_t>().value));
      break;
    case packed_int:
      value = any::CAny(static_cast<int64_t>(element.convert<int32_t>().value));
      break;
    case packed_real:
      value = RealValue(element.double_value());
      break;
    case packed_false:
      value = any::CAny(false);
      break;
    case packed_true:
      value = any::CAny(true);
      break;
    // The value stays nil but is still returned and stored, so the ids of the elements after it do
    // not shift.
    default: {
      std::ostringstream message;
      message << "unknown config type. " << counter;
      element.dump(message);
      WriteErrorLine(message);
      break;
    }
  }
  ++counter;
  return value;
}

namespace velkor::battle {

void config_t::ensure_loaded() {
  if (values_) return;
  const data_file_request_t request{name_, false, false};
  try {
    data_file_t file = LoadDataFile(request);
    const packed_node_t::array_t* elements = file.root.array();
    if (!elements) throw std::runtime_error("not array");
    // Filled aside and moved into values_ only after the loop, so an exception that leaves the
    // loop cannot leave half a configuration behind.
    auto values = std::make_unique<std::vector<any::CAny>>();
    values->reserve(elements->size());
    uint32_t counter = 0;
    for (const packed_node_t& element : *elements) {
      const unsigned index = counter;
      try {
        values->push_back(ParseConfigValue(element, counter));
      } catch (const std::exception& error) {
        RaiseNumberedError(index, error);
      } catch (...) {
        RaiseNumberedError(index, std::runtime_error("unknown."));
      }
    }
    values_ = std::move(values);
  } catch (const std::exception& error) {
    LogDeserializeError(request, error);
    values_ = std::make_unique<std::vector<any::CAny>>();
  } catch (...) {
    LogDeserializeError(request, std::runtime_error("unknown."));
    values_ = std::make_unique<std::vector<any::CAny>>();
  }
  // This calls find, which calls ensure_loaded again; values_ must be set by now on each path, or
  // the load would recurse.
  CheckConfigIds(*this);
}

const any::CAny* config_t::find(int32_t id) {
  ensure_loaded();
  // A negative id becomes a huge unsigned index, -1 turning into 4294967295, so one comparison
  // rejects both ends.
  const uint32_t index = static_cast<uint32_t>(id);
  return index < values_->size() ? &(*values_)[index] : nullptr;
}

config_t& config() {
  static config_t instance("btConfig");
  return instance;
}

}  // namespace velkor::battle

int32_t get_config_int(int32_t id, int32_t default_value) {
  const any::CAny* value = velkor::battle::config().find(id);
  if (!value) return default_value;
  const std::optional<int64_t> number = value->int_form();
  // Only the low 32 bits survive: a stored 4294967295 comes back as -1.
  return number ? static_cast<int32_t>(*number) : 0;
}

double get_config_real(int32_t id, double default_value) {
  const any::CAny* value = velkor::battle::config().find(id);
  if (!value) return default_value;
  return value->double_form().value_or(default_value);
}

float get_config_float(int32_t id, float default_value) {
  const any::CAny* value = velkor::battle::config().find(id);
  if (!value) return default_value;
  return value->float_form().value_or(default_value);
}
