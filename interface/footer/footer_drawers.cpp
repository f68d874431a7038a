/*
 * Turns a footer's text and hit points into widgets placed among the footer's children. Both
 * drawers follow one pattern: build with kind 0 clears, any other kind makes the missing widgets
 * once, and later builds only refresh text, colour or value. The return value tells whether
 * widgets were made or put back, not whether a value changed. For the gauge, advance moves the
 * animated value and sets dirty, and a later build copies that value to the widget.
 */
#include "interface/footer/footer_drawers.h"

#include <cmath>

#include "device/graphics/drawing/graphic_settings.h"
#include "interface/footer/footer.h"
#include "widget/font_text.h"
#include "widget/image_box.h"

namespace velkor::Interface {
namespace {

constexpr unsigned kSmallFont = 12;
constexpr unsigned kLargeFont = 15;
constexpr int kEdgeOutline = 2;
constexpr std::int32_t kAlternateStep = 5;
constexpr std::int32_t kGaugeStep = 10;
// Children draw in this order: frame, gauge, text.
constexpr std::int32_t kGaugeOrder = 1;
constexpr std::int32_t kTextOrder = 2;

// How far a larger screen moves the parts apart, in layout units.
float scale_shift() { return static_cast<float>((graphic::content_scale() - 1.0) * 3.25); }

}  // namespace

// Kinds without a case of their own share 1214. Kind 9 gives 1216, or 1221 when alternate, and its
// gauge 1226 or 1231.
std::int32_t footer_frame_image(std::int32_t kind, bool alternate) {
  std::int32_t id = 1214;
  if (kind == 8) id = 1215;
  else if (kind >= 9 && kind <= 11) id = 1216;
  else if (kind == 12) id = 1213;
  else if (kind == 13) id = 1212;
  return alternate ? id + kAlternateStep : id;
}

std::int32_t footer_gauge_image(std::int32_t kind, bool alternate) {
  return footer_frame_image(kind, alternate) + kGaugeStep;
}

footer_text_t::~footer_text_t() = default;

void footer_text_t::clear() { widget.reset(); }

bool footer_text_t::build(footer_t& footer, std::int32_t kind) {
  if (kind == 0) {
    clear();
    return false;
  }
  bool made = false;
  if (!widget) {
    // The shift comes off the text's y and is added to the gauge's. At content scale 2 it is 3.25,
    // so small text sits at 3.75 - 3.25 = 0.5 and large text at -3.25.
    const float y = static_cast<float>((small ? 3.0 : 0.0) * 125.0 / 100.0) - scale_shift();
    widget = std::make_shared<widget::font_text_t>(small ? kSmallFont : kLargeFont, D3DXVECTOR2(0.0f, y),
                                                   0xffffffffu, 1.0);
    widget->set_align(0, -1);
    widget->outline = kEdgeOutline;
    widget->set_order(kTextOrder, 0.0f);
    footer.children.insert(widget);
    made = true;
  }
  widget->set_text(text);
  widget->set_color(colour);
  return made;
}

footer_hp_t::~footer_hp_t() = default;

void footer_hp_t::clear() {
  // Only a complete pair is kept. A second clear in a row finds no pair here and leaves the kept
  // one alone.
  if (frame && gauge && shown_on_ != nullptr) {
    shown_on_->children.remove(frame.get());
    shown_on_->children.remove(gauge.get());
    kept_frame_ = std::move(frame);
    kept_gauge_ = std::move(gauge);
    kept_frame_image_ = shown_frame_image_;
  }
  frame.reset();
  gauge.reset();
}

bool footer_hp_t::build(footer_t& footer, std::int32_t kind) {
  if (kind == 0) {
    clear();
    return false;
  }
  bool made = false;
  const D3DXVECTOR2 position(0.0f, scale_shift());
  const std::int32_t frame_image = footer_frame_image(kind, alternate);
  // The gauge picture needs no test of its own, as its id is the frame's plus ten.
  if (!frame && !gauge && kept_frame_ && kept_frame_image_ == frame_image && shown_on_ == &footer) {
    // As new ones: at the footer's position, an empty gauge until the value below fills it.
    frame = std::move(kept_frame_);
    gauge = std::move(kept_gauge_);
    frame->set_position(position);
    gauge->set_position(position)->set_value(0.0);
    footer.children.insert(frame);
    footer.children.insert(gauge);
    made = true;
  }
  // Whatever was not taken back above is let go, so a kept pair never outlasts the next build that
  // shows something.
  kept_frame_.reset();
  kept_gauge_.reset();
  shown_on_ = &footer;
  shown_frame_image_ = frame_image;
  if (!frame) {
    frame = std::make_shared<widget::image_box_t>(frame_image, position, 1.0f, 1.0);
    footer.children.insert(frame);
    made = true;
  }
  if (!gauge) {
    gauge = std::make_shared<widget::image_gauge_t>(footer_gauge_image(kind, alternate), widget::directional_t::right,
                                                    position, 1.0f, 1.0);
    gauge->set_range(0.0, 100.0);
    gauge->set_order(kGaugeOrder, 0.0f);
    footer.children.insert(gauge);
    made = true;
  }
  // The gauge gets whole numbers only, 41.9 as 41, and is touched only when that number changes.
  const double shown = std::trunc(animator.shown);
  if (!std::isnan(shown) && gauge->value() != shown) gauge->set_value(shown);
  return made;
}

void footer_hp_t::advance(const inputter::state_t& state) {
  if (!state.running) return;
  if (animator.step(state.elapsed)) dirty = true;
}

}  // namespace velkor::Interface
