/*
 * Keeps a stack of caption requests and shows the newest as text over a band made of two mirrored
 * halves. add pushes a request, builds its widgets at once and starts the fade; advance then moves
 * the state from fading_in through showing and fading_out back to idle. Visibility is one number
 * shared by these states, the band's alpha. While showing, the top request is rebuilt on each
 * running frame, and it ends when its holder expires.
 */
#include "interface/hud/caption_drawer.h"

#include "interface/hud/child_group.h"
#include "scene/core/core.h"
#include "widget/font_text.h"
#include "widget/gradation_box.h"
#include "widget/user_icon_sheet.h"

namespace velkor::Interface {

namespace {

constexpr float kNarrowHalfWidth = 250.0f;
constexpr float kWideHalfWidth = 640.0f;
constexpr float kBandHeight = 37.0f;
constexpr D3DCOLOR kBandColour = 0xC8001040;
constexpr D3DCOLOR kBandFadedColour = 0x00001040;
constexpr unsigned kTitleSize = 25;
// Three quarters of the title's size, truncated.
constexpr unsigned kSubtitleSize = 18;
constexpr float kLineY = 29.6f;
// Equals 0.7 * 640, the same length make_band_half passes to the wide band's boxes.
constexpr float kSubtitleX = 448.0f;
constexpr std::uint32_t kInlineIconFlag = 0x800;
constexpr std::int32_t kCaptionIconImage = 1013;
constexpr double kFadePerSecond = 2.0;

std::shared_ptr<widget::gradation_box_t> make_band_half(float half_width, widget::directional_t outward) {
  const widget::rect_t rect = outward == widget::directional_t::left ? widget::rect_t{-half_width, 0.0f, 0.0f, kBandHeight}
                                                                     : widget::rect_t{0.0f, 0.0f, half_width, kBandHeight};
  return std::make_shared<widget::gradation_box_t>(rect, outward, kBandColour, kBandFadedColour, 1.0,
                                                   0.7f * half_width);
}

// Makes the line when missing, else moves it back to its anchor; then its size, alignment and text.
void place_line(const std::shared_ptr<child_group_t>& band, std::shared_ptr<widget::font_text_t>& line,
                const D3DXVECTOR2& anchor, unsigned size, std::int32_t horizontal,
                const basic_string_t<char>& text) {
  if (!line) {
    line = std::make_shared<widget::font_text_t>(size, anchor, 0xFFFFFFFF, 1.0);
    line->outline = 2;
    band->children.insert(std::static_pointer_cast<draw::node_t>(line));
  } else {
    line->set_position(anchor);
  }
  line->nominal_size = size;
  line->set_align(horizontal, 1);
  if (!(line->text() == text)) line->set_text(text);
}

}  // namespace

caption_drawer_t::caption_drawer_t(std::weak_ptr<widgets_drawer_t> self, core::core_t& core, bool wide)
    : widgets_drawer_t(std::move(self), core, kCaptionDrawOrder), band(std::make_shared<child_group_t>()), wide(wide) {
  bone.matrix = graphic::translation_matrix(640.0f, 42.0f);
  // The first caption fades in from nothing.
  band->bone.alpha = 0.0;
  add_child(band);
  // The advancer list takes a pointer to another base of this object, so the aliasing constructor
  // pairs that pointer with the ownership behind weak_this, which must already be set here.
  core.advancers->insert(std::shared_ptr<advancer::node_t>(weak_this.lock(), static_cast<advancer::node_t*>(this)));
}

caption_drawer_t::~caption_drawer_t() = default;

double caption_drawer_t::opacity() const { return band->bone.alpha; }

void caption_drawer_t::add(const basic_string_t<char>& first, const basic_string_t<char>& second,
                           std::weak_ptr<const void> holder, bool flag) {
  if (first.empty() && second.empty()) return;
  entries.push_back({first, second, flag, std::move(holder)});
  // A caption arriving during a fade-out climbs from the alpha reached so far: from 0.4 the narrow
  // band needs 0.3 seconds to reach 1.0.
  if (state == idle || state == fading_out) state = fading_in;
  build(entries.back());
  // With alpha already 1.0, the next running frame passes straight through fading_in into showing.
  if (wide) band->bone.alpha = 1.0;
}

void caption_drawer_t::give_way(const basic_string_t<char>& first) {
  for (entry_t& entry : entries)
    if (entry.first == first && entry.second.empty()) entry.holder.reset();
}

void caption_drawer_t::build(const entry_t& entry) {
  const float half_width = wide ? kWideHalfWidth : kNarrowHalfWidth;
  if (!left_box) {
    left_box = make_band_half(half_width, widget::directional_t::left);
    band->children.insert(std::static_pointer_cast<draw::node_t>(left_box));
  }
  if (!right_box) {
    right_box = make_band_half(half_width, widget::directional_t::right);
    band->children.insert(std::static_pointer_cast<draw::node_t>(right_box));
  }
  place_line(band, lines[0], D3DXVECTOR2(0.0f, kLineY), kTitleSize, 0, entry.first);
  if (wide) {
    const bool made = !lines[1];
    place_line(band, lines[1], D3DXVECTOR2(kSubtitleX, kLineY), kSubtitleSize, 1, entry.second);
    // Flag and icon are set only on a newly made line, since later rebuilds reuse it.
    if (made) {
      lines[1]->flags |= kInlineIconFlag;
      lines[1]->icons = widget::MakeUserIcon(kCaptionIconImage);
    }
  } else {
    lines[1].reset();
  }
  shown_flag = entry.flag;
}

void caption_drawer_t::advance(const inputter::state_t& frame) {
  if (!frame.running || state == idle) return;
  double& alpha = band->bone.alpha;
  if (state == fading_in) {
    alpha += kFadePerSecond * frame.elapsed;
    // Holders are not checked until the fade-in completes, so a caption whose holder dies early
    // still reaches full alpha first.
    if (alpha < 1.0) return;
    alpha = 1.0;
    state = showing;
  }
  // Only the top of the stack is tested: an expired request beneath a live one stays until that
  // one goes, and is then dropped by the same loop.
  if (state == showing) {
    while (!entries.empty() && entries.back().holder.expired()) entries.pop_back();
    if (!entries.empty()) {
      build(entries.back());
      return;
    }
    state = fading_out;
    // Zeroed here, alpha fails the test below in the same frame, so a flagged caption skips the
    // fade-out.
    if (shown_flag) alpha = 0.0;
  }
  alpha -= kFadePerSecond * frame.elapsed;
  if (alpha > 0.0) return;
  alpha = 0.0;
  state = idle;
  left_box.reset();
  right_box.reset();
  lines[0].reset();
  lines[1].reset();
}

}  // namespace velkor::Interface
