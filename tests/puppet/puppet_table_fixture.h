#pragma once
// Builds a puppet table from a tree written in the test, and finds its figures and motions.
#include <memory>
#include <string>

#include "puppet/table/puppet_table_loader.h"
#include "tests/puppet/tree_value.h"

namespace puppet_test {

using velkor::puppet::implement_t;

struct built_table {
  implement_t::shared_t table;

  const implement_t::table_entry_t* figure(char category, const char* name) const {
    return table.find(category, velkor::string_t(name));
  }
  const implement_t::anime_inf_t* motion(char category, const char* figure_name, const char* name) const {
    const implement_t::table_entry_t* entry = figure(category, figure_name);
    if (entry == nullptr) return nullptr;
    const auto found = entry->motions.find(velkor::string_t(name));
    return found != entry->motions.end() ? found->second.get() : nullptr;
  }
};

inline built_table build(const tree_value& root, bool with_pool = false) {
  const read_tree tree = read(root, with_pool);
  built_table built;
  built.table.categories = velkor::puppet::BuildPuppetTable(tree.root);
  return built;
}

// A table of one figure "F" under the root key "m".
inline built_table build_figure(const tree_value& figure) { return build(obj({{"m", obj({{"F", figure}})}})); }

}  // namespace puppet_test
