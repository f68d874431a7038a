/*
 * Plays and places a sprite that the holder owns. A motion key is tried with five direction
 * digits, the selector picks a variant from those that exist, and the play methods start it. place
 * may later swap the variant when the direction changes, using the key remembered by the last
 * selection. The playing bit is raised around the calls that advance the sprite and cleared after
 * them, while the holder's own playing member tells whether a motion runs.
 */
#include "puppet/holder/sprite_holder.h"

#include <cfloat>
#include <cmath>
#include <utility>

#include "device/sprite/sprite.h"
#include "puppet/holder/motion_name.h"
#include "puppet/holder/motion_start.h"
#include "vlib/math/next_up.h"

namespace velkor::puppet {

namespace {

constexpr std::uint32_t kPlayBits = ISprite::kPlaying | ISprite::kLoop;

double seconds(const SpriteAnimation& entry) { return entry.durationMs * 0.001; }

}  // namespace

sprite_t::sprite_t(std::int32_t pattern, std::unique_ptr<ISprite> sprite)
    : pattern_(pattern), sprite_(std::move(sprite)) {
  // fog_guard_t raises this flag for the length of a draw.
  if (sprite_) sprite_->flags &= ~ISprite::kShown;
}

sprite_t::~sprite_t() = default;

std::unique_ptr<ISprite> sprite_t::copy_sprite() const {
  if (!sprite_) return nullptr;
  auto copy = std::make_unique<ISprite>();
  copy->CopyFrom(*sprite_);
  // The copied callback would still point at the original's user, so a copy starts without one;
  // clone sets its own.
  copy->endCallback = nullptr;
  copy->endUser = nullptr;
  return copy;
}

void sprite_t::collect_resources(resource_list_t& list) {
  if (sprite_) list.push_back(std::shared_ptr<ISprite>(copy_sprite()));
}

std::unique_ptr<holder_t> sprite_t::clone() const {
  auto copy = std::make_unique<sprite_t>(pattern_, copy_sprite());
  copy_base_to(*copy);
  // Only a callback that belonged to this holder is carried over, and it is aimed at the clone, so
  // that each counts its own passes.
  if (copy->sprite_ && sprite_->endUser == this) {
    copy->sprite_->endCallback = sprite_->endCallback;
    copy->sprite_->endUser = copy.get();
  }
  copy->passes_left_ = passes_left_;
  copy->fog_fade_ = fog_fade_;
  copy->drawn_late_ = drawn_late_;
  return copy;
}

const SpriteAnimation* sprite_t::select_animation(const velkor::string_t& key) {
  if (!sprite_) return nullptr;
  motion_name_t name(key.c_str(), pattern_);
  bool exists[5];
  for (int digit = 0; digit < 5; ++digit) exists[digit] = sprite_->FindAnimation(name.with_digit(digit).c_str()) >= 0;
  selector.set_variants(exists);
  // Remembered even if no variant is found; show_new_direction builds its names from it.
  current_key = key;
  set_direction_mirror(selector.select(facing_angle, view_angle));
  // In mode 0 the key is used as it stands, without a direction suffix.
  if (selector.mode == 0) return sprite_->GetAnimation(key.c_str());
  if (selector.direction < 0) return nullptr;
  return sprite_->GetAnimation(name.with_digit(selector.direction).c_str());
}

double sprite_t::motion_length(const velkor::string_t& key) {
  if (!sprite_ || !sprite_->data) return 0.0;
  motion_name_t name(key.c_str(), pattern_);
  const auto& table = sprite_->data->animations;
  // The first variant found sets the length for the whole motion; digit 0 is asked last.
  for (int digit : {1, 2, 3, 4, 0}) {
    const int index = sprite_->FindAnimation(name.with_digit(digit).c_str());
    if (index >= 0 && static_cast<std::size_t>(index) < table.size()) return seconds(table[index]);
  }
  return 0.0;
}

double sprite_t::animation_length(const velkor::string_t& name) {
  if (!sprite_) return 0.0;
  const SpriteAnimation* entry = sprite_->GetAnimation(name.c_str());
  return entry ? seconds(*entry) : 0.0;
}

bool sprite_t::start(const SpriteAnimation* entry, std::uint32_t flags, double at) {
  if (!sprite_->StartAnimation(entry, flags, at)) return false;
  // update raises the bit again when it advances the sprite.
  sprite_->flags &= ~ISprite::kPlaying;
  return true;
}

// Needs a sprite but accepts a missing entry, which stops the current motion. play returns before
// this for an unknown key, so there the old motion goes on; play_at does not.
bool sprite_t::loop_from(const SpriteAnimation* entry, double at) {
  playing = true;
  sprite_->endCallback = nullptr;
  sprite_->endUser = nullptr;
  if (!entry || !start(entry, kLoopStart, at)) {
    stop();
    return false;
  }
  return true;
}

bool sprite_t::play(const velkor::string_t& key, bool random_start) {
  const SpriteAnimation* entry = select_animation(key);
  if (!entry) return false;
  return loop_from(entry, random_start_offset(random_start, seconds(*entry)));
}

bool sprite_t::play_at(const velkor::string_t& key, double at) {
  const SpriteAnimation* entry = select_animation(key);
  if (!sprite_) return false;
  return loop_from(entry, entry ? loop_start(at, seconds(*entry)) : 0.0);
}

bool sprite_t::play_repeat(const velkor::string_t& key, double at, std::int32_t passes) {
  const SpriteAnimation* entry = select_animation(key);
  if (!entry) return false;
  const double length = seconds(*entry);
  // Whole passes before the start are used up first; if none is left, the motion goes to its end
  // in the other branch.
  normalize_start(at, passes, length);
  playing = true;
  sprite_->endUser = this;
  bool started;
  if (passes > 0 && at < length) {
    // Count and callback are set before the sprite starts and advances; a failed start clears the
    // callback again through stop.
    passes_left_ = passes;
    sprite_->endCallback = &sprite_t::on_repeat_end;
    started = start(entry, kLoopStart, at);
  } else {
    sprite_->endCallback = &sprite_t::on_once_end;
    started = start(entry, kOnceStart, velkor::next_up(length));
  }
  if (!started) {
    stop();
    return false;
  }
  // Runs the commands at the start position and, for a start past the end, the end callback.
  sprite_->flags |= ISprite::kPlaying;
  // This can already end the motion: the result is then still true, but playing is false.
  sprite_->Advance(DBL_MIN);
  sprite_->flags &= ~ISprite::kPlaying;
  return true;
}

int sprite_t::on_repeat_end(ISprite*, double, void* user) {
  auto* holder = static_cast<sprite_t*>(user);
  // Returns 1 while passes remain. With 3 passes, the first two ends return 1, and the third stops
  // the holder and returns 0.
  if (--holder->passes_left_ > 0) return 1;
  holder->stop();
  return 0;
}

int sprite_t::on_once_end(ISprite*, double, void* user) {
  static_cast<sprite_t*>(user)->stop();
  return 0;
}

// Keeps the remembered key and the selected direction.
void sprite_t::stop() {
  if (!sprite_) return;
  sprite_->endCallback = nullptr;
  sprite_->endUser = nullptr;
  sprite_->flags &= ~kPlayBits;
  playing = false;
}

void sprite_t::update(double dt) {
  if (!sprite_) return;
  sprite_->flags |= ISprite::kPlaying;
  sprite_->Advance(dt);
  sprite_->flags &= ~ISprite::kPlaying;
}

// Keeps the motion's phase and its end callback; no end callback fires for the switch.
void sprite_t::show_new_direction() {
  motion_name_t name(current_key.c_str(), pattern_);
  const SpriteAnimation* entry = sprite_->GetAnimation(name.with_digit(selector.direction).c_str());
  if (!entry) return;
  // Taken off for the switch, so that neither the start nor the Advance below can use up a pass.
  const auto end_callback = std::exchange(sprite_->endCallback, nullptr);
  void* const end_user = std::exchange(sprite_->endUser, nullptr);
  // The phase is folded into the new variant's length: 2.7 seconds in a variant of 1.0 continues
  // at 0.7.
  const double at = std::fmod(sprite_->totalTime, seconds(*entry));
  // Passing the current flags on keeps a looping motion looping.
  sprite_->StartAnimation(entry, sprite_->flags | ISprite::kPlaying, at);
  sprite_->Advance(0.0);
  sprite_->flags &= ~ISprite::kPlaying;
  sprite_->endCallback = end_callback;
  sprite_->endUser = end_user;
}

void sprite_t::place(const placement_t& placement) {
  if (!sprite_) return;
  // Runs before the mirror is read below. The mode and direction tests ensure that a suffixed
  // variant is in use and its digit is valid.
  if (reselect_direction() && selector.mode != 0 && selector.direction >= 0) show_new_direction();
  ISprite& sprite = *sprite_;
  // A ground that is not a number means that none was given, and the exact position flag is
  // dropped.
  if (std::isnan(placement.ground)) {
    sprite.flags &= ~ISprite::kExactPosition;
  } else {
    sprite.flags |= ISprite::kExactPosition;
  }
  sprite.colour = placement.colour;
  sprite.x = placement.position.x;
  sprite.y = placement.position.y;
  sprite.z = placement.position.z;
  sprite.scaleX = placement.size.x;
  sprite.scaleY = placement.size.y;
  if (effective_mirror) {
    sprite.flags |= ISprite::kMirrorX;
  } else {
    sprite.flags &= ~ISprite::kMirrorX;
  }
  // The sign follows the mirror: a rotation of 0.3 is stored as -0.3 on a mirrored sprite.
  sprite.rotation = effective_mirror ? -placement.rotation : placement.rotation;
  sprite.pivot = placement.pivot;
}

}  // namespace velkor::puppet
