/*
 * Shows the DP value as one to three overlapping cards, each with three gauge segments, and as a
 * percentage. The constructor divides the maximum among nine segments; set_dp then clamps a value
 * and hands it to dp, which advance eases toward its target. Whenever the shown number moves,
 * update_loss derives cards, segments and text from that one number, so they agree. show and hide
 * slide the block and settle hide_countdown.
 */
#include "interface/hud/dp_drawer.h"

#include <algorithm>
#include <cmath>

#include "battle_records/bt_config.h"
#include "battle_records/devil_skills.h"
#include "widget/image_box.h"
#include "widget/image_text.h"

namespace velkor::Interface {

namespace {

constexpr float kHiddenX = -300.0f;
constexpr float kShownX = 0.0f;
constexpr float kY = 50.0f;
const D3DXVECTOR2 kCardBase(65.0f, 16.0f);

// An offset from kCardBase and a scale. kCardPlaces is indexed by the number of cards shown minus
// one, then by card.
struct card_place_t {
  float x;
  float y;
  float scale;
};

// By the number of cards shown, back card first.
constexpr card_place_t kCardPlaces[3][3] = {
    {{0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f}},
    {{13.0f, 4.0f, 0.9f}, {-1.0f, -2.0f, 1.0f}, {0.0f, 0.0f, 1.0f}},
    {{26.0f, 6.0f, 0.8f}, {12.0f, 1.0f, 0.9f}, {-2.0f, -5.0f, 1.0f}},
};

// A maximum below 3 or a percent base of 0 would divide by zero: such a divisor counts as 1.
std::int32_t divisor(std::int32_t value) { return value == 0 ? 1 : value; }

}  // namespace

std::int32_t dp_maximum() {
  static const std::int32_t maximum = info::devil_skills_t(99).highest;
  return maximum;
}

dp_drawer_t::dp_drawer_t(std::weak_ptr<widgets_drawer_t> self, core::core_t& core, double opacity)
    : dp_drawer_t(std::move(self), core, opacity, dp_maximum()) {}

dp_drawer_t::dp_drawer_t(std::weak_ptr<widgets_drawer_t> self, core::core_t& core, double opacity,
                         std::int32_t maximum)
    : movable_widgets_drawer_t(std::move(self), core, kHiddenX, kY),
      maximum(maximum),
      per_card(maximum / 3),
      percent_base(get_config_int(42, 100)),
      frame(std::make_shared<widget::image_box_t>(1107, D3DXVECTOR2(0.0f, 0.0f), 1.0f, 1.0)),
      percentage(std::make_shared<widget::image_text_t>(2, D3DXVECTOR2(100.0f, 10.0f), 0.8f, opacity)) {
  hud_opacity = opacity;
  add_child(frame);
  for (std::size_t card = 0; card < cards.size(); ++card) {
    cards[card] = std::make_shared<widget::image_box_t>(1202, kCardBase, 1.0f, 0.0);
    add_child(cards[card]);
    for (std::size_t k = card * 3; k < card * 3 + 3; ++k) {
      const auto i = static_cast<std::int32_t>(k);
      segments[k] = std::make_shared<widget::image_gauge_t>(1203 + i, widget::directional_t::right, kCardBase, 1.0f,
                                                            0.0);
      // Multiplying before dividing makes neighbouring ranges share their bounds despite rounding.
      // With per_card 100 the first three are 0 to 33, 33 to 66 and 66 to 100, and the last is 266
      // to 300.
      segments[k]->set_range(i * per_card / 3, (i + 1) * per_card / 3);
      add_child(segments[k]);
    }
  }
  percentage->set_align(1, 1);
  percentage->set_suffix_code_10();
  add_child(percentage);
}

dp_drawer_t::~dp_drawer_t() = default;

void dp_drawer_t::show(bool immediate) {
  // A negative countdown cancels a pending delayed hide, since advance counts down positive values
  // only.
  hide_countdown = -1.0;
  if (attached()) move(kShownX, kY, immediate, false);
}

void dp_drawer_t::hide(bool immediate) {
  // Zero also stops the countdown, so advance does not call hide again.
  hide_countdown = 0.0;
  if (attached()) move(kHiddenX, kY, immediate, true);
}

void dp_drawer_t::set_dp(std::int32_t value, bool immediate) {
  // The upper bound is applied first, so the result is never negative whatever the maximum.
  const std::int32_t target = std::max(0, std::min(value, maximum));
  if (dp.set(target, immediate)) refresh();
}

std::int32_t dp_drawer_t::cards_shown() const {
  const auto n = static_cast<std::int32_t>(std::trunc(dp.shown));
  // Subtracting 1 keeps an exactly full card from opening the next: with per_card 100, 100 shows
  // one card, 101 two and 300 three. Zero still shows one. The clamp absorbs what the division by
  // 3 lost: a maximum of 100 gives per_card 33, and 99 / 33 would otherwise ask for a fourth card.
  return std::clamp((n - 1) / divisor(per_card), 0, 2) + 1;
}

void dp_drawer_t::update_loss() {
  const auto n = static_cast<std::int32_t>(std::trunc(dp.shown));
  const std::int32_t shown = cards_shown();
  for (std::int32_t card = 0; card < 3; ++card) {
    const double alpha = card < shown ? hud_opacity : 0.0;
    const auto c = static_cast<std::size_t>(card);
    if (card < shown) {
      // Segments get the same place and scale as their card to stay aligned with it. Cards not
      // shown keep their old place and only turn transparent.
      const card_place_t& place = kCardPlaces[shown - 1][card];
      const D3DXVECTOR2 at(kCardBase.x + place.x, kCardBase.y + place.y);
      cards[c]->set_position(at)->set_scale(D3DXVECTOR2(place.scale, place.scale));
      for (std::size_t k = c * 3; k < c * 3 + 3; ++k)
        segments[k]->set_position(at)->set_scale(D3DXVECTOR2(place.scale, place.scale));
    }
    cards[c]->set_alpha(alpha);
    // Every segment receives the whole value; its own range decides how much of it is filled.
    for (std::size_t k = c * 3; k < c * 3 + 3; ++k) segments[k]->set_alpha(alpha)->set_value(n);
  }
  // Widened to 64 bits before the multiplication so that it cannot overflow. With a base of 100, a
  // value of 250 reads 250.
  const auto percent = static_cast<std::int64_t>(n) * 100 / divisor(percent_base);
  percentage->set_alpha(hud_opacity)->set_number(static_cast<std::uint32_t>(percent));
}

void dp_drawer_t::advance(const inputter::state_t& state) {
  if (state.running) {
    if (hide_countdown > 0.0) {
      hide_countdown -= state.elapsed;
      if (hide_countdown <= 0.0) hide(false);
    }
    if (dp.step(state.elapsed)) refresh();
  }
  // Called even when the state is not running, unlike the countdown and the easing.
  slide_step(state);
}

}  // namespace velkor::Interface
