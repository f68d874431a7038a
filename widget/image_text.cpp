/*
 * Shows a number as a row of image boxes, one for each code inside the font's glyph table. The
 * setters store values and raise revisions; prepare then runs up to three passes: rebuild_glyphs
 * picks codes and boxes, place_glyphs sets positions, and the last sets colour and opacity. draw
 * relies on that work and draws the boxes in order. Boxes that fall out of use wait as spares,
 * from which box_for serves the next number.
 */
#include "widget/image_text.h"

#include <cstring>
#include <limits>
#include <optional>

#include "device/graphics/drawing/graphic_state_guards.h"
#include "vlib/records/info_lookups.h"
#include "vlib/math/rounding.h"

namespace velkor::widget {

namespace {

constexpr float kNudge = 0.15f;

}  // namespace

image_text_t::image_text_t(int32_t font_id, const D3DXVECTOR2& position, float scale, double alpha)
    : tables_(image_font_tables(font_id)),
      cached_value_(value_revision - 1),
      cached_geometry_(geometry_revision - 1),
      cached_colour_(colour_revision - 1) {
  position_ = position;
  scale_ = scale;
  alpha_ = alpha;
  round_ = false;
}

image_text_t::number_t& image_text_t::number() {
  // A prefix or suffix set first also creates the number, whose default value then shows until
  // set_number is called.
  if (!number_) {
    number_ = std::make_unique<number_t>();
    ++value_revision;  // a text that showed nothing shows its number now
  }
  return *number_;
}

image_text_t* image_text_t::set_number(uint32_t value) {
  detail::store_if_changed(number().value, value, value_revision);
  return this;
}

image_text_t* image_text_t::set_prefix_code_10() {
  detail::store_if_changed(number().prefix, int32_t{10}, value_revision);
  return this;
}

image_text_t* image_text_t::set_suffix_code_10() {
  detail::store_if_changed(number().suffix, int32_t{10}, value_revision);
  return this;
}

void image_text_t::rebuild_glyphs() {
  codes_.clear();
  if (number_) {
    if (number_->prefix != -1) codes_.push_back(number_->prefix);
    const size_t first_digit = codes_.size();
    uint32_t rest = number_->value;
    // Digits come out lowest first and each goes in at first_digit, which puts them in reading
    // order: 305 after a prefix 10 gives 10, 3, 0, 5. The loop runs once for 0, so a zero shows.
    do {
      codes_.insert(codes_.begin() + static_cast<std::ptrdiff_t>(first_digit),
                    static_cast<int32_t>(rest % 10));
      rest /= 10;
    } while (rest != 0);
    if (number_->suffix != -1) codes_.push_back(number_->suffix);
  }

  // Boxes pair with records by index, so glyphs_ and glyph_records_ must keep the same length.
  for (size_t i = 0; i < glyphs_.size(); ++i)
    spare_boxes_.push_back({glyphs_[i].entry.image_id, glyph_records_[i], std::move(glyphs_[i].box)});
  glyphs_.clear();
  glyph_records_.clear();
  total_ = 0.0f;
  smallest_top_ = std::numeric_limits<float>::max();
  largest_bottom_ = std::numeric_limits<float>::lowest();
  int32_t previous = -1;
  for (const int32_t code : codes_) {
    if (code < 0 || static_cast<size_t>(code) >= tables_.glyphs.size()) {
      // A code outside the table takes no room but still counts as the left partner in the next
      // kerning lookup.
      previous = code;
      continue;
    }
    const charcodeinf_t::entry_t& entry = tables_.glyphs[static_cast<size_t>(code)];
    const imageinf_t* record = find_imageinf(entry.image_id);
    std::shared_ptr<image_box_t> box = box_for(entry.image_id, record);
    box->set_round(round_);
    if (record != nullptr) {
      smallest_top_ = std::min(smallest_top_, box->quad().top);
      largest_bottom_ = std::max(largest_bottom_, box->quad().bottom);
    }
    const float kerning = tables_.kerning_between(previous, code);
    glyphs_.push_back({kerning, entry, std::move(box)});
    glyph_records_.push_back(record);
    total_ += kerning + entry.advance;
    previous = code;
  }
  // The last glyph counts with its width, not its advance: two glyphs of advance 10 and width 8
  // without kerning total 18.
  if (!glyphs_.empty()) total_ += glyphs_.back().entry.width - glyphs_.back().entry.advance;
}

// The geometry and colour passes that follow a rebuild set the position, scale, colour and
// opacity of every glyph, so a kept box serves as a new one would. A digit the text never showed
// takes a kept box of another picture in the same file (a font's digits share one), whose texture
// stays held while the box changes pictures, so nothing is made or loaded.
std::shared_ptr<image_box_t> image_text_t::box_for(int32_t image_id, const imageinf_t* record) {
  const auto take = [this](size_t i) {
    std::shared_ptr<image_box_t> box = std::move(spare_boxes_[i].box);
    // Fills the gap with the last spare, so removal shifts nothing; no rule depends on the order
    // of the spares.
    spare_boxes_[i] = std::move(spare_boxes_.back());
    spare_boxes_.pop_back();
    return box;
  };
  for (size_t i = 0; i < spare_boxes_.size(); ++i) {
    if (spare_boxes_[i].image_id == image_id && spare_boxes_[i].record == record) return take(i);
  }
  for (size_t i = 0; i < spare_boxes_.size(); ++i) {
    const imageinf_t* kept = spare_boxes_[i].record;
    if (record == nullptr || kept == nullptr || std::strncmp(kept->name, record->name, sizeof record->name) != 0)
      continue;
    std::shared_ptr<image_box_t> box = take(i);
    // set_image drops the box's texture before texture_for looks for it; if this box were its last
    // owner, the weak pointer there would have expired.
    const std::shared_ptr<graphic::file_texture_t> held = box->texture();
    box->set_image(record);
    return box;
  }
  return std::make_shared<image_box_t>(record, D3DXVECTOR2(0.0f, 0.0f), 1.0f, 1.0);
}

void image_text_t::place_glyphs() {
  if (glyphs_.empty()) return;
  const float rounded = round_half_even(position_.x);
  // The nudge goes back to the side the position was rounded from: 10.7 becomes 10.85 and 10.2
  // becomes 10.15. A whole 10 also becomes 10.15.
  const float x = rounded > position_.x ? rounded - kNudge : rounded + kNudge;
  const float s = scale_;
  const float first_bearing = glyphs_.front().entry.bearing;
  const float last_bearing = glyphs_.back().entry.bearing;
  float x0;
  switch (align_.horizontal) {
    case -1: x0 = x + first_bearing * s; break;
    // With a total of 18, both bearings 1 and scale 1, the row starts 8 left of x.
    case 0: x0 = x - (total_ * 0.5f - (first_bearing + last_bearing) * 0.5f) * s; break;
    default: x0 = x - (total_ - last_bearing) * s; break;
  }
  float y0;
  switch (align_.vertical) {
    case -1: y0 = position_.y - s * smallest_top_; break;
    case 0: y0 = position_.y - ((largest_bottom_ - smallest_top_) * 0.5f + smallest_top_) * s; break;
    case 1: y0 = position_.y; break;
    default: y0 = position_.y - s * largest_bottom_; break;
  }
  y0 = round_half_even(y0);
  float pen = x0;
  for (glyph_t& glyph : glyphs_) {
    // Kerning shifts this glyph and those after it, since the advance is added to the shifted
    // place.
    const float gx = pen + s * glyph.kerning;
    glyph.box->set_position(D3DXVECTOR2(gx, y0))->set_scale(D3DXVECTOR2(s, s))->set_round(round_);
    pen = gx + s * glyph.entry.advance;
  }
}

void image_text_t::prepare(const draw::bone_t& context) {
  // Each pass forces those after it, because a box taken from the spares still carries the place,
  // colour and opacity of its earlier use.
  bool forced = false;
  if (cached_value_ != value_revision) {
    cached_value_ = value_revision;
    rebuild_glyphs();
    forced = true;
  }
  if (forced || cached_geometry_ != geometry_revision) {
    cached_geometry_ = geometry_revision;
    place_glyphs();
    forced = true;
  }
  if (forced || cached_colour_ != colour_revision) {
    cached_colour_ = colour_revision;
    for (glyph_t& glyph : glyphs_) glyph.box->set_color(color_)->set_alpha(alpha_);
  }
  for (glyph_t& glyph : glyphs_) glyph.box->prepare(context);
}

void image_text_t::draw(const draw::bone_t& context) {
  std::optional<graphic::filter_guard_t> linear;
  if (!round_) linear.emplace(D3DTEXF_LINEAR);
  for (glyph_t& glyph : glyphs_) glyph.box->draw(context);
}

}  // namespace velkor::widget
