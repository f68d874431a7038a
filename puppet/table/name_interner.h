#pragma once
// The names of one table read, kept once each, so that equal names share one string.
#include <unordered_set>

#include "vlib/text/basic_string.h"

namespace velkor::puppet {

class name_interner_t {
 public:
  velkor::string_t intern(const velkor::string_t& name);
  velkor::string_t intern_upper(const velkor::string_t& name);

 private:
  std::unordered_set<velkor::string_t> names_;
};

}  // namespace velkor::puppet
