#include "battle/act/cue_lists.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/support/counting/allocation_counter.h"

namespace {

using velkor::battle::act::one_cue_list;
using velkor::sound::voice_t;

// Every hit and shout of a turn hands the view a one-cue list: one the view has let go of, even
// after working on it, comes back holding only the next cue, and takes nothing from the heap.
TEST(CueListsTest, AListLetGoComesBackForTheNextCueWithoutTheHeap) {
  auto first = one_cue_list(voice_t{7, 0, 3});
  ASSERT_EQ(first->size(), 1u);
  EXPECT_EQ((*first)[0].line, 7);
  EXPECT_EQ((*first)[0].group, 3);
  const std::vector<voice_t>* kept = first.get();
  first->clear();
  first.reset();

  std::shared_ptr<std::vector<voice_t>> again;
  {
    const test_support::AllocationCount allocations;
    again = one_cue_list(voice_t{9, 0, 12});
    EXPECT_EQ(allocations.count(), 0);
  }
  EXPECT_EQ(again.get(), kept) << "the list let go, not a new one";
  ASSERT_EQ(again->size(), 1u);
  EXPECT_EQ((*again)[0].line, 9);
  EXPECT_EQ((*again)[0].sub, 0);
  EXPECT_EQ((*again)[0].group, 12);

  const auto held = one_cue_list(voice_t{4, 0, 2});
  EXPECT_NE(held.get(), again.get()) << "a list still held is never lent twice";
}

}  // namespace
