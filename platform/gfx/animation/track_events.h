#pragma once
// Events keyed on a controller's global time: at their start a track is enabled or disabled, or
// its weight or speed moves to a new value over a duration.
#include <cstdint>
#include <vector>

#include "platform/gfx/animation/animation_track.h"

namespace gfx_animation {

struct TrackEvent {
  enum class Kind { kEnable, kSpeed, kWeight };
  D3DXEVENTHANDLE handle;
  uint32_t track;
  Kind kind;
  double start;
  double duration;
  D3DXTRANSITION_TYPE transition;
  float target;  // weight or speed
  bool enable;
  bool begun = false;
  float from = 0.0f;  // the value when the event began
};

class TrackEvents {
 public:
  explicit TrackEvents(uint32_t capacity) : capacity_(capacity) {}

  // D3DX_NO_EVENT when the table is full.
  D3DXEVENTHANDLE Add(TrackEvent event);
  void RemoveTrack(uint32_t track);
  // Every event's start moves by `offset` seconds.
  void Shift(double offset);
  // Applies the events due at `now` to `tracks`, dropping those that have ended.
  void Apply(double now, std::vector<Track>& tracks);

  uint32_t capacity() const { return capacity_; }
  void SetCapacity(uint32_t capacity) { capacity_ = capacity; }
  size_t size() const { return events_.size(); }

 private:
  uint32_t capacity_;
  D3DXEVENTHANDLE nextHandle_ = 0;
  std::vector<TrackEvent> events_;
};

}  // namespace gfx_animation
