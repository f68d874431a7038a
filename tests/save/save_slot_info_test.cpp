/*
 * Pins the slot table's empty state, the byte offsets of its records and the mapping from command
 * ids to slots. Saving starts at 40400 and loading at 40200, each covering slots 0 to 110, and an
 * id outside its range gives -1.
 */
#include "save/format/save_slot_info.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

namespace save = velkor::save;

TEST(SaveSlotInfoTest, EveryRecordStartsEmpty) {
  // This is the process-wide table, so tests that fill it must put it back.
  const save::SaveSlotInfoTable& table = save::save_slot_info_table();
  ASSERT_EQ(table.size(), 111u);
  for (const save::SaveSlotInfo& info : table) {
    EXPECT_EQ(info.header.size, 208u);
    EXPECT_EQ(info.header.version, 5u);
    EXPECT_EQ(info.header.filled, 0u);
    EXPECT_EQ(info.header.caption[0], '\0');
    EXPECT_EQ(info.time.low + info.time.high, 0u);
    EXPECT_EQ(info.exists, 0);
  }
  EXPECT_EQ(offsetof(save::SaveHeader, caption), 80u);
  EXPECT_EQ(offsetof(save::SaveHeader, label), 176u);
  // The 208-byte header and the 8-byte time come before it.
  EXPECT_EQ(offsetof(save::SaveSlotInfo, exists), 216u);
}

TEST(SaveSlotInfoTest, CommandIdsNameSlotsInOrder) {
  struct Case {
    int command;
    int save_slot;
    int load_slot;
  };
  const Case cases[] = {{40400, 0, -1}, {40510, 110, -1}, {40511, -1, -1}, {40399, -1, -1},
                        {40200, -1, 0}, {40310, -1, 110}, {40311, -1, -1}, {40199, -1, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(save::save_slot_for_command(c.command), c.save_slot) << c.command;
    EXPECT_EQ(save::load_slot_for_command(c.command), c.load_slot) << c.command;
  }
}

}  // namespace
