/*
 * Keeps animation sets, the tracks that play them and one clock, and turns them into output values
 * each time the clock advances. An advance applies due events to the tracks, moves the enabled
 * tracks, gathers the callback keys they crossed, blends every output and only then calls the
 * handler. Sets are held by counted pointers in both the set list and the tracks. The gathering
 * lists belong to the thread and serve all its controllers, while a controller's own state has no
 * lock.
 */
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gfx/animation/animation_output.h"
#include "platform/gfx/animation/callback_crossings.h"
#include "platform/gfx/animation/track_events.h"

namespace gfx_animation {
namespace {

// In order: priority, weight, speed, position and enable. A set placed on an untouched track
// therefore plays from 0 at normal speed and full weight.
D3DXTRACK_DESC DefaultTrack() { return D3DXTRACK_DESC{0, 1.0f, 1.0f, 0.0, true}; }

// The keys an advance crossed, with their tracks.
struct FiredKeys {
  std::vector<void*> data;
  std::vector<uint32_t> tracks;
};

// Working lists the thread's controllers share, so that a figure new to the scene crosses its
// first keys in room an earlier one left.
FiredKeys& KeptFiredKeys() {
  thread_local FiredKeys kept;
  return kept;
}

CallbackScratch& ThreadCallbackScratch() {
  thread_local CallbackScratch scratch;
  return scratch;
}

class AnimationController final : public ID3DXAnimationController {
 public:
  AnimationController(uint32_t maxOutputs, uint32_t maxSets, uint32_t maxTracks, uint32_t maxEvents)
      : maxOutputs_(maxOutputs), maxSets_(maxSets), events_(maxEvents) {
    // All tracks exist from the start and their number never changes afterwards, so a track index
    // stays valid for the controller's life. The other limits only cap lists that begin empty.
    tracks_.resize(maxTracks, Track{DefaultTrack(), nullptr});
  }

  uint32_t GetMaxNumAnimationOutputs() override { return maxOutputs_; }
  uint32_t GetMaxNumAnimationSets() override { return maxSets_; }
  uint32_t GetMaxNumTracks() override { return static_cast<uint32_t>(tracks_.size()); }
  uint32_t GetMaxNumEvents() override { return events_.capacity(); }

  HRESULT RegisterAnimationOutput(const char* name, D3DXMATRIX* matrix, D3DXVECTOR3* scale,
                                  D3DXQUATERNION* rotation, D3DXVECTOR3* translation) override {
    if (!name) return D3DERR_INVALIDCALL;
    // A known name is looked for before the limit is tested, so an output can be pointed at new
    // targets even when the list is full.
    for (AnimationOutput& output : outputs_) {
      if (output.name == name) {
        output = AnimationOutput{name, matrix, scale, rotation, translation};
        return D3D_OK;
      }
    }
    if (outputs_.size() >= maxOutputs_) return D3DERR_INVALIDCALL;
    outputs_.push_back(AnimationOutput{name, matrix, scale, rotation, translation});
    return D3D_OK;
  }

  HRESULT RegisterAnimationSet(ID3DXAnimationSet* animationSet) override {
    // A set is listed at most once, which is why unregistering needs to erase only one entry.
    if (!animationSet || sets_.size() >= maxSets_ || IndexOf(animationSet) >= 0)
      return D3DERR_INVALIDCALL;
    sets_.push_back(ComPtr<ID3DXAnimationSet>::Share(animationSet));
    return D3D_OK;
  }

  HRESULT UnregisterAnimationSet(ID3DXAnimationSet* animationSet) override {
    const int index = IndexOf(animationSet);
    if (index < 0) return D3DERR_INVALIDCALL;
    // The tracks let go of the set first, so none goes on playing a set the list no longer holds.
    // The erase then moves later sets down by one index.
    for (Track& track : tracks_)
      if (track.set.get() == animationSet) track.set.reset();
    sets_.erase(sets_.begin() + index);
    return D3D_OK;
  }

  uint32_t GetNumAnimationSets() override { return static_cast<uint32_t>(sets_.size()); }

  HRESULT GetAnimationSet(uint32_t index, ID3DXAnimationSet** animationSet) override {
    if (!animationSet || index >= sets_.size()) return D3DERR_INVALIDCALL;
    return HandOut(sets_[index].get(), animationSet);
  }

  HRESULT GetAnimationSetByName(const char* name, ID3DXAnimationSet** animationSet) override {
    if (!name || !animationSet) return D3DERR_INVALIDCALL;
    // Names are compared with case, and the first match in registration order wins. An unknown
    // name gives D3DERR_NOTFOUND, unlike a null argument.
    for (const ComPtr<ID3DXAnimationSet>& set : sets_)
      if (std::strcmp(set->GetName(), name) == 0) return HandOut(set.get(), animationSet);
    return D3DERR_NOTFOUND;
  }

  HRESULT AdvanceTime(double timeDelta, ID3DXAnimationCallbackHandler* handler) override {
    // The clock moves before the events are applied, so an event due within this step already
    // affects it. A speed set by an event counts for the whole step, not just the part after its
    // start time.
    time_ += timeDelta;
    events_.Apply(time_, tracks_);

    // The crossed keys are gathered in the thread's kept lists; they are taken out while the
    // handler runs, so that a handler advancing a controller again works in its own.
    FiredKeys fired = std::move(KeptFiredKeys());
    // Clearing removes the entries but keeps the storage, which is the point of taking over the
    // thread's lists.
    fired.data.clear();
    fired.tracks.clear();
    CallbackScratch& scratch = ThreadCallbackScratch();
    for (uint32_t i = 0; i < tracks_.size(); ++i) {
      Track& track = tracks_[i];
      if (!track.desc.Enable) continue;
      // The old position is kept because crossed keys are sought between it and the new one. At
      // speed 2 a step of 0.5 s moves a track from 1.0 to 2.0. Disabled tracks stand still;
      // enabled ones without a set still move.
      const double from = track.desc.Position;
      track.desc.Position += timeDelta * double(track.desc.Speed);
      if (!track.set) continue;
      CallbackKeysCrossed(track.set.get(), from, track.desc.Position, scratch, fired.data);
      // Only entries just added receive this track's number: if data grows from 2 to 5 on track 1,
      // entries 2 to 4 become 1 and the earlier ones stay.
      fired.tracks.resize(fired.data.size(), i);
    }
    // Outputs are blended before any callback runs, so a handler that reads them sees the values
    // of the new time. Blending takes every track, including those without a set.
    for (const AnimationOutput& output : outputs_) BlendOutput(output, tracks_);
    if (handler)
      for (size_t k = 0; k < fired.data.size(); ++k) handler->HandleCallback(fired.tracks[k], fired.data[k]);
    // An advance made by the handler may have left lists of its own in the thread's place; the
    // pair whose data list has more room is kept.
    if (fired.data.capacity() >= KeptFiredKeys().data.capacity()) KeptFiredKeys() = std::move(fired);
    return D3D_OK;
  }

  HRESULT ResetTime() override {
    // Events are timed on the controller's clock, so they move back with it: at time 10 an event
    // set for 12 becomes one for 2 and is still 2 s away. Track positions are not touched.
    events_.Shift(-time_);
    time_ = 0.0;
    return D3D_OK;
  }

  double GetTime() override { return time_; }

  HRESULT SetTrackAnimationSet(uint32_t track, ID3DXAnimationSet* animationSet) override {
    if (track >= tracks_.size()) return D3DERR_INVALIDCALL;
    // The set is not looked up in the registered list, and the track keeps its position, so the
    // new set starts wherever the old one stood unless SetTrackPosition is called.
    tracks_[track].set = ComPtr<ID3DXAnimationSet>::Share(animationSet);
    return D3D_OK;
  }

  HRESULT GetTrackAnimationSet(uint32_t track, ID3DXAnimationSet** animationSet) override {
    if (!animationSet || track >= tracks_.size()) return D3DERR_INVALIDCALL;
    // An empty track yields a null pointer and D3DERR_NOTFOUND.
    return HandOut(tracks_[track].set.get(), animationSet);
  }

  HRESULT SetTrackPriority(uint32_t track, uint32_t priority) override {
    return Change(track, [priority](D3DXTRACK_DESC& d) { d.Priority = priority; });
  }
  HRESULT SetTrackSpeed(uint32_t track, float speed) override {
    return Change(track, [speed](D3DXTRACK_DESC& d) { d.Speed = speed; });
  }
  HRESULT SetTrackWeight(uint32_t track, float weight) override {
    return Change(track, [weight](D3DXTRACK_DESC& d) { d.Weight = weight; });
  }
  HRESULT SetTrackPosition(uint32_t track, double position) override {
    return Change(track, [position](D3DXTRACK_DESC& d) { d.Position = position; });
  }
  HRESULT SetTrackEnable(uint32_t track, bool enable) override {
    return Change(track, [enable](D3DXTRACK_DESC& d) { d.Enable = enable; });
  }
  HRESULT SetTrackDesc(uint32_t track, const D3DXTRACK_DESC* desc) override {
    // Tested here because the edit below reads through the pointer.
    if (!desc) return D3DERR_INVALIDCALL;
    return Change(track, [desc](D3DXTRACK_DESC& d) { d = *desc; });
  }
  HRESULT GetTrackDesc(uint32_t track, D3DXTRACK_DESC* desc) override {
    if (!desc || track >= tracks_.size()) return D3DERR_INVALIDCALL;
    *desc = tracks_[track].desc;
    return D3D_OK;
  }

  HRESULT UnkeyAllTrackEvents(uint32_t track) override {
    if (track >= tracks_.size()) return D3DERR_INVALIDCALL;
    events_.RemoveTrack(track);
    return D3D_OK;
  }

  D3DXEVENTHANDLE KeyTrackEnable(uint32_t track, bool enable, double startTime) override {
    // Enabling is a switch, so its duration is 0 and the number field is a filler; in speed and
    // weight events the filler is the final flag.
    return Key(TrackEvent{0, track, TrackEvent::Kind::kEnable, startTime, 0.0,
                          D3DXTRANSITION_LINEAR, 0.0f, enable});
  }
  D3DXEVENTHANDLE KeyTrackSpeed(uint32_t track, float newSpeed, double startTime, double duration,
                                D3DXTRANSITION_TYPE transition) override {
    return Key(TrackEvent{0, track, TrackEvent::Kind::kSpeed, startTime, duration, transition,
                          newSpeed, false});
  }
  D3DXEVENTHANDLE KeyTrackWeight(uint32_t track, float newWeight, double startTime, double duration,
                                 D3DXTRANSITION_TYPE transition) override {
    return Key(TrackEvent{0, track, TrackEvent::Kind::kWeight, startTime, duration, transition,
                          newWeight, false});
  }

  HRESULT CloneAnimationController(uint32_t maxOutputs, uint32_t maxSets, uint32_t maxTracks,
                                   uint32_t maxEvents, ID3DXAnimationController** clone) override {
    // The clone must have room for everything it takes over. Outputs are not compared because they
    // are not copied: they point at the original's targets, so a clone starts with none and needs
    // its own registered.
    if (!clone || maxSets < sets_.size() || maxTracks < tracks_.size() ||
        maxEvents < events_.size())
      return D3DERR_INVALIDCALL;
    auto* copy = new AnimationController(maxOutputs, maxSets, maxTracks, maxEvents);
    copy->sets_ = sets_;
    // Only the existing tracks are overwritten: cloning 3 tracks into 5 leaves tracks 3 and 4 at
    // their defaults.
    std::copy(tracks_.begin(), tracks_.end(), copy->tracks_.begin());
    copy->time_ = time_;
    copy->events_ = events_;
    // The assignment above replaces the whole event store, so the clone's own limit has to be set
    // after it.
    copy->events_.SetCapacity(maxEvents);
    *clone = copy;
    return D3D_OK;
  }

 private:
  // Private, so outside code can neither delete a controller directly nor place one on the stack.
  ~AnimationController() override = default;

  int IndexOf(ID3DXAnimationSet* set) const {
    for (size_t i = 0; i < sets_.size(); ++i)
      if (sets_[i].get() == set) return static_cast<int>(i);
    return -1;
  }

  static HRESULT HandOut(ID3DXAnimationSet* set, ID3DXAnimationSet** out) {
    // The caller receives a reference of its own and must release it.
    if (set) set->AddRef();
    *out = set;
    return set ? D3D_OK : D3DERR_NOTFOUND;
  }

  // All single-track setters pass through here, so the index is checked in one place before the
  // edit touches the description.
  template <class Edit>
  HRESULT Change(uint32_t track, Edit edit) {
    if (track >= tracks_.size()) return D3DERR_INVALIDCALL;
    edit(tracks_[track].desc);
    return D3D_OK;
  }

  D3DXEVENTHANDLE Key(const TrackEvent& event) {
    // A missing track is refused with D3DX_NO_EVENT, since this call returns a handle and not a
    // status.
    if (event.track >= tracks_.size()) return D3DX_NO_EVENT;
    return events_.Add(event);
  }

  uint32_t maxOutputs_;
  uint32_t maxSets_;
  std::vector<AnimationOutput> outputs_;
  std::vector<ComPtr<ID3DXAnimationSet>> sets_;
  std::vector<Track> tracks_;
  TrackEvents events_;
  double time_ = 0.0;
};

}  // namespace
}  // namespace gfx_animation

HRESULT D3DXCreateAnimationController(uint32_t maxNumAnimationOutputs, uint32_t maxNumAnimationSets,
                                      uint32_t maxNumTracks, uint32_t maxNumEvents,
                                      ID3DXAnimationController** controller) {
  // A controller without tracks could play nothing and is refused; the other limits may be zero,
  // and registering then fails.
  if (!controller || maxNumTracks == 0) return D3DERR_INVALIDCALL;
  *controller = new gfx_animation::AnimationController(maxNumAnimationOutputs, maxNumAnimationSets,
                                                       maxNumTracks, maxNumEvents);
  return D3D_OK;
}
