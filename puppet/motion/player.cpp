/*
 * Copies a motion's entries into flat vectors of borrowed pointers and walks them with two cursors
 * as the clock grows. The walk stops at the first entry not yet due, so both lists must be in time
 * order. A step fires its due events before it hands over due parts, and reports the motion's end
 * last.
 */
#include "puppet/player.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "puppet/table/anime_records.h"
#include "vlib/math/next_up.h"

namespace velkor::puppet {
namespace {

constexpr std::uint32_t end_marker_bit = 0x80000000u;

double zero_when_nan(double value) { return std::isnan(value) ? 0.0 : value; }

}  // namespace

implement_t::player_t::player_t(const anime_inf_t& motion, std::int32_t direct, bool random_start, bool restart,
                                std::weak_ptr<passive_t> watch, double minimum_length)
    : random_start(random_start), direct(direct != 0), watch(std::move(watch)), restart(restart) {
  parts.reserve(motion.timeline.size());
  for (const auto& [time, part] : motion.timeline) {
    // The end marker is kept as null, so reaching it updates the flags in advance without a
    // callback.
    parts.emplace_back(time, (part.flags & end_marker_bit) ? nullptr : &part);
  }
  events.reserve(motion.events.size());
  for (const auto& [time, event] : motion.events) events.emplace_back(time, event.get());
  // Just past the first start, so that even a first step of no time reaches the parts there.
  if (!parts.empty()) clock = velkor::next_up(std::max(parts.front().first, 0.0));
  // A not-a-number length would make `clock < end_time` false at every step and end the motion at
  // once; it counts as 0 instead.
  end_time = std::max(zero_when_nan(motion.marks.length), zero_when_nan(minimum_length));
}

bool implement_t::player_t::only_endless_part_left() const {
  const std::size_t left = parts.size() - next_part;
  return left == 0 || (left == 1 && parts[next_part].first >= std::numeric_limits<double>::max());
}

bool implement_t::player_t::advance(puppet_t* owner, implement_t& puppet, const callback_t& callback, double step) {
  clock += step;
  while (next_event < events.size() && !(events[next_event].first > clock)) {
    const event_t* event = events[next_event++].second;
    if (event != nullptr) event->fire(owner, puppet);
  }
  bool played = false;
  while (next_part < parts.size()) {
    // Returning here skips the end report below: while an entry is still ahead, the motion hasn't
    // ended, even past end_time.
    if (clock < parts[next_part].first) return played;
    const anime_part_t* part = parts[next_part++].second;
    if (part != nullptr && callback) {
      const plaied answer = callback(part);
      if (answer == part_passed_over) continue;
      if (answer == part_played) played = true;
    }
    settled = only_endless_part_left();
    random_start = false;
  }
  // Told that the motion ended, the puppet may replace this player; nothing of it is touched after.
  if (!(clock < end_time) && callback) callback(nullptr);
  return played;
}

}  // namespace velkor::puppet
