#pragma once
// The trail records of the puppet table: a figure's own trail ends (".r") and the parameters of
// one trail, begun by a motion's event.
#include <cstdint>
#include <limits>

#include "puppet/implement.h"
#include "vlib/text/basic_string.h"

namespace velkor::puppet {

struct implement_t::locus_default_t {
  velkor::string_t texture;
  std::int32_t texture_mode = 0;
  float unused_real = 1.0f;
  std::int32_t first_end = 0;   // attach-point indices
  std::int32_t second_end = 0;
};

struct implement_t::locus_param_t {
  double sampling_duration = std::numeric_limits<double>::max();
  std::uint32_t color = 0xFFFFFFFFu;
  float alpha = 1.0f;
  std::int32_t fade_curve = 20;
  double fade_time = 0.5;
  std::int32_t growth_curve = 20;
  double growth_time = 0.5;
  float end_width = 1.0f;
  std::int32_t sampling_rate = 60;
  velkor::string_t texture;
  std::int32_t texture_mode = 0;
  bool texture_mode_given = false;
  float texture_scale = 0.0f;
  bool texture_scale_given = false;

  // Puts alpha into the colour's alpha byte, lifts a rate of 0 or less to 1 and keeps the mode's
  // low two bits: what every reader of the record relies on.
  void settle();
};

}  // namespace velkor::puppet
