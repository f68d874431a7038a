#pragma once
// The running battle log: at most five text rows at the bottom of the 1280 x 720 screen over a
// half-black band. A new line enters the bottom row and pushes the older ones up; a line stays
// put for 2 seconds (or while its pin lives), then drifts up a row a second and fades out in the
// band above the rows. The strip fades with its last line and removes itself when none is left.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "scene/node/advancer.h"
#include "scene/node/draw.h"
#include "scene/node/pre_shared.h"
#include "scene/node/suicider.h"
#include "vlib/text/basic_string.h"
#include "widget/widget_draw.h"

namespace velkor::core {
class core_t;
}

namespace velkor::widget {
class font_text_t;
}

namespace velkor::Interface {

class dynamic_log_t : public suicider::node_t,
                      public advancer::node_t,
                      public draw::has_children_t,
                      public pre_shared::enable_pre_shared_from_this<dynamic_log_t> {
 public:
  static constexpr std::int32_t draw_key = 0x7fff8008;
  static constexpr int row_count = 5;
  static constexpr double row_pitch = 24.0;
  static constexpr double rest_seconds = 2.0;

  struct line_t {
    std::weak_ptr<const void> pin;
    double timer = rest_seconds;
    double slot = 0.0;
    std::shared_ptr<widget::font_text_t> text;
  };

  // Registers itself with the core's advancer and draw containers and its suicider owner.
  dynamic_log_t(std::weak_ptr<dynamic_log_t> self, core::core_t& core);
  ~dynamic_log_t() override;

  // The log is held (timers stand, the strip fades out) while a copy of the token lives.
  std::shared_ptr<const void> hold();
  void add_line(const basic_string_t<char>& text, std::weak_ptr<const void> pin);
  // Full width, or 1060 with a 24-pixel fade to 1084.
  void set_narrow(bool narrow);
  bool narrow() const { return narrow_; }
  bool held() const { return !hold_.expired(); }

  void advance(const inputter::state_t& state) override;
  void prepare_content(const draw::bone_t& own, const draw::bone_t& parent) override;
  void draw_content(const draw::bone_t& own, const draw::bone_t& parent) override;

  // Oldest first; never more than row_count, in storage kept from line to line.
  const std::vector<line_t>& lines() const { return lines_; }
  const std::array<widget::detail::coloured_vertex_t, 10>& screen_vertices() const { return screen_; }

 private:
  static void set_slot(line_t& line, double slot);
  void place_line_text(line_t& line);
  // Takes the line's text off the strip, keeping the widget for a later line.
  void retire_text(line_t& line);
  std::shared_ptr<widget::font_text_t> text_for_new_line();

  std::vector<line_t> lines_;
  std::vector<std::shared_ptr<widget::font_text_t>> spare_texts_;
  std::array<widget::detail::coloured_vertex_t, 10> template_{};
  std::array<widget::detail::coloured_vertex_t, 10> screen_{};
  bool narrow_ = false;
  std::weak_ptr<const void> hold_;
  core::core_t* core_;
};

// The process-wide squeeze token: while it lives the running log is narrow.
std::weak_ptr<const void>& log_squeeze_token();

}  // namespace velkor::Interface
