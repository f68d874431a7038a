#pragma once
// The loaded puppet table, shared read-only by every live puppet: figures by category letter
// ("A" articulated, "M" model, "S" sprite, any other letter its own) and upper-case name.
#include <map>
#include <memory>
#include <unordered_map>

#include "puppet/implement.h"
#include "puppet/table/table_entry.h"
#include "vlib/text/basic_string.h"

namespace velkor::puppet {

struct implement_t::shared_t {
  using figures_t = std::unordered_map<velkor::string_t, table_entry_t>;
  using categories_t = std::map<char, figures_t>;

  categories_t categories;

  // The process's table: the live one while any puppet holds it, else read afresh.
  static std::shared_ptr<shared_t> instance();

  // The figure's entry, or null; looking up never adds to the table.
  const table_entry_t* find(char category, const velkor::string_t& name) const;
  table_entry_t* find(char category, const velkor::string_t& name);
};

}  // namespace velkor::puppet
