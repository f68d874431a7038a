/*
 * Builds a table in which two records share a key and checks that a lookup returns the earlier
 * one, accepts a negative key and gives null for absent keys, zero included.
 */
#include <gtest/gtest.h>

#include "tests/data/game_tables_fixture.h"
#include "vlib/records/info_lookups.h"

namespace {

using CaptureLookupTest = game_tables::GameTablesTest;

TEST_F(CaptureLookupTest, ARaceFindsTheFirstRecordOfItsKeyAndOthersNothing) {
  auto first = game_tables::Zeroed<velkor::info::captureinf_t>();
  first.id = 0x21000104;
  first.unknown_4[0] = 1;
  auto second = first;
  second.unknown_4[0] = 2;
  auto other = first;
  other.id = -3;
  // The duplicates differ only in unknown_4[0], so reading 1 rather than 2 shows that table order
  // decides.
  Write<velkor::info::captureinf_t>("btCapture", {other, first, second});
  const velkor::info::captureinf_t* found = velkor::info::find_captureinf(0x21000104);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->unknown_4[0], 1);
  EXPECT_NE(velkor::info::find_captureinf(-3), nullptr);
  EXPECT_EQ(velkor::info::find_captureinf(0x21000105), nullptr);
  EXPECT_EQ(velkor::info::find_captureinf(0), nullptr);
}

}  // namespace
