/*
 * Checks that flag_level reads only the second byte: bit 0x02 gives level 2 even beside other
 * bits, 0x01 or 0x04 without it gives 1, and zero gives 0.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "battle_records/flag_mask.h"

namespace {

TEST(FlagLevelTest, TheSecondByteGivesTheLevel) {
  const struct {
    std::uint8_t flags[2];
    std::int32_t level;
  } cases[] = {
      {{0x00, 0x00}, 0}, {{0xff, 0x00}, 0}, {{0x00, 0x01}, 1}, {{0x00, 0x04}, 1},
      {{0x00, 0x02}, 2}, {{0x00, 0x03}, 2}, {{0x01, 0xfe}, 2},
  };
  for (const auto& c : cases)
    EXPECT_EQ(velkor::battle::logic::flag_level(c.flags), c.level)
        << int(c.flags[0]) << " " << int(c.flags[1]);
}

}  // namespace
