#pragma once
// What a direct play answers: whether the motion started, and its compiled timing marks.
#include "puppet/table/anime_records.h"

namespace velkor::puppet {

struct play_result_t {
  bool started = false;
  const implement_t::anime_inf_t::marks_t* marks = nullptr;
};

}  // namespace velkor::puppet
