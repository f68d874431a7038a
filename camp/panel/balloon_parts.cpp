/*
 * Turns the parts of a balloon sheet into widgets, adding each one to the panel root and to the
 * caller's list. The viewer calls build when it shows a sheet, so the battle state, default style
 * and content scale are read then and not when the part was added.
 */
#include "camp/panel/balloon_parts.h"

#include "camp/panel/balloon_lines.h"
#include "camp/panel/panel_constants.h"
#include "camp/panel/rule_offsets.h"
#include "device/graphics/drawing/graphic_settings.h"
#include "vlib/math/rounding.h"
#include "widget/font_text.h"
#include "widget/line_segment.h"

namespace velkor::camp {

namespace {

constexpr uint32_t kIconsGreyed = 0x800;
constexpr uint32_t kRubyRead = 0x2000000;
constexpr int kBattleOutline = 3;
constexpr D3DCOLOR kBattleOutlineColour = 0xfff0f1da;

}  // namespace

void balloon_viewer_t::text_part_t::build(panel_root_t& root, widgets_t& widgets,
                                          const balloon_viewer_t& viewer) const {
  auto widget = std::make_shared<widget::font_text_t>(kPanelFontSize, D3DXVECTOR2(balloon_part_x(x), balloon_part_y(row)),
                                                      colour, 1.0);
  widget->set_align(alignment, 1);
  // A style set on the part wins over the viewer's default.
  widget->icons = style ? style : viewer.default_style();
  widget->flags &= ~kIconsGreyed;
  widget->flags = ruby ? (widget->flags | kRubyRead) : (widget->flags & ~kRubyRead);
  if (viewer.in_battle()) {
    widget->outline = kBattleOutline;
    widget->outline_color = kBattleOutlineColour;
  }
  widget->set_text(text);
  root.add(widget);
  widgets.push_back(std::move(widget));
}

void balloon_viewer_t::under_line_part_t::build(panel_root_t& root, widgets_t& widgets,
                                                const balloon_viewer_t&) const {
  const double s = graphic::content_scale();
  const rule_offsets_t offsets = rule_offsets();
  // Row 4 with zero offsets gives 28 + 16.25 + 4 = 48.25, rounded to 48, while text on that row
  // sits at 44. Offsets are divided by the scale, but the thickness below is multiplied by it.
  const auto y = static_cast<float>(round_half_even(row * 7.0 + 16.25 - offsets.y / s + 4.0));
  const auto x0 = static_cast<float>(round_half_even(from * 10.0 - offsets.x / s));
  const auto x1 = static_cast<float>(round_half_even(to * 10.0 - offsets.x / s));
  auto line = std::make_shared<widget::line_segment_t>(D3DXVECTOR2(x0, y), D3DXVECTOR2(x1, y), kUnderLineColour,
                                                       static_cast<float>(thickness * s), 1.0);
  root.add(line);
  widgets.push_back(std::move(line));
}

}  // namespace velkor::camp
