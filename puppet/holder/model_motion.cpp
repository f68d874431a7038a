// The model holder's motions: play operations, their end callbacks, the cross-fade time and the
// motion history.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "model/instance/model.h"
#include "puppet/holder/model_holder.h"
#include "puppet/holder/motion_start.h"
#include "vlib/math/next_up.h"

namespace velkor::puppet {

namespace {

constexpr std::uint32_t kPlayModeMask = 0xF0000000u;
constexpr double kDroppedMotionTime = 0.1;
constexpr double kRestorableTime = 0.25;
constexpr double kLongestFade = 0.25;

}  // namespace

void model_t::set_play_mode(std::uint32_t flags) {
  D3DObject& object = *model_->object;
  // Only the top four bits are replaced; the object's other flags stay as they are.
  object.flags = (object.flags & ~kPlayModeMask) | (flags & kPlayModeMask);
}

// A set of -1 tells callers to go no further. A set of 0 or more also proves that the model and
// its object exist, which blend_time and start_motion rely on without checking.
motion_record_t model_t::find_motion(const velkor::string_t& key) const {
  motion_record_t record;
  if (model_ == nullptr || model_->object == nullptr) return record;
  const std::int32_t index = model_->object->FindAnimation(key.c_str());
  if (index < 0) return record;
  record.set = index;
  record.period = std::max(0.0, model_->object->GetAnimationPeriod(index));
  if (std::isnan(record.period)) record.period = 0.0;
  return record;
}

double model_t::motion_length(const velkor::string_t& key) {
  if (model_ == nullptr || model_->object == nullptr) return 0.0;
  return model_->object->GetAnimationPeriod(model_->object->FindAnimation(key.c_str()));
}

bool model_t::play(const velkor::string_t& key, bool) {
  const motion_record_t motion = find_motion(key);
  if (motion.set < 0) return false;
  // The fade must be worked out before start_motion: blend_time writes the outgoing motion's time
  // into the newest history record, and start_motion appends a newer one.
  const double fade = blend_time(motion);
  return start_motion(motion, 0, nullptr, fade, DBL_MIN);
}

bool model_t::play_at(const velkor::string_t& key, double start) {
  const motion_record_t motion = find_motion(key);
  // Unlike play and play_repeat, which leave the current motion running on an unknown key, this
  // one stops it.
  if (motion.set < 0) {
    stop();
    return false;
  }
  const double fade = blend_time(motion);
  return start_motion(motion, 0, nullptr, fade, loop_start(start, motion.period));
}

bool model_t::play_repeat(const velkor::string_t& key, double start, std::int32_t passes) {
  const motion_record_t motion = find_motion(key);
  if (motion.set < 0) return false;
  const double fade = blend_time(motion);
  // With a period of 2.0, a start of 5.0 and 4 passes become a start of 1.0 and 2 passes. With
  // only 2 passes none is left, and the motion goes straight to its end below.
  normalize_start(start, passes, motion.period);
  if (passes > 0 && start < motion.period) {
    // Set before the start, because start_motion already draws with the counting callback in
    // place.
    passes_left_ = passes;
    return start_motion(motion, 0, &model_t::on_repeat_end, fade, start);
  }
  // The start lies just above the period, so the first Draw in start_motion carries the motion
  // past its end. A period of zero comes here too, as no start is below it.
  return start_motion(motion, kOnceFlags, &model_t::on_once_end, fade, velkor::next_up(motion.period));
}

// Event keys carry callback data; only the end key (none) counts.
void model_t::on_repeat_end(D3DObject*, const char*, void* data, void* user) {
  if (data != nullptr) return;
  auto* holder = static_cast<model_t*>(user);
  // With 2 passes left, the first end leaves 1 and the motion loops on; the second leaves 0 and
  // stops it.
  if (--holder->passes_left_ <= 0) holder->stop();
}

void model_t::on_once_end(D3DObject*, const char*, void* data, void* user) {
  if (data == nullptr) static_cast<model_t*>(user)->stop();
}

// Removes the callback, so that a stopped motion counts no more passes, and clears playing, so
// that update passes zero time from then on. It does nothing without a model or object.
void model_t::stop() {
  if (model_ == nullptr || model_->object == nullptr) return;
  model_->object->eventCallback = nullptr;
  model_->object->eventUserData = nullptr;
  set_play_mode(kOnceFlags);
  model_->flags &= ~CModel::kFlagVisible;
  playing = false;
}

bool model_t::start_motion(const motion_record_t& record, std::uint32_t flags, D3DObject::EventCallback callback,
                           double fade, double start) {
  D3DObject& object = *model_->object;
  playing = true;
  // Callback, user and play mode are in place before the set changes; if the change fails, stop
  // takes them back and the history gains no record.
  object.eventCallback = callback;
  object.eventUserData = callback ? this : nullptr;
  set_play_mode(flags);
  if (FAILED(object.SetAnimation(record.set, fade))) {
    stop();
    return false;
  }
  if (history_.size() >= kHistoryLength) history_.erase(history_.begin());
  // The played time stays 0.0 until the next blend_time fills it in.
  history_.push_back({record.set, record.period, flags, 0.0});
  current_set_ = record.set;
  // The new set is applied and advanced to the start time at once.
  model_->flags |= CModel::kFlagVisible;
  // The step is kept above zero even for a start of 0.0.
  model_->Draw(nullptr, std::max(DBL_MIN, start));
  model_->flags &= ~CModel::kFlagVisible;
  return true;
}

// Closes the outgoing motion's record and returns the fade in seconds, at most a quarter. It can
// also switch the object back to an earlier motion, so it is no mere query and belongs right
// before start_motion.
double model_t::blend_time(const motion_record_t& next) {
  D3DObject& object = *model_->object;
  double t = object.localTime;
  // A looping motion counts by its place in the loop: 5.3 seconds into a period of 2.0 is 1.3.
  if (object.currentSet >= 0 && object.currentPeriod > 0.0) t = std::fmod(t, object.currentPeriod);
  if (!history_.empty()) history_.back().played = t;
  if (t < kDroppedMotionTime) {
    for (const motion_record_t& record : history_) {
      // The search runs from the oldest record on. The negated test also passes over a played time
      // that is not a number.
      if (!(record.played >= kRestorableTime)) continue;
      // Without its callback, the restored motion's drawing cannot count as the end of a pass.
      object.eventCallback = nullptr;
      object.eventUserData = nullptr;
      set_play_mode(record.flags);
      // A zero fade puts the old motion back at once; if that fails, the next record is tried.
      if (FAILED(object.SetAnimation(record.set, 0.0))) continue;
      model_->Draw(nullptr, record.played);
      // The fade fits into what the restored motion has left: period 1.0, played 0.8 and a next
      // period of 2.0 give 0.9 x 0.2 = 0.18. A motion played beyond its period gives 0.0.
      return std::min(kLongestFade, std::max(0.0, 0.9 * std::min(next.period, record.period - record.played)));
    }
  }
  // A motion that ran 0.2 seconds, followed by one of 1.0, fades over 0.18; after a full second
  // the quarter-second limit applies.
  return std::min(kLongestFade, 0.9 * std::min(next.period, t));
}

}  // namespace velkor::puppet
