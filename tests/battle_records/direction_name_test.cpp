/*
 * Checks that directions 0 to 7 give the compass names clockwise from North, -1 gives "Unknown",
 * and other numbers come back as decimal text.
 */
#include "battle_records/direction_name.h"

#include <gtest/gtest.h>

namespace {

TEST(DirectionNameTest, CompassNamesAndOtherValuesAsNumbers) {
  // The lowest int is spelled -2147483647 - 1 because 2147483648 alone does not fit an int.
  const std::pair<int, const char*> cases[] = {{-1, "Unknown"}, {0, "North"}, {1, "NE"}, {2, "East"},
                                               {3, "SE"},       {4, "South"}, {5, "SW"}, {6, "West"},
                                               {7, "NW"},       {8, "8"},     {-2, "-2"}, {-2147483647 - 1, "-2147483648"}};
  for (const auto& [direction, name] : cases) EXPECT_EQ(velkor::battle::get_direction_name(direction), name);
}

}  // namespace
