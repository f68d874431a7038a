/*
 * Tests a lender that hands out reusable containers. A loan gives its container back at the end of
 * its scope, emptied but with its storage kept, and a loan made while another is held gets a
 * different container.
 */
#include "battle/core/container_lender.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using velkor::battle::container_lender_t;

TEST(ContainerLenderTest, ALoanComesBackEmptiedWithItsRoomKept) {
  container_lender_t<std::vector<std::int32_t>> lender;
  const std::int32_t* storage = nullptr;
  {
    const auto loan = lender.lend();
    for (std::int32_t i = 0; i < 100; ++i) loan->push_back(i);
    // The address is noted for comparison only; the loan ends with this block.
    storage = loan->data();
  }
  const auto again = lender.lend();
  EXPECT_TRUE(again->empty()) << "nothing of the last call is left";
  EXPECT_GE(again->capacity(), 100u);
  EXPECT_EQ(again->data(), storage) << "the same storage, not a new one";
}

TEST(ContainerLenderTest, NestedLoansGetContainersOfTheirOwnAndAllComeBack) {
  container_lender_t<std::vector<std::int32_t>> lender;
  const std::vector<std::int32_t>* outer_container = nullptr;
  const std::vector<std::int32_t>* inner_container = nullptr;
  {
    const auto outer = lender.lend();
    outer->push_back(1);
    {
      const auto inner = lender.lend();
      inner->push_back(2);
      EXPECT_NE(&*inner, &*outer);
      inner_container = &*inner;
    }
    EXPECT_EQ(*outer, (std::vector<std::int32_t>{1})) << "the inner call left the outer list alone";
    outer_container = &*outer;
  }
  // Both loans are held at the same time, so they must be two containers. The order in which
  // spares are handed out is left open.
  const auto first = lender.lend();
  const auto second = lender.lend();
  EXPECT_TRUE((&*first == outer_container && &*second == inner_container) ||
              (&*first == inner_container && &*second == outer_container))
      << "both containers were kept as spares";
}

}  // namespace
