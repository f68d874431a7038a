/*
 * Builds a trail's parameters from the values left in an event record. The values are told apart
 * by position alone, so the order of the reads is the record's format.
 */
#include "puppet/table/locus_param_reader.h"

#include <limits>

namespace velkor::puppet {

std::shared_ptr<const implement_t::locus_param_t> read_locus_param(value_cursor_t& cursor) {
  auto param = std::make_shared<implement_t::locus_param_t>();
  param->sampling_duration = cursor.read_double(std::numeric_limits<double>::max());
  param->color = cursor.read_uint(0xFFFFFFFFu);
  param->alpha = cursor.read_float(1.0f);
  param->fade_curve = cursor.read_int(20);
  param->fade_time = cursor.read_double(0.5);
  param->growth_curve = cursor.read_int(20);
  param->growth_time = cursor.read_double(0.5);
  param->end_width = cursor.read_float(1.0f);
  param->sampling_rate = cursor.read_int(60);
  param->texture = cursor.read_string_only();
  // The mode and the scale are taken by hand so that the given flags can tell a written value from
  // the default. A value that does not convert still uses up its place.
  if (const packed_node_t* mode = cursor.next()) {
    const auto value = mode->as_int();
    if (value.ok) {
      param->texture_mode = value.value;
      param->texture_mode_given = true;
    }
  }
  if (const packed_node_t* scale = cursor.next()) {
    const auto value = scale->as_float();
    if (value.ok) {
      param->texture_scale = value.value;
      param->texture_scale_given = true;
    }
  }
  // Has to follow the reads, since it combines their results: alpha 0.5 with colour 0xFFFFFFFF
  // gives 0x80FFFFFF.
  param->settle();
  return param;
}

}  // namespace velkor::puppet
