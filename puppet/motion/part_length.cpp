/*
 * Turns a pass count and a start offset into the seconds left to play.
 */
#include "puppet/motion/part_length.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "puppet/motion/holder_motions.h"
#include "puppet/table/anime_part.h"

namespace velkor::puppet {

folded_start_t fold_start_offset(double offset, std::int32_t passes, double length) {
  // With no usable length the offset is dropped and the passes stay as they are, apart from
  // negative counts becoming 0.
  if (!(length > 0.0) || !std::isfinite(length)) return {0.0, std::max(passes, 0)};
  if (offset >= std::numeric_limits<double>::max()) return {length, 0};
  while (offset >= length && passes > 0) {
    const double rest = offset - length;
    // Past this the offset no longer shrinks, and every pass left would be taken.
    if (rest == offset) return {offset, 0};
    offset = rest;
    --passes;
  }
  return {offset, std::max(passes, 0)};
}

double part_length(const anime_part_t& part, std::int32_t passes, holder_motions_t* holder) {
  const double length = holder != nullptr ? holder->motion_length(part.name) : 0.0;
  if (!(part.flags & anime_part_t::offset_flag)) return passes * length;
  // An offset of 2.5 into 3 passes of 1 second skips two passes and leaves 0.5 seconds.
  const folded_start_t start = fold_start_offset(part.offset, passes, length);
  if (start.passes <= 0) return 0.0;
  return (start.passes - 1) * length + (length - start.offset);
}

}  // namespace velkor::puppet
