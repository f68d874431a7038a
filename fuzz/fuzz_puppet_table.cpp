// The puppet table "btPuppet": a value tree of categories, figures, sections and motions with
// their events. Values of the wrong kind are skipped; nothing is read past the tree.
#include <cstddef>
#include <cstdint>

#include "puppet/table/puppet_table_loader.h"
#include "vlib/log.h"
#include "vlib/tree/packed_value.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  loggingEnabled = 0;
  const uint8_t* position = data;
  const packed_node_t root = packed_node_t::read(position, data + size, false);
  const auto table = velkor::puppet::BuildPuppetTable(root);
  (void)table;
  return 0;
}
