/*
 * Holds the buffered stable sort to the behaviour of std::stable_sort, down to the sequence of
 * comparisons. Random items are sorted by both, first with a true ordering and then with a table
 * of random answers that logs the questions asked. A last test checks that a buffer of half the
 * length is enough to sort without allocating.
 */
#include "vlib/buffered_stable_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/counting/allocation_counter.h"
#include "vlib/random/xorshift.h"

namespace {

using velkor::Xorshift::xorshift_t;

// The id is the starting position, which tells tied items apart and serves as the index into the
// answer table.
struct item_t {
  std::int32_t id = 0;
  std::int32_t key = 0;
};

// A test that answers from a table: with random answers it is no ordering at all, and the order a
// sort leaves then depends on which comparisons it makes, in which order. Every comparison made
// is written down.
struct table_test_t {
  // Held by pointer because sort algorithms copy their comparison object; the copies then share
  // one table and one log. Both must outlive the sort.
  const std::vector<std::vector<bool>>* answers;
  std::vector<std::pair<std::int32_t, std::int32_t>>* asked;
  bool operator()(const item_t& a, const item_t& b) const {
    asked->emplace_back(a.id, b.id);
    return (*answers)[static_cast<std::size_t>(a.id)][static_cast<std::size_t>(b.id)];
  }
};

std::vector<item_t> items(std::size_t count, xorshift_t<64>& generator) {
  std::vector<item_t> made(count);
  for (std::size_t i = 0; i < count; ++i)
    made[i] = {static_cast<std::int32_t>(i), static_cast<std::int32_t>(generator.next() % 5)};
  return made;
}

TEST(BufferedStableSortTest, AsksAndOrdersAsTheLibraryStableSortEvenWithoutAnOrdering) {
  xorshift_t<64> generator(0x5eed);
  std::vector<std::size_t> sizes;
  for (std::size_t n = 0; n <= 80; ++n) sizes.push_back(n);
  for (const std::size_t n : {97u, 127u, 128u, 129u, 200u, 255u}) sizes.push_back(n);
  for (const std::size_t n : sizes) {
    // The bits are drawn independently, so a < b and b < a may both be true, and so may a < a.
    std::vector<std::vector<bool>> answers(n, std::vector<bool>(n));
    for (auto& row : answers)
      for (std::size_t j = 0; j < n; ++j) row[j] = (generator.next() & 1) != 0;
    const std::vector<item_t> start = items(n, generator);

    // A strict weak ordering with many ties: the result is the one stable order.
    std::vector<item_t> by_key = start;
    // The same buffer serves both sorts below, so the second starts with whatever the first left
    // in it.
    std::vector<item_t> buffer;
    velkor::buffered_stable_sort_with(by_key.begin(), by_key.end(), buffer,
                                      [](const item_t& a, const item_t& b) { return a.key < b.key; });
    std::vector<item_t> expected_by_key = start;
    std::stable_sort(expected_by_key.begin(), expected_by_key.end(),
                     [](const item_t& a, const item_t& b) { return a.key < b.key; });
    // Keys alone would hide swapped ties; the ids show them.
    for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(by_key[i].id, expected_by_key[i].id) << n << " at " << i;

    std::vector<std::pair<std::int32_t, std::int32_t>> asked;
    std::vector<std::pair<std::int32_t, std::int32_t>> library_asked;
    std::vector<item_t> ours = start;
    std::vector<item_t> theirs = start;
    velkor::buffered_stable_sort_with(ours.begin(), ours.end(), buffer, table_test_t{&answers, &asked});
    std::stable_sort(theirs.begin(), theirs.end(), table_test_t{&answers, &library_asked});
    // The logs must match pair for pair and in order, which is stricter than an equal result.
    ASSERT_EQ(asked, library_asked) << n << " elements";
    for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(ours[i].id, theirs[i].id) << n << " at " << i;
  }
}

TEST(BufferedStableSortTest, AllocatesNothingWithABufferLongEnough) {
  std::vector<std::string> words;
  for (std::int32_t i = 0; i < 60; ++i)
    words.push_back(std::string(40, static_cast<char>('a' + (i * 7) % 26)) + std::to_string(i));
  // Thirty places for 60 words. The 40 repeated letters make the words too long for the usual
  // in-object storage of short strings, so copying one would allocate while moving it does not.
  std::vector<std::string> buffer(30);
  // Created after the words and the buffer, whose own allocations must not be counted.
  const test_support::AllocationCount count;
  velkor::buffered_stable_sort(words.begin(), words.end(), buffer.begin(),
                               [](const std::string& a, const std::string& b) { return a.front() < b.front(); });
  EXPECT_EQ(count.count(), 0);
  EXPECT_TRUE(std::is_sorted(words.begin(), words.end(),
                             [](const std::string& a, const std::string& b) { return a.front() < b.front(); }));
  // The words at 0, 26 and 52 begin with "a", and the first of them must stay in front.
  EXPECT_EQ(words.front(), std::string(40, 'a') + "0") << "ties keep their order";
}

}  // namespace
