#pragma once
// Record tables that the game's reset keeps loaded (the race-number table): a test that reads
// one from a program folder of its own holds this, so that it reads its own table, not one that
// an earlier test of the process loaded, and leaves none behind.
#include "vlib/records/fld_table_list.h"

namespace test_support {

template <class... Records>
class FreshTables {
 public:
  FreshTables() { unload(); }
  ~FreshTables() { unload(); }
  FreshTables(const FreshTables&) = delete;
  FreshTables& operator=(const FreshTables&) = delete;

 private:
  static void unload() { (velkor::fld_table<Records>().unload(), ...); }
};

// The tables the reset keeps.
using FreshKeptTables = FreshTables<velkor::info::racenoinf_t>;

}  // namespace test_support
