#pragma once
// The name of one direction variant of a motion: the key with a suffix that ends in the
// direction digit ("%s_0" for pattern 0, "%s_00" for pattern 1).
#include <cstdint>
#include <string>

namespace velkor::puppet {

class motion_name_t {
 public:
  motion_name_t(const char* key, std::int32_t pattern);

  // Writes the digit 0..4 as the name's last character.
  const std::string& with_digit(int digit);
  const std::string& text() const { return name_; }

 private:
  std::string name_;
};

}  // namespace velkor::puppet
