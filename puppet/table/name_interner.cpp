/*
 * Keeps one stored string for each distinct name and answers equal names from it, upper-casing
 * first where asked.
 */
#include "puppet/table/name_interner.h"

namespace velkor::puppet {

velkor::string_t name_interner_t::intern(const velkor::string_t& name) { return *names_.insert(name).first; }

velkor::string_t name_interner_t::intern_upper(const velkor::string_t& name) {
  velkor::string_t upper = name;
  upper.make_upper();
  return intern(upper);
}

}  // namespace velkor::puppet
