/*
 * Queues timed changes to tracks and plays them against a clock. Add stores an event, and each
 * Apply walks the queue in insertion order, writes the due values into the track descriptions and
 * then drops finished events.
 */
#include "platform/gfx/animation/track_events.h"

#include <algorithm>

namespace gfx_animation {
namespace {

float Progress(const TrackEvent& event, double now) {
  if (!(event.duration > 0.0) || now >= event.start + event.duration) return 1.0f;
  const float linear = static_cast<float>((now - event.start) / event.duration);
  // The curve is flat at both ends: a linear 0.25 becomes 0.0625 * 2.5 = 0.15625.
  if (event.transition == D3DXTRANSITION_EASEINEASEOUT)
    return linear * linear * (3.0f - 2.0f * linear);
  return linear;
}

float& ValueOf(TrackEvent::Kind kind, D3DXTRACK_DESC& track) {
  return kind == TrackEvent::Kind::kSpeed ? track.Speed : track.Weight;
}

}  // namespace

D3DXEVENTHANDLE TrackEvents::Add(TrackEvent event) {
  if (events_.size() >= capacity_) return D3DX_NO_EVENT;
  // The counter skips the value reserved for failure.
  if (nextHandle_ == D3DX_NO_EVENT) nextHandle_ = 0;
  event.handle = nextHandle_++;
  events_.push_back(event);
  return event.handle;
}

void TrackEvents::RemoveTrack(uint32_t track) {
  std::erase_if(events_, [track](const TrackEvent& event) { return event.track == track; });
}

void TrackEvents::Shift(double offset) {
  for (TrackEvent& event : events_) event.start += offset;
}

void TrackEvents::Apply(double now, std::vector<Track>& tracks) {
  for (TrackEvent& event : events_) {
    if (now < event.start || event.track >= tracks.size()) continue;
    D3DXTRACK_DESC& track = tracks[event.track].desc;
    if (event.kind == TrackEvent::Kind::kEnable) {
      track.Enable = event.enable;
      event.begun = true;
      // A zero duration makes the erase below drop the event in this same pass.
      event.duration = 0.0;
      continue;
    }
    float& value = ValueOf(event.kind, track);
    if (!event.begun) {
      event.begun = true;
      // Captured at the first due Apply, not in Add, so the ramp starts from the current value.
      event.from = value;
    }
    const float progress = Progress(event, now);
    value = progress >= 1.0f ? event.target : event.from + (event.target - event.from) * progress;
  }
  std::erase_if(events_, [now](const TrackEvent& event) {
    return event.begun && (!(event.duration > 0.0) || now >= event.start + event.duration);
  });
}

}  // namespace gfx_animation
