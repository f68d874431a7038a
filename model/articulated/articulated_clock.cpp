// The figure's clock: starting animations, advancing time in steps, ends and loops.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "model/articulated/articulated.h"
#include "model/articulated/frame_clock.h"

namespace articulated {

namespace {

// With an end handler, time advances at most this far per step, so no end is skipped.
constexpr double kLongestStep = 1.0 / 15.0;

}  // namespace

// An incomplete reference returns false and leaves the current animation running. For a length of
// 2, a start of 5 becomes 1 when looping; otherwise it becomes 2 and the clock stays stopped.
bool CArticulated::SetAnimation(SAnimeRef ref, bool loop, double start) {
  restartPending_ = false;
  if (!ref.pack || !ref.animation) return false;
  playing_ = true;
  current_ = ref;
  const SsAnimationSettings& settings = ref.animation->settings;
  length_ = AnimationLength(settings);
  if (start < length_) {
    time_ = start;
  } else if (loop) {
    time_ = std::fmod(start, length_);
  } else {
    time_ = length_;
    playing_ = false;
  }
  lastFrame_ = std::max(settings.frameCount, 1) - 1;
  looping_ = loop;
  currentFrame_ = FrameAt(settings, time_, lastFrame_);
  pose_.BuildPartStates(ref.pack, ref.animation);
  return true;
}

// The update handler runs even while the clock is stopped. The negated comparison also turns away
// a NaN dt.
void CArticulated::Update(double dt) {
  if (restartPending_) SetAnimation(current_, true, 0.0);
  if (updateHandler_ && RunHandler(updateHandler_, dt)) return;
  if (!playing_ || !(dt > 0.0)) return;
  if (dt > kLongestStep && endHandler_) {
    // A dt of 0.15 goes as 1/15, 1/15 and about 0.017. When Advance returns true the figure may be
    // gone, so no member may be touched after it.
    for (double remaining = dt;;) {
      const double step = remaining >= kLongestStep ? kLongestStep : remaining;
      if (Advance(step) || step == remaining) return;
      remaining -= step;
    }
  }
  Advance(dt);
}

bool CArticulated::Advance(double step) {
  time_ += step;
  // A pivot measured from the figure's height goes stale as the pose moves, so the matrix is
  // rebuilt.
  if (!placement_.worldPlacement && step > 0.0 && placement_.rotation != 0.0f && std::isnan(placement_.pivotFactor))
    placement_.transformDirty = true;
  if (time_ < length_) {
    SyncFrame();
    return false;
  }
  if (!looping_ && !endHandler_) {
    SeekEnd();
    playing_ = false;
    return true;
  }
  // The time past the end, within one length: time 2.5 and length 1 give 0.5. The next lines keep
  // rounding from reaching the length or going below zero.
  double past = time_ - length_ * std::trunc(time_ / length_);
  if (past >= length_) past = std::nextafter(length_, -DBL_MAX);
  past = std::max(past, 0.0);
  if (looping_) {
    time_ = past;
    SyncFrame();
    return false;
  }
  // The clock is parked on the last frame before the handler runs, so a SetAnimation made inside
  // it is not overwritten.
  SeekEnd();
  playing_ = false;
  if (RunHandler(endHandler_, past)) return true;
  return !playing_;  // false when the handler started another animation
}

// The local owner keeps the figure alive through the call. On true it dies as this returns, so
// callers must leave at once.
bool CArticulated::RunHandler(const Handler& installed, double value) {
  std::shared_ptr<CArticulated> self = shared_from_this();
  const Handler handler = installed;  // the handler may replace itself
  handler(self, value);
  return self.use_count() == 1;  // then the figure goes with `self`
}

void CArticulated::SeekEnd() {
  // Just below the length, so the time still lies inside the animation; a zero length gives 0.
  time_ = std::max(0.0, std::nextafter(length_, -DBL_MAX));
  SetFrame(lastFrame_);
}

void CArticulated::SyncFrame() {
  if (current_.animation) SetFrame(FrameAt(current_.animation->settings, time_, lastFrame_));
}

void CArticulated::SetFrame(int frame) {
  if (frame == currentFrame_) return;
  currentFrame_ = frame;
  pose_.poseDirty = true;
}

}  // namespace articulated
