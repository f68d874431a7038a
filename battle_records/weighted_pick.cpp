/*
 * Draws a tag by weight, then lets the chooser's memory overrule the draw. The pick drops weights
 * that are not positive, sorts the rest, draws one and splits on its share of the total: below one
 * half a repeated tag may be drawn again without it, above one half a changed tag may give way to
 * the last one. Each result but the default goes through remember, which keeps streak, count and
 * history in step. The process-wide stamp is compared only when a memory is used, and a difference
 * empties its history.
 */
#include "battle_records/weighted_pick.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "vlib/math/curve_remap.h"

namespace velkor::battle {

namespace {

std::int32_t g_choice_stamp = 0;

void take_current_stamp(choice_memory_t& memory) {
  if (memory.stamp == g_choice_stamp) return;
  memory.stamp = g_choice_stamp;
  // Only the history goes: last tag, streak and count survive a new stamp.
  memory.history.clear();
}

// Whether a streak or a distance `level` may overrule a choice of share `share`.
bool segment_rule_passes(double share, std::int32_t level) {
  // Tested before the cast, which would turn a negative level into a huge unsigned one.
  if (level < 0) return false;
  double remapped = share;
  return piecewise_curve_remap(remapped, static_cast<unsigned>(level));
}

double total_weight(const std::vector<weighted_tag_t>& entries) {
  double total = 0.0;
  for (const weighted_tag_t& entry : entries) total += entry.weight;
  return total;
}

// x uniform in [0, T]: the walk ends on the entry where x falls short of the weight; null when
// it runs past the end.
const weighted_tag_t* draw_entry(Xorshift::xorshift_t<64>& draws, const std::vector<weighted_tag_t>& entries,
                                 double total) {
  double x = draws.canonical_real() * std::nextafter(total, std::numeric_limits<double>::infinity());
  // With weights 5, 3, 2 and x = 6, the first entry leaves 1, which is below 3, so the second is
  // drawn.
  for (const weighted_tag_t& entry : entries) {
    if (x < entry.weight) return &entry;
    x -= entry.weight;
  }
  return nullptr;
}

// The smallest number of choices since a tag other than `tag` was last made.
std::int32_t distance_to_other_tags(const choice_memory_t& memory, std::uint8_t tag) {
  // Stays at the maximum when the history holds no other tag.
  std::int32_t nearest = std::numeric_limits<std::int32_t>::max();
  for (const auto& [other, at] : memory.history)
    if (other != tag) nearest = std::min(nearest, memory.count - at);
  return nearest;
}

}  // namespace

std::int32_t choice_stamp() { return g_choice_stamp; }

void raise_choice_stamp() { ++g_choice_stamp; }

std::uint8_t remember(choice_memory_t& memory, std::uint8_t tag) {
  take_current_stamp(memory);
  ++memory.count;
  // Written after the count rises, so the choice just made lies at distance 0.
  memory.history[tag] = memory.count;
  if (tag == memory.last_tag) {
    ++memory.streak;
  } else {
    memory.last_tag = tag;
    memory.streak = 1;
  }
  return tag;
}

std::uint8_t pick(choice_memory_t& memory, Xorshift::xorshift_t<64>& generator,
                  std::vector<weighted_tag_t>& entries, std::uint8_t default_tag) {
  // The negated test also drops NaN weights.
  std::erase_if(entries, [](const weighted_tag_t& entry) { return !(entry.weight > 0.0); });
  if (entries.empty()) return default_tag;
  if (entries.size() == 1) return remember(memory, entries.front().tag);

  Xorshift::xorshift_t<64> draws = generator;
  generator.next();

  // Ties go by tag, so the order of the input list cannot change the result.
  std::sort(entries.begin(), entries.end(), [](const weighted_tag_t& a, const weighted_tag_t& b) {
    return a.weight > b.weight || (a.weight == b.weight && a.tag > b.tag);
  });
  const double total = total_weight(entries);
  const weighted_tag_t* drawn = draw_entry(draws, entries, total);
  if (drawn == nullptr) return remember(memory, entries.back().tag);
  // Copied out because the erase below invalidates the pointer into the list.
  const std::uint8_t tag = drawn->tag;
  const double share = drawn->weight / total;
  if (memory.streak == 0) return remember(memory, tag);

  if (share < 0.5) {
    if (tag != memory.last_tag || !segment_rule_passes(share, memory.streak)) return remember(memory, tag);
    std::erase_if(entries, [tag](const weighted_tag_t& entry) { return entry.tag == tag; });
    // Every entry carried the repeated tag: nothing else to draw, the first draw stands.
    if (entries.empty()) return remember(memory, tag);
    const weighted_tag_t* redrawn = draw_entry(draws, entries, total_weight(entries));
    return remember(memory, redrawn != nullptr ? redrawn->tag : entries.back().tag);
  }
  if (share > 0.5) {
    if (tag == memory.last_tag) return remember(memory, tag);
    // The history is read before remember runs, so a stale one must be emptied here first.
    take_current_stamp(memory);
    const std::int32_t distance = distance_to_other_tags(memory, tag);
    return remember(memory, segment_rule_passes(share, distance) ? memory.last_tag : tag);
  }
  // A share of exactly one half, as with two equal weights, keeps the draw.
  return remember(memory, tag);
}

}  // namespace velkor::battle
