/*
 * Hands out one loaded puppet table to all who ask while somebody holds it, and finds entries in
 * it by category letter and name.
 */
#include "puppet/table/shared_table.h"

#include "puppet/table/puppet_table_loader.h"

namespace velkor::puppet {

std::shared_ptr<implement_t::shared_t> implement_t::shared_t::instance() {
  // A weak pointer, so this cache does not keep the table alive: once the last holder lets go, the
  // next call reads the file again.
  static std::weak_ptr<shared_t> last;
  if (auto live = last.lock()) return live;
  auto table = std::make_shared<shared_t>();
  table->categories = LoadPuppetTable();
  last = table;
  return table;
}

const implement_t::table_entry_t* implement_t::shared_t::find(char category, const velkor::string_t& name) const {
  const auto figures = categories.find(category);
  if (figures == categories.end()) return nullptr;
  const auto entry = figures->second.find(name);
  return entry != figures->second.end() ? &entry->second : nullptr;
}

// Reuses the const lookup; casting the result is valid because this overload runs on a table that
// is not const.
implement_t::table_entry_t* implement_t::shared_t::find(char category, const velkor::string_t& name) {
  return const_cast<table_entry_t*>(static_cast<const shared_t&>(*this).find(category, name));
}

}  // namespace velkor::puppet
