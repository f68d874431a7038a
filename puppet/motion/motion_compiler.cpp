/*
 * Lays a motion's parts out on a timeline keyed by start time: build_timeline walks the parts in
 * order, the length helpers say how far each moves the time, and timeline_builder_t keeps the keys
 * rising. compile_motion takes the source away from the motion, so a second call finds none and
 * returns. The key of the closing marker then becomes the motion's length, +infinity for a motion
 * that never ends.
 */
#include "puppet/motion/motion_compiler.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <vector>

#include "puppet/motion/part_length.h"
#include "puppet/table/anime_records.h"
#include "vlib/math/next_up.h"

namespace velkor::puppet {
namespace {

constexpr std::uint32_t upper_kind_bits = 0xFFFF0000u;
constexpr std::uint32_t end_marker_flags = 0x80000000u;
constexpr double untyped_part_length = 0.5;

bool has(const anime_part_t& part, std::uint32_t flag) { return (part.flags & flag) != 0; }

double inner_part_length(const anime_part_t& part, holder_motions_t* holder) {
  if (has(part, anime_part_t::wait_flag)) return part.wait();
  if (has(part, anime_part_t::name_flag)) {
    return part_length(part, has(part, anime_part_t::count_flag) ? part.count() : 1, holder);
  }
  // With neither wait nor name, a part lasts half a second, or no time if one of the upper 16 flag
  // bits is set.
  return (part.flags & upper_kind_bits) == 0 ? untyped_part_length : 0.0;
}

// A last part without a wait or a count never ends.
bool is_endless(const anime_part_t& last) {
  return !has(last, anime_part_t::wait_flag) && !has(last, anime_part_t::count_flag);
}

double last_part_length(const anime_part_t& part, holder_motions_t* holder) {
  if (has(part, anime_part_t::wait_flag)) return part.wait();
  // The count is there to read: is_endless has already turned away a part with neither wait nor
  // count.
  if (has(part, anime_part_t::name_flag)) return part_length(part, part.count(), holder);
  return 0.0;
}

class timeline_builder_t {
 public:
  explicit timeline_builder_t(std::map<double, anime_part_t>& timeline) : timeline_(timeline) {}

  // A time not above the last key, NaN included, moves just past it. Nothing follows a key at
  // +infinity, so a part that would is left out.
  void enter(const anime_part_t& part) {
    if (!timeline_.empty()) {
      const double last = timeline_.rbegin()->first;
      if (!(last < time_)) time_ = velkor::next_up(last);
    }
    timeline_.emplace(time_, part);
  }
  void add(double duration) { time_ += duration; }
  void set(double time) { time_ = time; }

 private:
  std::map<double, anime_part_t>& timeline_;
  double time_ = 0.0;
};

// parts must not be empty. A wait of 1.0 and then two passes of a 0.8 second motion give keys 0
// and 1.0 and the end marker at 2.6.
void build_timeline(const std::vector<anime_part_t>& parts, holder_motions_t* holder,
                    std::map<double, anime_part_t>& timeline) {
  timeline_builder_t builder(timeline);
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    builder.enter(parts[i]);
    builder.add(inner_part_length(parts[i], holder));
  }
  const anime_part_t& last = parts.back();
  builder.enter(last);
  if (is_endless(last)) {
    builder.set(std::numeric_limits<double>::infinity());
  } else {
    builder.add(last_part_length(last, holder));
  }
  anime_part_t end_marker;
  end_marker.flags = end_marker_flags;
  builder.enter(end_marker);
}

}  // namespace

void compile_motion(implement_t::anime_inf_t& motion, holder_motions_t* holder) {
  if (!motion.source) return;
  const std::unique_ptr<implement_t::anime_source_t> source = std::move(motion.source);
  if (source->parts && !source->parts->empty()) build_timeline(*source->parts, holder, motion.timeline);
  implement_t::anime_inf_t::marks_t& marks = motion.marks;
  marks.length = motion.timeline.empty() ? 0.0 : motion.timeline.rbegin()->first;
  marks.L = source->L;
  marks.H = source->H;
  marks.H_or_D_given = source->H_or_D_given;
  // A given D that is not above H moves to the next double after H, so it stays strictly greater;
  // without one, D equals H.
  if (std::isnan(source->D)) {
    marks.D = source->H;
  } else {
    marks.D = source->D > source->H ? source->D : velkor::next_up(source->H);
  }
}

}  // namespace velkor::puppet
