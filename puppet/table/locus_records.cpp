#include "puppet/table/locus_records.h"

namespace velkor::puppet {

void implement_t::locus_param_t::settle() {
  // Written out: a float outside the integer range (or not a number) has no defined conversion.
  const float scaled = alpha * 255.0f + 0.5f;
  std::uint32_t alpha_byte = 0;
  if (scaled >= 255.0f) {
    alpha_byte = 255;
  } else if (scaled > 0.0f) {
    alpha_byte = static_cast<std::uint32_t>(scaled);
  }
  color = (color & 0x00FFFFFFu) | (alpha_byte << 24);
  if (sampling_rate <= 0) sampling_rate = 1;
  texture_mode &= 3;
}

}  // namespace velkor::puppet
