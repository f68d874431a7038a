/*
 * Loads the puppet table file as one block, parses it into a value tree and walks the tree by
 * category, figure and key. Each key of a figure goes either to the section reader or to the
 * motion reader, and both fill the same entry. A category or figure of the wrong shape is skipped
 * on its own, while a damaged file gives up the whole table.
 */
#include "puppet/table/puppet_table_loader.h"

#include <cstdint>
#include <string>

#include "puppet/table/figure_sections.h"
#include "puppet/table/motion_reader.h"
#include "puppet/table/name_interner.h"
#include "vlib/files/data_file_fld.h"
#include "vlib/files/file_layer.h"
#include "vlib/files/resource_names.h"
#include "vlib/log.h"

namespace velkor::puppet {
namespace {

using categories_t = implement_t::shared_t::categories_t;

constexpr int kDataTableKind = 4;

struct category_t {
  char letter;
  std::int32_t suffix_pattern;
  std::int32_t load_option;
};

// Only these three letters are changed to upper case, so lookups must ask for 'A', 'M' or 'S'; any
// other letter is kept as written.
category_t category_of(char key) {
  switch (key) {
    case 'a':
      return {'A', 1, 0};
    case 'm':
      return {'M', 0, 1};
    case 's':
      return {'S', 1, 0};
    default:
      return {key, 0, 0};
  }
}

// A dot and one more character: ".f" is a section, while "f" and ".ab" are read as motion names.
bool is_section_key(const velkor::string_t& key) { return key.length() == 2 && key.c_str()[0] == '.'; }

void read_figure(const category_t& category, const velkor::string_t& name, const packed_node_t::object_t& keys,
                 name_interner_t& names, categories_t& categories) {
  for (const auto& [key, value] : keys) {
    // Looked up inside the loop so that a figure without keys adds no entry.
    implement_t::table_entry_t& entry = categories[category.letter][name];
    if (is_section_key(key)) {
      read_figure_section(key.c_str()[1], value, entry);
      continue;
    }
    // Set when a motion key is met, so a figure made of sections alone keeps the entry's defaults.
    entry.suffix_pattern = category.suffix_pattern;
    entry.load_option = category.load_option;
    // Motion names, like figure names, are stored in upper case, so they have to be looked up that
    // way.
    read_motion(names.intern_upper(key), value, names, entry);
  }
}

}  // namespace

categories_t BuildPuppetTable(const packed_node_t& root) {
  categories_t categories;
  const auto* roots = root.object();
  if (roots == nullptr) return categories;
  name_interner_t names;
  for (const auto& [key, value] : *roots) {
    if (key.length() != 1) continue;
    const auto* figures = value.object();
    if (figures == nullptr) continue;
    const category_t category = category_of(key.c_str()[0]);
    for (const auto& [figure, keys] : *figures) {
      if (const auto* members = keys.object())
        read_figure(category, names.intern_upper(figure), *members, names, categories);
    }
  }
  return categories;
}

categories_t LoadPuppetTable() {
  const std::string path = GetResourcePathA(kDataTableKind, "btPuppet");
  std::uint32_t size = 0;
  const velkor::fld_detail::local_block_t block(LoadWholeFile(path.c_str(), &size, 0));
  if (!block || size == 0) return {};
  const auto* first = static_cast<const std::uint8_t*>(block.get());
  const std::uint8_t* position = first;
  bool complete = false;
  // The reader's own line would not name the file; this one names it and the offset instead.
  const int logging = loggingEnabled;
  loggingEnabled = 0;
  // The read moves the position forward; its distance from the start is the offset reported for a
  // damaged tree.
  const packed_node_t root = packed_node_t::read(position, first + size, false, &complete);
  // The flag is global, so it is put back before either return below can be taken.
  loggingEnabled = logging;
  if (!complete) {
    LogPrintf("LoadPuppetTable: error. the value tree is damaged at offset %td of %u bytes \"%s\"",
              position - first, static_cast<unsigned>(size), path.c_str());
    return {};
  }
  return BuildPuppetTable(root);
}

}  // namespace velkor::puppet
