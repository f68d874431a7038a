/*
 * Lets a test see which track calls a piece of code makes while a real controller still does the
 * animating. All playback state stays in the wrapped controller; the wrapper adds just its two
 * logs and the switch that refuses keys. A logged call is written down before it is passed on, so
 * it shows up even when the real controller rejects it. Time steps go to `advances` and track
 * calls to `calls`, so the order between the two kinds is not kept.
 */
#pragma once
// An animation controller that passes every call to a real one and writes down the calls that
// move tracks and time, one line each ("AdvanceTime 0.0333333", "SetTrackEnable 1 1" ...).
// Key calls can be told to give no event handle.
#include <sstream>
#include <string>
#include <vector>

#include "platform/gfx/animation/d3dx_animation_controller.h"

namespace model_test {

// Constructor and destructor are private: an instance comes from Wrap and ends through the
// reference count it inherits, so it cannot live on the stack.
class RecordingController final : public ID3DXAnimationController {
 public:
  // Takes a reference to `real`.
  static RecordingController* Wrap(ID3DXAnimationController* real);

  // Grows in call order until the test clears it. Each line is the call, the track and then the
  // values: a weight of 0.5 keyed on track 1 at 2 for 0.25 reads "KeyTrackWeight 1 0.5 2 0.25".
  std::vector<std::string> calls;
  std::vector<double> advances;  // the exact steps given to AdvanceTime
  // When set, KeyTrackEnable and KeyTrackWeight are still logged but return D3DX_NO_EVENT without
  // reaching the real controller, so no event is queued there. KeyTrackSpeed takes no notice of
  // it.
  bool refuseKeys = false;

  uint32_t GetMaxNumAnimationOutputs() override { return real_->GetMaxNumAnimationOutputs(); }
  uint32_t GetMaxNumAnimationSets() override { return real_->GetMaxNumAnimationSets(); }
  uint32_t GetMaxNumTracks() override { return real_->GetMaxNumTracks(); }
  uint32_t GetMaxNumEvents() override { return real_->GetMaxNumEvents(); }
  HRESULT RegisterAnimationOutput(const char* name, D3DXMATRIX* matrix, D3DXVECTOR3* scale,
                                  D3DXQUATERNION* rotation, D3DXVECTOR3* translation) override {
    return real_->RegisterAnimationOutput(name, matrix, scale, rotation, translation);
  }
  HRESULT RegisterAnimationSet(ID3DXAnimationSet* set) override { return real_->RegisterAnimationSet(set); }
  HRESULT UnregisterAnimationSet(ID3DXAnimationSet* set) override { return real_->UnregisterAnimationSet(set); }
  uint32_t GetNumAnimationSets() override { return real_->GetNumAnimationSets(); }
  HRESULT GetAnimationSet(uint32_t index, ID3DXAnimationSet** set) override {
    return real_->GetAnimationSet(index, set);
  }
  HRESULT GetAnimationSetByName(const char* name, ID3DXAnimationSet** set) override {
    return real_->GetAnimationSetByName(name, set);
  }
  HRESULT AdvanceTime(double timeDelta, ID3DXAnimationCallbackHandler* handler) override {
    // Kept as doubles because the text form rounds to six digits, too coarse for comparing or
    // summing steps.
    advances.push_back(timeDelta);
    return real_->AdvanceTime(timeDelta, handler);
  }
  HRESULT ResetTime() override { return real_->ResetTime(); }
  double GetTime() override { return real_->GetTime(); }
  HRESULT SetTrackAnimationSet(uint32_t track, ID3DXAnimationSet* set) override {
    // The null check comes before GetName, since clearing a track passes no set; such a call is
    // logged with the word "null".
    Record("SetTrackAnimationSet", track, set ? set->GetName() : "null");
    return real_->SetTrackAnimationSet(track, set);
  }
  HRESULT GetTrackAnimationSet(uint32_t track, ID3DXAnimationSet** set) override {
    return real_->GetTrackAnimationSet(track, set);
  }
  // Priority changes pass through without a line in `calls`.
  HRESULT SetTrackPriority(uint32_t track, uint32_t priority) override {
    return real_->SetTrackPriority(track, priority);
  }
  HRESULT SetTrackSpeed(uint32_t track, float speed) override {
    Record("SetTrackSpeed", track, speed);
    return real_->SetTrackSpeed(track, speed);
  }
  HRESULT SetTrackWeight(uint32_t track, float weight) override {
    Record("SetTrackWeight", track, weight);
    return real_->SetTrackWeight(track, weight);
  }
  HRESULT SetTrackPosition(uint32_t track, double position) override {
    Record("SetTrackPosition", track, position);
    return real_->SetTrackPosition(track, position);
  }
  HRESULT SetTrackEnable(uint32_t track, bool enable) override {
    Record("SetTrackEnable", track, enable);
    return real_->SetTrackEnable(track, enable);
  }
  // Not logged, although a description can change speed, weight, position and enable at once; a
  // test that reads `calls` does not see changes made this way.
  HRESULT SetTrackDesc(uint32_t track, const D3DXTRACK_DESC* desc) override { return real_->SetTrackDesc(track, desc); }
  HRESULT GetTrackDesc(uint32_t track, D3DXTRACK_DESC* desc) override { return real_->GetTrackDesc(track, desc); }
  HRESULT UnkeyAllTrackEvents(uint32_t track) override {
    Record("UnkeyAllTrackEvents", track, "");
    return real_->UnkeyAllTrackEvents(track);
  }
  D3DXEVENTHANDLE KeyTrackEnable(uint32_t track, bool enable, double startTime) override {
    // std::to_string turns the bool into 1 or 0, so disabling track 1 at 2.5 reads "KeyTrackEnable
    // 1 0 2.5".
    Record("KeyTrackEnable", track, std::to_string(enable) + " " + Text(startTime));
    return refuseKeys ? D3DX_NO_EVENT : real_->KeyTrackEnable(track, enable, startTime);
  }
  D3DXEVENTHANDLE KeyTrackSpeed(uint32_t track, float speed, double start, double duration,
                                D3DXTRANSITION_TYPE transition) override {
    return real_->KeyTrackSpeed(track, speed, start, duration, transition);
  }
  D3DXEVENTHANDLE KeyTrackWeight(uint32_t track, float weight, double start, double duration,
                                 D3DXTRANSITION_TYPE transition) override {
    Record("KeyTrackWeight", track, Text(weight) + " " + Text(start) + " " + Text(duration));
    return refuseKeys ? D3DX_NO_EVENT : real_->KeyTrackWeight(track, weight, start, duration, transition);
  }
  HRESULT CloneAnimationController(uint32_t outputs, uint32_t sets, uint32_t tracks, uint32_t events,
                                   ID3DXAnimationController** clone) override {
    // The clone is made by the real controller and is a plain one: calls on it are not recorded.
    return real_->CloneAnimationController(outputs, sets, tracks, events, clone);
  }

 private:
  // Takes no reference itself; Wrap has already added the one that the destructor releases.
  explicit RecordingController(ID3DXAnimationController* real) : real_(real) {}
  ~RecordingController() override;

  // Uses the stream's default format of six significant digits: 1.0 / 30 gives "0.0333333" and 1.0
  // gives "1". Expected lines in tests have to be written the same way.
  template <typename T>
  static std::string Text(T value) {
    std::ostringstream text;
    text << value;
    return text.str();
  }
  template <typename T>
  void Record(const char* call, uint32_t track, T value) {
    calls.push_back(std::string(call) + " " + std::to_string(track) + " " + Text(value));
  }

  ID3DXAnimationController* real_;
};

}  // namespace model_test
