#pragma once
// The animation controller: registered sets played on tracks, each with its own position, speed
// and weight, blended into the output matrices it drives; events keyed on the global time change
// a track's enable flag and weight (or speed) later on; callback keys of the sets a track plays
// reach a handler as AdvanceTime crosses them.
#include <cstdint>

#include "platform/gfx/animation/d3dx_animation_set.h"

struct D3DXTRACK_DESC {
  uint32_t Priority;
  float Weight;
  float Speed;
  double Position;
  bool Enable;
};

enum D3DXTRANSITION_TYPE : uint32_t {
  D3DXTRANSITION_LINEAR = 0,
  D3DXTRANSITION_EASEINEASEOUT = 1,
};

using D3DXEVENTHANDLE = uint32_t;
// What a key call gives when the event could not be keyed (bad track, event table full).
inline constexpr D3DXEVENTHANDLE D3DX_NO_EVENT = 0xFFFFFFFF;

class ID3DXAnimationCallbackHandler {
 public:
  // `track` is the track whose set holds the key; `callbackData` the key's data.
  virtual HRESULT HandleCallback(uint32_t track, void* callbackData) = 0;

 protected:
  ~ID3DXAnimationCallbackHandler() = default;
};

class ID3DXAnimationController : public IUnknown {
 public:
  virtual uint32_t GetMaxNumAnimationOutputs() = 0;
  virtual uint32_t GetMaxNumAnimationSets() = 0;
  virtual uint32_t GetMaxNumTracks() = 0;
  virtual uint32_t GetMaxNumEvents() = 0;

  // The output named `name` (an animation name of the sets) is written at each AdvanceTime; any
  // of the four targets may be null.
  virtual HRESULT RegisterAnimationOutput(const char* name, D3DXMATRIX* matrix, D3DXVECTOR3* scale,
                                          D3DXQUATERNION* rotation, D3DXVECTOR3* translation) = 0;

  virtual HRESULT RegisterAnimationSet(ID3DXAnimationSet* animationSet) = 0;
  // Tracks playing the set lose it.
  virtual HRESULT UnregisterAnimationSet(ID3DXAnimationSet* animationSet) = 0;
  virtual uint32_t GetNumAnimationSets() = 0;
  // Hand out a reference of their own.
  virtual HRESULT GetAnimationSet(uint32_t index, ID3DXAnimationSet** animationSet) = 0;
  virtual HRESULT GetAnimationSetByName(const char* name, ID3DXAnimationSet** animationSet) = 0;

  // Moves the global time and every enabled track by `timeDelta` seconds (tracks scaled by their
  // speed), applies the events that are due, writes the outputs and calls `handler` (may be
  // null) for every callback key crossed, each once.
  virtual HRESULT AdvanceTime(double timeDelta, ID3DXAnimationCallbackHandler* handler) = 0;
  // Global time back to 0; pending events keep their distance from the present.
  virtual HRESULT ResetTime() = 0;
  virtual double GetTime() = 0;

  virtual HRESULT SetTrackAnimationSet(uint32_t track, ID3DXAnimationSet* animationSet) = 0;
  virtual HRESULT GetTrackAnimationSet(uint32_t track, ID3DXAnimationSet** animationSet) = 0;
  virtual HRESULT SetTrackPriority(uint32_t track, uint32_t priority) = 0;
  virtual HRESULT SetTrackSpeed(uint32_t track, float speed) = 0;
  virtual HRESULT SetTrackWeight(uint32_t track, float weight) = 0;
  virtual HRESULT SetTrackPosition(uint32_t track, double position) = 0;
  virtual HRESULT SetTrackEnable(uint32_t track, bool enable) = 0;
  virtual HRESULT SetTrackDesc(uint32_t track, const D3DXTRACK_DESC* desc) = 0;
  virtual HRESULT GetTrackDesc(uint32_t track, D3DXTRACK_DESC* desc) = 0;

  virtual HRESULT UnkeyAllTrackEvents(uint32_t track) = 0;
  virtual D3DXEVENTHANDLE KeyTrackEnable(uint32_t track, bool enable, double startTime) = 0;
  virtual D3DXEVENTHANDLE KeyTrackSpeed(uint32_t track, float newSpeed, double startTime,
                                        double duration, D3DXTRANSITION_TYPE transition) = 0;
  virtual D3DXEVENTHANDLE KeyTrackWeight(uint32_t track, float newWeight, double startTime,
                                         double duration, D3DXTRANSITION_TYPE transition) = 0;

  // A new controller with the same sets (shared), tracks, time and pending events, and no
  // outputs: the copy drives matrices of its own once they are registered.
  virtual HRESULT CloneAnimationController(uint32_t maxNumAnimationOutputs,
                                           uint32_t maxNumAnimationSets, uint32_t maxNumTracks,
                                           uint32_t maxNumEvents,
                                           ID3DXAnimationController** clone) = 0;
};

HRESULT D3DXCreateAnimationController(uint32_t maxNumAnimationOutputs, uint32_t maxNumAnimationSets,
                                      uint32_t maxNumTracks, uint32_t maxNumEvents,
                                      ID3DXAnimationController** controller);
