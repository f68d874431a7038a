/*
 * Builds a trail as three parallel lists and ages it step by step. Each accepted sample appends
 * one entry to samples_ and two vertices to both coloured_ and white_, so sample i owns vertices
 * 2i and 2i + 1 of each, and the lists must be grown and trimmed together. update moves the clock
 * that stamps births and ends the sampling, then rewrites coordinates, width and alpha from
 * first_live_ on; entries before that index have already faded to colour 0.
 */
#include "puppet/locus.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "puppet/locater/locater.h"
#include "puppet/table/locus_records.h"
#include "scene3d/has_3d.h"
#include "vlib/log.h"
#include "vlib/math/easing.h"

namespace velkor::puppet {

namespace {

constexpr std::size_t kReservedSamples = 50;

// rate × (sampling time + fade time), at least one sample and at most the hard cap.
std::size_t sample_limit(const implement_t::locus_param_t& param) {
  const double bound = static_cast<double>(param.sampling_rate) * (param.sampling_duration + param.fade_time);
  // The negated test also sends NaN to the cap, so the cast below sees only a number under 4096. A
  // rate of 60 over 1.0 + 0.5 seconds gives 90 samples; a negative bound gives 1.
  if (!(bound < static_cast<double>(implement_t::locus_t::kMaximumSamples))) return implement_t::locus_t::kMaximumSamples;
  return std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(std::max(bound, 0.0))));
}

std::uint32_t with_alpha(std::uint32_t colour, std::uint32_t alpha) { return (colour & 0x00ffffffu) | (alpha << 24); }

}  // namespace

std::shared_ptr<implement_t::locus_t> implement_t::locus_t::make(core::has_3d_t* host, std::unique_ptr<locater_t> first,
                                                                 std::unique_ptr<locater_t> second,
                                                                 std::shared_ptr<const locus_param_t> param,
                                                                 texture_setting_t texture) {
  auto locus = make_pooled<locus_t>(std::move(first), std::move(second), std::move(param), std::move(texture));
  if (host != nullptr && host->renders != nullptr) host->renders->insert(locus);
  return locus;
}

// param must not be null: the last two initialisers read it through param_, which is declared, and
// so filled, before them.
implement_t::locus_t::locus_t(std::unique_ptr<locater_t> first, std::unique_ptr<locater_t> second,
                              std::shared_ptr<const locus_param_t> param, texture_setting_t texture)
    : first_(std::move(first)),
      second_(std::move(second)),
      param_(std::move(param)),
      texture_(std::move(texture)),
      end_of_sampling_(param_->sampling_duration),
      sample_limit_(sample_limit(*param_)) {
  // Keeps the mode within 0 to 3, the cases update and address_modes tell apart; -1 becomes 3.
  texture_.mode &= 3;
  samples_.reserve(std::min(kReservedSamples, sample_limit_));
  coloured_.reserve(2 * samples_.capacity());
  white_.reserve(2 * samples_.capacity());
}

implement_t::locus_t::~locus_t() = default;

void implement_t::locus_t::make_room() {
  if (samples_.size() < sample_limit_) return;
  if (!limit_logged_) {
    LogPrintf("puppet:locus_t::sample: error. trail of %zu samples; the oldest are dropped.", sample_limit_);
    limit_logged_ = true;
  }
  // Faded samples at the front go all at once; with none, the oldest sample goes even if it still
  // shows. Two vertices leave per sample, so the indices stay matched, and first_live_ ends at 0.
  const std::size_t dropped = std::max<std::size_t>(1, first_live_);
  samples_.erase(samples_.begin(), samples_.begin() + static_cast<std::ptrdiff_t>(dropped));
  coloured_.erase(coloured_.begin(), coloured_.begin() + static_cast<std::ptrdiff_t>(2 * dropped));
  white_.erase(white_.begin(), white_.begin() + static_cast<std::ptrdiff_t>(2 * dropped));
  first_live_ = first_live_ > dropped ? first_live_ - dropped : 0;
}

void implement_t::locus_t::sample(double dt) {
  if (!sampling()) return;
  if (!(dt > 0.0) && !samples_.empty()) return;
  const D3DXVECTOR3* first = first_ ? first_->position() : nullptr;
  const D3DXVECTOR3 first_at = first ? *first : D3DXVECTOR3{0.0f, 0.0f, 0.0f};
  const D3DXVECTOR3* second = second_ ? second_->position() : nullptr;
  if (first == nullptr && second == nullptr) return;
  // With one attach point missing, both edges fall on the other, which makes a segment of length
  // 0.
  const D3DXVECTOR3 a = first ? first_at : *second;
  const D3DXVECTOR3 b = second ? *second : first_at;
  make_room();
  const D3DXVECTOR3 d = b - a;
  sample_t made;
  made.length = D3DXVec3Length(&d);
  D3DXVec3Normalize(&made.direction, &d);
  made.birth = clock_;
  samples_.push_back(made);
  coloured_.push_back({a, param_->color, 0.0f, 0.0f});
  coloured_.push_back({b, param_->color, 1.0f, 0.0f});
  white_.push_back({a, 0xffffffffu, 0.0f, 0.0f});
  white_.push_back({b, 0xffffffffu, 1.0f, 0.0f});
}

bool implement_t::locus_t::update(double dt) {
  if (!(dt > 0.0)) return true;
  clock_ += dt;
  const locus_param_t& p = *param_;
  const double newest_birth = samples_.empty() ? 0.0 : samples_.back().birth;
  const std::uint32_t colour_alpha = p.color >> 24;
  bool fading = false;
  bool first_live_found = false;
  for (std::size_t i = first_live_; i < samples_.size(); ++i) {
    sample_t& s = samples_[i];
    vertex_t& a = coloured_[2 * i];
    vertex_t& b = coloured_[2 * i + 1];
    vertex_t& a_white = white_[2 * i];
    vertex_t& b_white = white_[2 * i + 1];

    const float t = static_cast<float>(s.birth / newest_birth) * texture_.scale;
    // Modes 0 and 2 run t along v, 1 and 3 along u; 2 and 3 flip both axes. At t = 0.25, mode 2
    // gives v = 0.75 and puts a at u = 1.
    switch (texture_.mode) {
      case 0: a.u = 0.0f, a.v = t, b.u = 1.0f, b.v = t; break;
      case 1: a.u = t, a.v = 0.0f, b.u = t, b.v = 1.0f; break;
      case 2: a.u = 1.0f, a.v = 1.0f - t, b.u = 0.0f, b.v = 1.0f - t; break;
      default: a.u = 1.0f - t, a.v = 1.0f, b.u = 1.0f - t, b.v = 0.0f; break;
    }
    a_white.u = a.u, a_white.v = a.v, b_white.u = b.u, b_white.v = b.v;

    if (s.growth < 1.0) {
      s.growth += dt / p.growth_time;
      if (!(p.growth_time > 0.0) || s.growth >= 1.0) s.growth = 1.0;
      float width = 1.0f;
      if (p.end_width != 1.0f) {
        width = static_cast<float>(1.0 + EaseCurve(static_cast<unsigned>(p.growth_curve), s.growth) *
                                             static_cast<double>(p.end_width - 1.0f));
      }
      // Measured from a with the sampled length, so steps do not add up: end_width 3 at a curve
      // value of 0.5 puts b at twice that length.
      b.position = a.position + s.direction * (s.length * width);
      b_white.position = b.position;
    }

    if (s.fade < 1.0) {
      if (!(p.fade_time > 0.0)) {
        s.fade = 1.0;
      } else {
        s.fade += dt / p.fade_time;
      }
      if (s.fade >= 1.0) {
        a.colour = b.colour = a_white.colour = b_white.colour = 0;
      } else {
        fading = true;
        // Samples fade in order of age, so the first one still fading is where the next update and
        // the draw begin.
        if (!first_live_found) {
          first_live_ = i;
          first_live_found = true;
        }
        // Adding 0.5 rounds to nearest: alpha 200 at a curve value of 0.25 gives 150. The clamp
        // keeps the cast defined if a curve overshoots, and NaN becomes 0.
        const double scaled = (1.0 - EaseCurve(static_cast<unsigned>(p.fade_curve), s.fade)) * colour_alpha + 0.5;
        const std::uint32_t alpha = scaled >= 255.0 ? 255u : scaled > 0.0 ? static_cast<std::uint32_t>(scaled) : 0u;
        a.colour = b.colour = with_alpha(p.color, alpha);
        a_white.colour = b_white.colour = with_alpha(0xffffffffu, alpha);
      }
    }
  }
  return fading || sampling();
}

}  // namespace velkor::puppet
