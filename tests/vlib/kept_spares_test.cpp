// Emptied containers kept for reuse: what comes back, in which order, and what is not kept.
#include "vlib/kept_spares.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <memory_resource>
#include <string>
#include <vector>

namespace {

// Each test keeps its own type of spares, so that no other test's shelf is seen.
template <int Test>
struct item_t {
  // Gives the elements a size of four bytes, which the tests of the byte limit divide by.
  std::int32_t value = 0;
};

TEST(KeptSparesTest, AGivenBackListComesBackEmptyWithItsRoomLastInFirstOut) {
  using list_t = std::vector<item_t<1>>;
  // Different lengths let the capacity, as well as the address, show which list came back.
  list_t first(10), second(20);
  const item_t<1>* first_room = first.data();
  const item_t<1>* second_room = second.data();
  velkor::give_back_spare(std::move(first));
  velkor::give_back_spare(std::move(second));

  list_t taken = velkor::take_spare<list_t>();
  EXPECT_TRUE(taken.empty());
  // The same address proves that the allocation itself was reused, not merely one of equal size.
  EXPECT_EQ(taken.data(), second_room);
  EXPECT_EQ(taken.capacity(), 20u);
  // The list taken before is still held, so the older one is next. This temporary is destroyed
  // without being given back, which leaves nothing for the line below.
  EXPECT_EQ(velkor::take_spare<list_t>().data(), first_room);
  EXPECT_EQ(velkor::take_spare<list_t>().capacity(), 0u) << "none left: a new empty list";
}

TEST(KeptSparesTest, OnlyContainersWithRoomOfTheirOwnAndNotHugeAreKept) {
  using list_t = std::vector<item_t<2>>;
  // A list that never allocated has no room worth keeping, so it must not take a place on the
  // shelf.
  velkor::give_back_spare(list_t());
  EXPECT_EQ(velkor::take_spare<list_t>().capacity(), 0u);
  // The limit is in bytes, so it is divided by the element size; one element more is the smallest
  // list above it.
  velkor::give_back_spare(list_t(velkor::kLargestSpareBytes / sizeof(item_t<2>) + 1));
  EXPECT_EQ(velkor::take_spare<list_t>().capacity(), 0u) << "a huge one is freed";
  // A list of the largest size that fits the limit is still kept, so the bound is inclusive.
  velkor::give_back_spare(list_t(velkor::kLargestSpareBytes / sizeof(item_t<2>)));
  EXPECT_EQ(velkor::take_spare<list_t>().capacity(), velkor::kLargestSpareBytes / sizeof(item_t<2>));

  // A short text lives inside the string itself: keeping it would save nothing.
  std::string short_text = "short";
  velkor::give_back_spare(std::move(short_text));
  std::string long_text(100, 'x');
  // The string may reserve more than 100 characters, so its actual capacity is recorded and not
  // assumed.
  const std::size_t room = long_text.capacity();
  velkor::give_back_spare(std::move(long_text));
  const std::string taken = velkor::take_spare<std::string>();
  EXPECT_TRUE(taken.empty());
  EXPECT_EQ(taken.capacity(), room);
}

TEST(KeptSparesTest, AFullShelfKeepsTheLastGivenBackInPlaceOfTheOneBefore) {
  using list_t = std::vector<item_t<3>>;
  // Fills every place, so the next list given back finds the shelf full and must displace an
  // earlier one.
  for (std::size_t i = 0; i < velkor::kMostSpares; ++i) velkor::give_back_spare(list_t(1));
  list_t last(5);
  const item_t<3>* last_room = last.data();
  velkor::give_back_spare(std::move(last));

  EXPECT_EQ(velkor::take_spare<list_t>().data(), last_room);
  // A capacity of zero means the shelf has run out and a new list was made. Lists taken in the
  // loop are destroyed at once and do not return, so the count comes to an end.
  std::size_t kept = 0;
  while (velkor::take_spare<list_t>().capacity() != 0) ++kept;
  // One list was already taken above, so a full shelf has one fewer left.
  EXPECT_EQ(kept, velkor::kMostSpares - 1) << "the shelf never holds more than its bound";
}

// Given back, a container is emptied whether it is kept or not: what it held goes then.
TEST(KeptSparesTest, AContainerGivenBackIsEmptiedEvenWhenNotKept) {
  struct held_t {
    std::shared_ptr<int> value;
  };
  using list_t = std::vector<held_t>;
  const auto value = std::make_shared<int>(0);
  // One element above the limit, with every element holding a reference to the shared value.
  list_t huge(velkor::kLargestSpareBytes / sizeof(held_t) + 1, held_t{value});
  velkor::give_back_spare(std::move(huge));
  // Only the local pointer may remain. A higher count would mean that the rejected list still held
  // its elements.
  EXPECT_EQ(value.use_count(), 1);
  EXPECT_EQ(velkor::take_spare<list_t>().capacity(), 0u);
}

TEST(KeptSparesTest, ASharedSpareGivesItsRoomBackWhenItsLastHolderLetsGo) {
  using list_t = std::vector<item_t<4>>;
  auto first = velkor::make_shared_spare<list_t>(std::pmr::get_default_resource());
  first->resize(8);
  const item_t<4>* room = first->data();
  // Two holders now share the list, so dropping the first must neither empty it nor put it on the
  // shelf.
  auto other_holder = first;
  first.reset();
  EXPECT_EQ(other_holder->size(), 8u) << "still held";
  // Releasing the last holder hands the list back, and the next request must receive the same
  // allocation, emptied.
  other_holder.reset();

  const auto next = velkor::make_shared_spare<list_t>(std::pmr::get_default_resource());
  EXPECT_TRUE(next->empty());
  EXPECT_EQ(next->data(), room);
}

}  // namespace
