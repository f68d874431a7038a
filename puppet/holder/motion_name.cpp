/*
 * Builds the suffixed name once and then overwrites its last character, so trying several
 * directions reuses one string.
 */
#include "puppet/holder/motion_name.h"

namespace velkor::puppet {

motion_name_t::motion_name_t(const char* key, std::int32_t pattern) : name_(key ? key : "") {
  name_ += pattern == 1 ? "_00" : "_0";
}

const std::string& motion_name_t::with_digit(int digit) {
  name_.back() = static_cast<char>('0' + digit);
  return name_;
}

}  // namespace velkor::puppet
