#pragma once
// The two parts a footer draws: the text line and the health gauge with its frame. Each makes
// its widgets on the first build that needs them and drops them when told to hide.
#include <cstdint>
#include <memory>

#include "interface/hud/eased_int.h"
#include "platform/gfx/d3d9/d3d9_types.h"
#include "scene/node/advancer.h"
#include "vlib/text/basic_string.h"

namespace velkor::widget {
class font_text_t;
class image_box_t;
class image_gauge_t;
}  // namespace velkor::widget

namespace velkor::Interface {

class footer_t;

class footer_drawer_t {
 public:
  virtual ~footer_drawer_t() = default;
  virtual bool has_content() const = 0;
  virtual void clear() = 0;
  // Kind 0 hides; true when widgets were made.
  virtual bool build(footer_t& footer, std::int32_t kind) = 0;

  bool dirty = true;
};

class footer_text_t final : public footer_drawer_t {
 public:
  footer_text_t(const basic_string_t<char>& text, bool small, D3DCOLOR colour)
      : text(text), colour(colour), small(small) {}
  ~footer_text_t() override;

  bool has_content() const override { return widget != nullptr; }
  void clear() override;
  bool build(footer_t& footer, std::int32_t kind) override;

  std::shared_ptr<widget::font_text_t> widget;
  basic_string_t<char> text;
  D3DCOLOR colour;
  bool small;
};

class footer_hp_t final : public footer_drawer_t, public advancer::node_t {
 public:
  explicit footer_hp_t(bool alternate) : alternate(alternate) {}
  ~footer_hp_t() override;

  bool has_content() const override { return frame != nullptr || gauge != nullptr; }
  void clear() override;
  bool build(footer_t& footer, std::int32_t kind) override;
  void advance(const inputter::state_t& state) override;

  eased_int_t animator;
  // The request's mode was 1: the second frame and gauge pictures.
  bool alternate;
  std::shared_ptr<widget::image_box_t> frame;
  std::shared_ptr<widget::image_gauge_t> gauge;

 private:
  // The frame and gauge a clear took off the footer, kept for the next build of the same
  // pictures: a hold takes the gauge away and gives it back at every turn.
  footer_t* shown_on_ = nullptr;
  std::int32_t shown_frame_image_ = 0;
  std::shared_ptr<widget::image_box_t> kept_frame_;
  std::shared_ptr<widget::image_gauge_t> kept_gauge_;
  std::int32_t kept_frame_image_ = 0;
};

// The HUD picture ids of a footer kind's frame and gauge.
std::int32_t footer_frame_image(std::int32_t kind, bool alternate);
std::int32_t footer_gauge_image(std::int32_t kind, bool alternate);

}  // namespace velkor::Interface
