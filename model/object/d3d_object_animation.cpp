// Playing a model's animation sets: the name lookup, the cut or cross-fade between the two
// tracks, the time advance in thirtieths of a second, and the world and frame matrices.
#include <cmath>

#include "model/object/d3d_frame.h"
#include "model/object/d3d_object.h"
#include "model/object/d3d_object_handler.h"
#include "model/object/model_log.h"
#include "vlib/log.h"
#include "vlib/text/cp932_case.h"
#include "vlib/text/error_text.h"

namespace {

// The step of the advance: the double 0x3FA1111111111111.
constexpr double kThirtieth = 1.0 / 30.0;

using AnimationSetPtr = ComPtr<ID3DXAnimationSet>;

// The returned pointer owns the reference GetAnimationSet added; it is null when the index cannot
// be read.
AnimationSetPtr SetAt(ID3DXAnimationController* controller, uint32_t index) {
  ID3DXAnimationSet* set = nullptr;
  if (FAILED(controller->GetAnimationSet(index, &set))) return AnimationSetPtr();
  return AnimationSetPtr::Adopt(set);
}

bool Keyed(D3DXEVENTHANDLE handle) { return handle != D3DX_NO_EVENT; }

}  // namespace

void D3DObject::BuildAnimationNames() {
  animationNames.clear();
  const uint32_t count = controller ? controller->GetNumAnimationSets() : 0;
  for (uint32_t i = 0; i < count; ++i) {
    const AnimationSetPtr set = SetAt(controller, i);
    const char* setName = set ? set->GetName() : nullptr;
    // emplace keeps the first entry, so of two names equal when lowercased the lower index wins.
    // Unnamed sets are left out, and namedSetCount can be below the controller's count.
    if (setName) animationNames.emplace(LowerCaseCp932(setName), i);
  }
  namedSetCount = static_cast<uint32_t>(animationNames.size());
}

int32_t D3DObject::FindAnimation(const char* setName) const {
  if (!setName) return -1;
  const auto found = animationNames.find(LowerCaseCp932(setName));
  return found == animationNames.end() ? -1 : static_cast<int32_t>(found->second);
}

double D3DObject::GetAnimationPeriod(int32_t index) const {
  // A negative index asks for the period of the set being played; -1.0 means there is no such set.
  if (index < 0) return currentPeriod;
  const AnimationSetPtr set = controller ? SetAt(controller, static_cast<uint32_t>(index)) : AnimationSetPtr();
  return set ? set->GetPeriod() : -1.0;
}

// The new set goes on the track not in use, and the two tracks swap roles at the end. The members
// that describe the current animation change only once all checked steps have succeeded.
HRESULT D3DObject::SetAnimation(int32_t index, double transition) {
  HRESULT result = E_FAIL;
  const uint32_t oldTrack = currentTrack;
  const uint32_t newTrack = currentTrack ^ 1;
  const AnimationSetPtr set = controller && index >= 0 ? SetAt(controller, static_cast<uint32_t>(index)) : AnimationSetPtr();
  auto fail = [&](HRESULT error) {
    LogPrintf("%s: %s \"%s:%d\"", "D3DObject::SetAnimation", GetErrorText(static_cast<uint32_t>(error)),
              NameForLog(), index);
    return error;
  };
  if (!set) return fail(controller ? D3DERR_INVALIDCALL : E_FAIL);
  const double now = controller->GetTime();
  result = controller->SetTrackAnimationSet(newTrack, set.get());
  if (FAILED(result)) return fail(result);
  const double period = set->GetPeriod();
  // The fade cannot outlast the new set: a transition of 1.0 s into a set of 0.4 s fades for 0.4
  // s. The first animation has nothing to fade from and is cut in.
  double fade = std::min(transition, period);
  if (currentSet == -1) fade = 0.0;
  // Events of an unfinished fade must go. Otherwise the pending disable of that fade could switch
  // off the track that is now coming back.
  controller->UnkeyAllTrackEvents(oldTrack);
  controller->UnkeyAllTrackEvents(newTrack);
  if (fade == 0.0) {
    controller->SetTrackEnable(oldTrack, false);
    controller->SetTrackSpeed(oldTrack, 0.0f);
    controller->SetTrackWeight(oldTrack, 0.0f);
    controller->SetTrackEnable(newTrack, true);
    controller->SetTrackPosition(newTrack, 0.0);
    controller->SetTrackSpeed(newTrack, 1.0f);
    controller->SetTrackWeight(newTrack, 1.0f);
  } else {
    D3DXTRACK_DESC desc{};
    if (SUCCEEDED(controller->GetTrackDesc(oldTrack, &desc))) {
      const AnimationSetPtr playing = SetAt(controller, static_cast<uint32_t>(currentSet));
      if (playing) {
        const double playingPeriod = playing->GetPeriod();
        // The track position can run past the period. A position of 5.0 in a set of 2.0 s is moved
        // to the largest double below 2.0, which holds the last pose instead of wrapping to the
        // start.
        if (desc.Position >= playingPeriod)
          controller->SetTrackPosition(oldTrack, std::max(0.0, std::nextafter(playingPeriod, 0.0)));
      }
      if (!desc.Enable) controller->SetTrackEnable(oldTrack, true);
    }
    // The old track stands still and keeps its pose while its weight falls.
    controller->SetTrackSpeed(oldTrack, 0.0f);
    // Event times are on the controller's clock, not the track's: at time 10.0 with a fade of 0.5,
    // the old track reaches weight 0 and is disabled at 10.5.
    if (!Keyed(controller->KeyTrackEnable(oldTrack, false, now + fade)) ||
        !Keyed(controller->KeyTrackWeight(oldTrack, 0.0f, now, fade, D3DXTRANSITION_LINEAR)))
      return fail(E_FAIL);
    controller->SetTrackEnable(newTrack, true);
    controller->SetTrackPosition(newTrack, 0.0);
    controller->SetTrackSpeed(newTrack, 1.0f);
    if (!Keyed(controller->KeyTrackWeight(newTrack, 1.0f, now, fade, D3DXTRANSITION_LINEAR))) return fail(E_FAIL);
  }
  currentSet = index;
  currentPeriod = period;
  localTime = 0.0;
  trackArmed[oldTrack] = 0;
  trackArmed[newTrack] = 1;
  // Lets an Update of zero seconds already show the new animation.
  flags |= kFlagAdvanceAlways;
  currentTrack = newTrack;
  return S_OK;
}

// Splits the time into whole thirtieths and a rest: 0.05 s becomes one step of 1/30 and one of
// about 0.0167. No step is longer than the lead of the end key that compression adds.
void D3DObject::Advance(double seconds) {
  if (!controller) return;
  localTime += seconds;
  const double rest = std::fmod(seconds, kThirtieth);
  const double steps = std::trunc((seconds - rest) / kThirtieth);
  for (double i = 0; i < steps; ++i) controller->AdvanceTime(kThirtieth, handler.get());
  // Also called when the rest is 0, which makes the controller evaluate the poses for a zero
  // advance.
  controller->AdvanceTime(rest, handler.get());
}

// Order matters: animation writes the frames' own matrices, then the world matrix is rebuilt, then
// both are combined down the tree. Each stage sets kFlagUpdateFrames, so an idle object skips the
// walk.
HRESULT D3DObject::Update(double seconds) {
  if (controller && (seconds > 0.0 || (flags & kFlagAdvanceAlways))) {
    Advance(seconds);
    flags = (flags & ~kFlagAdvanceAlways) | kFlagUpdateFrames;
  }
  if (flags & kFlagRebuildWorld) {
    D3DXMATRIX scaling, rotationY, rotationX, rotationZ, translation;
    D3DXMatrixScaling(&scaling, scale.x, scale.y, scale.z);
    D3DXMatrixRotationY(&rotationY, rotation.y);
    D3DXMatrixRotationX(&rotationX, rotation.x);
    D3DXMatrixRotationZ(&rotationZ, rotation.z);
    D3DXMatrixTranslation(&translation, position.x, position.y, position.z);
    // Vectors multiply from the left, so the leftmost matrix acts first. Translation comes last;
    // placed earlier, the position itself would be scaled or rotated.
    worldMatrix = baseMatrix * scaling * rotationY * rotationX * rotationZ * translation;
    flags = (flags & ~kFlagRebuildWorld) | kFlagUpdateFrames;
  }
  if (flags & kFlagUpdateFrames) {
    UpdateFrames(rootFrame, &worldMatrix);
    flags &= ~kFlagUpdateFrames;
  }
  return S_OK;
}

// Loops over siblings, which share `parent`, and recurses into children. A frame's combined matrix
// must be ready before its children use it, and every frame in the tree must be a D3DFrame for the
// cast to hold.
void D3DObject::UpdateFrames(D3DXFRAME* frame, const D3DXMATRIX* parent) {
  for (; frame; frame = frame->pFrameSibling) {
    auto* node = static_cast<D3DFrame*>(frame);
    D3DXMatrixMultiply(&node->combined, &node->TransformationMatrix, parent);
    UpdateFrames(node->pFrameFirstChild, &node->combined);
  }
}
