#pragma once
// How long a holder-motion part of a timeline plays: its passes of the holder's motion, less the
// start offset, which first skips whole passes.
#include <cstdint>

namespace velkor::puppet {

class holder_motions_t;
struct anime_part_t;

struct folded_start_t {
  double offset;
  std::int32_t passes;
};

// Whole passes of `length` seconds are taken off the offset while passes are left.
folded_start_t fold_start_offset(double offset, std::int32_t passes, double length);

// `holder` may be null: every motion then lasts 0 seconds.
double part_length(const anime_part_t& part, std::int32_t passes, holder_motions_t* holder);

}  // namespace velkor::puppet
