/*
 * Plays a puppet's motions on an articulated figure. Each play function has select_animation turn
 * the motion key into one of its numbered variants by the facing and view angles, then starts it,
 * looping or for a counted number of passes. update moves the figure's time, and place picks the
 * direction again before it writes the placement. The end hook is kept here as well as on the
 * figure, so that a direction switch can take it off and put it back.
 */
#include "puppet/holder/articulated_holder.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "puppet/holder/motion_name.h"
#include "puppet/holder/motion_start.h"
#include "vlib/math/next_up.h"

namespace velkor::puppet {

namespace {

// An empty animation still has a positive length.
double seconds(const articulated::SAnimeRef& animation) {
  const auto& settings = animation.animation->settings;
  return std::max(static_cast<double>(settings.frameCount) / static_cast<double>(settings.fps), DBL_MIN);
}

}  // namespace

articulated_t::articulated_t(std::int32_t pattern, std::shared_ptr<articulated::CArticulated> figure)
    : pattern_(pattern), figure_(std::move(figure)) {
  if (figure_ && figure_->IsVisible()) figure_->SetVisible(false);
}

articulated_t::~articulated_t() {
  // The figure is shared and may outlive this holder, while the hook captures this.
  if (figure_) figure_->SetEndHandler(nullptr);
}

void articulated_t::collect_resources(resource_list_t& list) {
  if (figure_) list.push_back(figure_);
}

// Records the key and the mirror even when nothing is found. In mode 0 the key itself is the
// animation's name; otherwise a negative direction means there is none to play.
articulated::SAnimeRef articulated_t::select_animation(const velkor::string_t& key) {
  if (!figure_) return {};
  motion_name_t name(key.c_str(), pattern_);
  bool exists[5];
  for (int digit = 0; digit < 5; ++digit) exists[digit] = figure_->FindAnimation(name.with_digit(digit)).animation;
  selector.set_variants(exists);
  current_key = key;
  set_direction_mirror(selector.select(facing_angle, view_angle));
  if (selector.mode == 0) return figure_->FindAnimation(key.to_std_string());
  if (selector.direction < 0) return {};
  return figure_->FindAnimation(name.with_digit(selector.direction));
}

// Takes the first variant that exists, trying 1 to 4 before 0, and leaves the selection and the
// running motion alone.
double articulated_t::motion_length(const velkor::string_t& key) {
  if (!figure_) return 0.0;
  motion_name_t name(key.c_str(), pattern_);
  for (int digit : {1, 2, 3, 4, 0}) {
    const articulated::SAnimeRef found = figure_->FindAnimation(name.with_digit(digit));
    if (found.animation) return seconds(found);
  }
  return 0.0;
}

double articulated_t::animation_length(const velkor::string_t& name) {
  if (!figure_) return 0.0;
  const articulated::SAnimeRef found = figure_->FindAnimation(name.to_std_string());
  return found.animation ? seconds(found) : 0.0;
}

void articulated_t::set_end_hook(articulated::CArticulated::Handler hook) {
  end_hook_ = std::move(hook);
  figure_->SetEndHandler(end_hook_);
}

bool articulated_t::play(const velkor::string_t& key, bool random_start) {
  const articulated::SAnimeRef animation = select_animation(key);
  // A missing animation leaves the figure as it was, whereas play_at stops it.
  if (!animation.animation) return false;
  playing = true;
  // Drops the hook of an earlier counted play, which would otherwise act on this motion.
  set_end_hook(nullptr);
  if (!figure_->SetAnimation(animation, true, random_start_offset(random_start, seconds(animation)))) {
    stop();
    return false;
  }
  return true;
}

bool articulated_t::play_at(const velkor::string_t& key, double start) {
  const articulated::SAnimeRef animation = select_animation(key);
  if (!figure_) return false;
  playing = true;
  set_end_hook(nullptr);
  if (!animation.animation || !figure_->SetAnimation(animation, true, loop_start(start, seconds(animation)))) {
    stop();
    return false;
  }
  return true;
}

bool articulated_t::play_repeat(const velkor::string_t& key, double start, std::int32_t passes) {
  const articulated::SAnimeRef animation = select_animation(key);
  if (!animation.animation) return false;
  const double length = seconds(animation);
  normalize_start(start, passes, length);
  playing = true;
  bool started;
  if (passes > 0 && start < length) {
    // The count is shared so that copies of the hook, here and on the figure, count down together.
    auto left = std::make_shared<std::int32_t>(passes);
    set_end_hook([this, left](const std::shared_ptr<articulated::CArticulated>& figure, double overflow) {
      // With 3 passes the count goes to 2 and 1, each starting another pass, then to 0, which
      // stops. The overflow carries the time past the end into the next pass.
      if (--*left > 0) {
        // Read when the pass ends, not captured, so a direction switched to meanwhile is used for
        // the next pass.
        figure->SetAnimation(current_animation_, false, overflow);
      } else {
        stop();
      }
    });
    current_animation_ = animation;
    started = figure_->SetAnimation(animation, false, start);
  } else {
    set_end_hook([this](const std::shared_ptr<articulated::CArticulated>&, double) { stop(); });
    // Leaves the figure standing on its last frame, not playing.
    started = figure_->SetAnimation(animation, false, velkor::next_up(length));
  }
  if (!started) {
    stop();
    return false;
  }
  return true;
}

void articulated_t::stop() {
  if (!figure_) return;
  // The hook goes first, so that stopping the figure cannot call it.
  set_end_hook(nullptr);
  figure_->Stop();
  playing = false;
}

void articulated_t::update(double dt) {
  // A stopped figure is still updated, but with no time passing.
  if (figure_) figure_->Update(playing ? dt : 0.0);
}

// Keeps the motion's phase and its end hook; the hook does not fire for the switch.
void articulated_t::show_new_direction() {
  motion_name_t name(current_key.c_str(), pattern_);
  const articulated::SAnimeRef animation = figure_->FindAnimation(name.with_digit(selector.direction));
  if (!animation.animation) return;
  figure_->SetEndHandler(nullptr);
  // Follows the switch only when it succeeded; the repeat hook starts its next pass from this
  // animation.
  if (figure_->SetAnimation(animation, figure_->IsLooping(), figure_->Time())) current_animation_ = animation;
  figure_->Update(0.0);
  figure_->SetEndHandler(end_hook_);
}

void articulated_t::place(const placement_t& placement) {
  if (!figure_) return;
  // A motion of mode 0 plays under its plain key and has no numbered variant to switch to.
  if (reselect_direction() && selector.mode != 0 && selector.direction >= 0) show_new_direction();
  articulated::CArticulated& figure = *figure_;
  figure.SetGroundHeight(placement.ground);
  figure.SetColor(placement.colour);
  figure.SetWorldPosition(placement.position.x, placement.position.y, placement.position.z);
  figure.SetWorldSize(placement.size.x, placement.size.y);
  figure.SetFlip(effective_mirror);
  figure.SetRotation(placement.rotation);
  figure.SetRotationPivot(placement.pivot);
  if (placement.context != nullptr) measure(placement);
}

}  // namespace velkor::puppet
