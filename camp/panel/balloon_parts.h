#pragma once
// The parts a balloon sheet is made of: texts and under-lines, built into widgets when the
// sheet is shown.
#include <cstdint>
#include <memory>

#include "camp/panel/balloon_viewer.h"

namespace velkor::camp {

struct balloon_viewer_t::text_part_t : balloon_viewer_t::part_t {
  void build(panel_root_t& root, widgets_t& widgets, const balloon_viewer_t& viewer) const override;

  double x = 0.0;  // units of 10 pixels
  int32_t row = 0;  // units of 7 pixels
  int32_t alignment = -1;
  string_t text;
  int32_t advance = 4;
  D3DCOLOR colour = 0xff000000;
  bool ruby = false;
  style_t style;
};

struct balloon_viewer_t::under_line_part_t : balloon_viewer_t::part_t {
  void build(panel_root_t& root, widgets_t& widgets, const balloon_viewer_t& viewer) const override;

  double from = 0.0;
  double to = 0.0;
  int32_t row = 0;
  float thickness = 1.0f;
};

}  // namespace velkor::camp
