#pragma once
// The fixed layouts of the player's and the companions' HP blocks, in HUD pixels relative to the
// block's position, and the rules the two blocks share.
#include <cstdint>
#include <memory>

#include "platform/gfx/d3d9/d3d9_types.h"
#include "platform/gfx/math/d3dx_math.h"
#include "widget/widget_base.h"

namespace velkor::widget {
class image_box_t;
class image_text_t;
class solid_box_t;
class solid_gauge_t;
}  // namespace velkor::widget

namespace velkor::Interface {

struct eased_int_t;

struct hp_layout_t {
  std::int32_t frame_image;
  std::int32_t level_font;
  std::int32_t badge_image;
  D3DXVECTOR2 level_anchor;
  D3DXVECTOR2 badge_position;
  std::int32_t current_font;
  std::int32_t maximum_font;
  D3DXVECTOR2 hp_anchor;
  widget::rect_t bar;
  D3DCOLOR normal_colour;
  D3DCOLOR low_colour;
};

const hp_layout_t& player_hp_layout();
const hp_layout_t& valet_hp_layout();

// What a set of HP values becomes: the maximum at least 1, the HP within 0 and it. NaN counts
// as 0 and every value is kept inside the int range before it is truncated.
struct hp_shown_t {
  std::int32_t hp;
  std::int32_t maximum;
};
hp_shown_t clamp_hp(double hp, double maximum);

// The low colour while the shown HP is below configuration 26's fraction of the maximum.
D3DCOLOR bar_colour(const hp_layout_t& layout, double shown, std::int32_t maximum);

// The black box behind the bar, one screen pixel wider on every side.
widget::rect_t backing_rect(const widget::rect_t& bar);

// Stores what a set of HP values becomes; true when the HP's target or the maximum changed.
bool store_hp(eased_int_t& hp, std::int32_t& maximum, double hp_value, double max_hp, bool immediate);

// The readouts a block shows of its HP and maximum: the rolled number on the current text and
// the bar, and the HUD opacity on the numbers, the bar and its backing box.
struct hp_readouts_t {
  widget::image_text_t& maximum_text;
  widget::image_text_t& current_text;
  widget::solid_gauge_t& bar;
  widget::solid_box_t& backing;
};
void show_rolled_hp(const hp_readouts_t& readouts, const hp_layout_t& layout, double shown, std::int32_t maximum);
void fade_hp_readouts(const hp_readouts_t& readouts, const hp_layout_t& layout, double shown, std::int32_t maximum,
                      double hud_opacity);

// The readout widgets of a block.
std::shared_ptr<widget::image_text_t> make_maximum_text(const hp_layout_t& layout);
std::shared_ptr<widget::image_text_t> make_current_text(const hp_layout_t& layout);
std::shared_ptr<widget::image_box_t> make_level_badge(const hp_layout_t& layout);
std::shared_ptr<widget::image_text_t> make_level_text(const hp_layout_t& layout);
// The face "battle\chNNN" of the unit's actor record at (0, 0); null without a record.
std::shared_ptr<widget::image_box_t> make_face(std::int32_t unit);

}  // namespace velkor::Interface
