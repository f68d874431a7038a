#pragma once
// A stable merge sort that never allocates: the caller lends the buffer. Runs of seven are sorted
// by insertion, then merged pairwise back and forth between the range and the buffer, each half
// of the range on its own; the two halves are merged last, through the buffer. The comparisons
// come in the order of the standard library's buffered stable sort, so that a test which is no
// strict weak ordering (the turn order's is not) orders exactly as it did under std::stable_sort.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <iterator>
#include <utility>

namespace velkor {

namespace buffered_sort_detail {

inline constexpr std::ptrdiff_t kRunLength = 7;

// An element that goes before the first moves to the front at once; any other walks back while
// it goes before its neighbour.
template <class Iterator, class Less>
void insertion_sort(Iterator first, Iterator last, Less& less) {
  if (first == last) return;
  for (Iterator next = first + 1; next != last; ++next) {
    auto value = std::move(*next);
    if (less(value, *first)) {
      std::move_backward(first, next, next + 1);
      *first = std::move(value);
      continue;
    }
    Iterator hole = next;
    for (Iterator before = next - 1; less(value, *before); --before) {
      *hole = std::move(*before);
      hole = before;
    }
    *hole = std::move(value);
  }
}

// The second run's element goes first only when it is less; what is left of the first run
// follows, then what is left of the second.
template <class Input, class Output, class Less>
Output merge_runs(Input a, Input a_end, Input b, Input b_end, Output out, Less& less) {
  for (; a != a_end && b != b_end; ++out) {
    if (less(*b, *a)) {
      *out = std::move(*b);
      ++b;
    } else {
      *out = std::move(*a);
      ++a;
    }
  }
  return std::move(b, b_end, std::move(a, a_end, out));
}

// Every pair of neighbouring runs of `run` elements merged into `out`; a short last pair too.
template <class Input, class Output, class Less>
void merge_pass(Input first, Input last, Output out, std::ptrdiff_t run, Less& less) {
  while (last - first >= 2 * run) {
    out = merge_runs(first, first + run, first + run, first + 2 * run, out, less);
    first += 2 * run;
  }
  const std::ptrdiff_t head = std::min<std::ptrdiff_t>(last - first, run);
  merge_runs(first, first + head, first + head, last, out, less);
}

// The range sorted with a buffer as long as it; the result ends in the range.
template <class Iterator, class Buffer, class Less>
void sort_half(Iterator first, Iterator last, Buffer buffer, Less& less) {
  const std::ptrdiff_t length = last - first;
  Iterator run = first;
  for (; last - run >= kRunLength; run += kRunLength) insertion_sort(run, run + kRunLength, less);
  insertion_sort(run, last, less);
  for (std::ptrdiff_t step = kRunLength; step < length; step *= 4) {
    merge_pass(first, last, buffer, step, less);
    merge_pass(buffer, buffer + length, first, 2 * step, less);
  }
}

// The first half goes to the buffer and is merged forward when the halves are of one length;
// otherwise the (shorter) second half goes there and the merge runs from the back.
template <class Iterator, class Buffer, class Less>
void merge_halves(Iterator first, Iterator middle, Iterator last, Buffer buffer, Less& less) {
  if (middle - first <= last - middle) {
    const Buffer end = std::move(first, middle, buffer);
    Buffer a = buffer;
    Iterator b = middle;
    Iterator out = first;
    for (; a != end && b != last; ++out) {
      if (less(*b, *a)) {
        *out = std::move(*b);
        ++b;
      } else {
        *out = std::move(*a);
        ++a;
      }
    }
    std::move(a, end, out);
    return;
  }
  const Buffer end = std::move(middle, last, buffer);
  if (buffer == end) return;
  Iterator a = middle - 1;
  Buffer b = end - 1;
  Iterator out = last;
  for (;;) {
    if (less(*b, *a)) {
      *--out = std::move(*a);
      if (a == first) {
        std::move_backward(buffer, b + 1, out);
        return;
      }
      --a;
    } else {
      *--out = std::move(*b);
      if (b == buffer) return;
      --b;
    }
  }
}

}  // namespace buffered_sort_detail

// `buffer` addresses (last - first + 1) / 2 elements or more, which the sort overwrites and leaves
// moved from. `less` is called through a reference: a test that remembers what it worked out
// keeps it across the whole sort.
template <class Iterator, class Buffer, class Less>
void buffered_stable_sort(Iterator first, Iterator last, Buffer buffer, Less&& less) {
  if (first == last) return;
  const Iterator middle = first + (last - first + 1) / 2;
  buffered_sort_detail::sort_half(first, middle, buffer, less);
  buffered_sort_detail::sort_half(middle, last, buffer, less);
  buffered_sort_detail::merge_halves(first, middle, last, buffer, less);
}

// The same with a container as the buffer, grown when it is too short and never shrunk.
template <class Iterator, class Container, class Less>
void buffered_stable_sort_with(Iterator first, Iterator last, Container& buffer, Less&& less) {
  const auto needed = static_cast<std::size_t>((last - first + 1) / 2);
  if (buffer.size() < needed) buffer.resize(needed);
  buffered_stable_sort(first, last, buffer.begin(), less);
}

}  // namespace velkor
