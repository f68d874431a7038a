/*
 * Sorts draw entries in place by insertion when there are few, and by a recursive merge through
 * one shared scratch buffer otherwise. Both sorts let an entry pass an earlier one only when its
 * key is strictly smaller, which is what keeps equal keys in list order.
 */
#include "model/articulated/draw_order.h"

namespace articulated {

namespace {

// False when either key is NaN, so such a pair is treated like equal keys.
bool Before(const DrawEntry& a, const DrawEntry& b) { return a.key < b.key; }

void InsertionSort(std::vector<DrawEntry>& entries) {
  for (size_t i = 1; i < entries.size(); ++i) {
    const DrawEntry moving = entries[i];
    size_t hole = i;
    for (; hole > 0 && Before(moving, entries[hole - 1]); --hole) entries[hole] = entries[hole - 1];
    entries[hole] = moving;
  }
}

// Sorts [first, last) of `entries`, using `scratch` of the same length.
void MergeSort(std::vector<DrawEntry>& entries, std::vector<DrawEntry>& scratch, size_t first, size_t last) {
  if (last - first < 2) return;
  // 33 entries split into 16 and 17.
  const size_t middle = first + (last - first) / 2;
  MergeSort(entries, scratch, first, middle);
  MergeSort(entries, scratch, middle, last);
  size_t a = first;
  size_t b = middle;
  size_t out = first;
  while (a < middle && b < last) scratch[out++] = Before(entries[b], entries[a]) ? entries[b++] : entries[a++];
  while (a < middle) scratch[out++] = entries[a++];
  while (b < last) scratch[out++] = entries[b++];
  for (size_t i = first; i < last; ++i) entries[i] = scratch[i];
}

}  // namespace

void SortDrawEntries(std::vector<DrawEntry>& entries) {
  if (entries.size() <= kInsertionSortLimit) {
    InsertionSort(entries);
    return;
  }
  std::vector<DrawEntry> scratch(entries.size());
  MergeSort(entries, scratch, 0, entries.size());
}

}  // namespace articulated
