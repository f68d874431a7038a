/*
 * Supplies the HP blocks with their layout constants, their widgets and the rules that turn raw HP
 * into what is shown. store_hp limits the incoming values and sets the rolling number's target; as
 * that number moves, show_rolled_hp puts it on the text and the bar. fade_hp_readouts applies the
 * opacity and also writes the maximum, so it is needed after the maximum changes as well as after
 * an opacity change.
 */
#include "interface/hud/hp_layout.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "battle_records/bt_config.h"
#include "device/graphics/drawing/graphic_settings.h"
#include "interface/actor/actor_info.h"
#include "interface/hud/eased_int.h"
#include "vlib/math/next_up.h"
#include "widget/image_box.h"
#include "widget/image_text.h"
#include "widget/solid_box.h"

namespace velkor::Interface {

namespace {

constexpr D3DCOLOR kNormal = 0xFF36C100;
constexpr D3DCOLOR kLow = 0xFFF2BE17;

// NaN counts as 0; the rest stays inside the int range before truncation.
std::int32_t truncate_to_int(double value) {
  if (std::isnan(value)) return 0;
  if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(value);
}

}  // namespace

const hp_layout_t& player_hp_layout() {
  // The values follow the field order of hp_layout_t. Swapping two fields of the same type there
  // would still compile but would exchange fonts or anchors here.
  static const hp_layout_t layout{1100, 2, 1000, {40.0f, 27.0f}, {40.0f, 27.0f}, 3, 4, {193.0f, 22.0f},
                                  {136.0f, 23.0f, 252.0f, 27.0f}, kNormal, kLow};
  return layout;
}

const hp_layout_t& valet_hp_layout() {
  static const hp_layout_t layout{1109, 2, 1000, {38.0f, 22.0f}, {38.0f, 23.0f}, 4, 7, {114.0f, 17.0f},
                                  {76.0f, 19.0f, 148.0f, 21.0f}, kNormal, kLow};
  return layout;
}

hp_shown_t clamp_hp(double hp, double maximum) {
  // The argument order matters: with 1.0 first, a NaN maximum compares false and the result is
  // 1.0. The other way round NaN would pass through.
  const double m = std::max(1.0, maximum);
  const double h = std::isnan(hp) ? 0.0 : std::clamp(hp, 0.0, m);
  std::int32_t mi = truncate_to_int(m);
  if (mi <= 0) mi = 1;
  return {std::clamp(truncate_to_int(h), 0, mi), mi};
}

bool store_hp(eased_int_t& hp, std::int32_t& maximum, double hp_value, double max_hp, bool immediate) {
  const hp_shown_t value = clamp_hp(hp_value, max_hp);
  // Compared before set overwrites the old target. The test uses the target, not the rolling
  // number, so storing the same values again during a roll returns false.
  const bool changed = value.hp != hp.target || value.maximum != maximum;
  hp.set(value.hp, immediate);
  maximum = value.maximum;
  return changed;
}

// The number must have been set before: an eased value starts as NaN, which has no unsigned
// conversion. The maximum text and the bar's range are left alone here.
void show_rolled_hp(const hp_readouts_t& readouts, const hp_layout_t& layout, double shown, std::int32_t maximum) {
  const double number = std::trunc(shown);
  readouts.current_text.set_number(static_cast<std::uint32_t>(number));
  readouts.bar.set_value(number);
  readouts.bar.set_color(bar_colour(layout, shown, maximum));
}

void fade_hp_readouts(const hp_readouts_t& readouts, const hp_layout_t& layout, double shown, std::int32_t maximum,
                      double hud_opacity) {
  readouts.maximum_text.set_number(static_cast<std::uint32_t>(maximum))->set_alpha(hud_opacity);
  readouts.current_text.set_alpha(hud_opacity);
  readouts.bar.set_range(0.0, maximum);
  readouts.bar.set_color(bar_colour(layout, shown, maximum))->set_alpha(hud_opacity);
  readouts.backing.set_alpha(hud_opacity);
}

// Uses the truncated number, so the colour agrees with the digits: 25.9 of 100 counts as 0.25, and
// with a limit of 0.25 it keeps the normal colour because the test is strict. The maximum must be
// above 0, which clamp_hp ensures.
D3DCOLOR bar_colour(const hp_layout_t& layout, double shown, std::int32_t maximum) {
  const float ratio = static_cast<float>(truncate_to_int(shown)) / static_cast<float>(maximum);
  return ratio < get_config_float(26, 0.0f) ? layout.low_colour : layout.normal_colour;
}

widget::rect_t backing_rect(const widget::rect_t& bar) {
  // One screen pixel is 1 / scale layout units, about 0.667 at scale 1.5. Taking the next float up
  // keeps rounding from making the border narrower than a pixel.
  const float grow = next_float_up(static_cast<float>(1.0 / graphic::content_scale()));
  return {bar.left - grow, bar.top - grow, bar.right + grow, bar.bottom + grow};
}

// Shares its anchor with the current text but has the opposite horizontal alignment, so the two
// numbers extend to either side of one point. Both start at opacity 0 and appear through
// fade_hp_readouts.
std::shared_ptr<widget::image_text_t> make_maximum_text(const hp_layout_t& layout) {
  auto text = std::make_shared<widget::image_text_t>(layout.maximum_font, layout.hp_anchor, 1.0f, 0.0);
  text->set_align(-1, 1);
  text->set_prefix_code_10();
  return text;
}

std::shared_ptr<widget::image_text_t> make_current_text(const hp_layout_t& layout) {
  auto text = std::make_shared<widget::image_text_t>(layout.current_font, layout.hp_anchor, 1.0f, 0.0);
  text->set_align(1, 1);
  return text;
}

// Starts opaque, as the level text does; fade_hp_readouts touches neither.
std::shared_ptr<widget::image_box_t> make_level_badge(const hp_layout_t& layout) {
  return std::make_shared<widget::image_box_t>(layout.badge_image, layout.badge_position, 1.0f, 1.0);
}

std::shared_ptr<widget::image_text_t> make_level_text(const hp_layout_t& layout) {
  auto text = std::make_shared<widget::image_text_t>(layout.level_font, layout.level_anchor, 1.0f, 1.0);
  text->set_align(-1, 1);
  return text;
}

std::shared_ptr<widget::image_box_t> make_face(std::int32_t unit) {
  // A unit without an actor record yields null, so callers must test the result before using it.
  const actorinf_t* actor = find_actorinf(static_cast<gameid::RACE_ID>(unit));
  if (actor == nullptr) return nullptr;
  imageinf_t record;
  std::memset(&record, 0, sizeof record);
  record.right = record.bottom = std::numeric_limits<float>::quiet_NaN();
  // Image number 7 becomes "battle\ch007"; the size argument keeps a longer number inside the name
  // field.
  std::snprintf(record.name, sizeof record.name, "battle\\ch%03d", static_cast<int>(actor->image_number));
  return std::make_shared<widget::image_box_t>(&record, D3DXVECTOR2(0.0f, 0.0f), 1.0f, 1.0);
}

}  // namespace velkor::Interface
