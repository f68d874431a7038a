/*
 * Reads a fade request by first asking which alternative it holds, so a flag is not mistaken for a
 * time.
 */
#include "interface/fade/fade_spec.h"

#include <cmath>

namespace velkor::Interface {

bool is_instant(const fade_spec_t& spec) {
  if (const bool* flag = std::get_if<bool>(&spec)) return *flag;
  // NaN fails this comparison, so a NaN time is not instant and, with no seconds reported either,
  // reads like the flag false.
  if (const double* seconds = std::get_if<double>(&spec)) return *seconds <= 0.0;
  return false;
}

std::optional<double> fade_seconds(const fade_spec_t& spec) {
  const double* seconds = std::get_if<double>(&spec);
  if (seconds == nullptr || std::isnan(*seconds)) return std::nullopt;
  return *seconds;
}

}  // namespace velkor::Interface
