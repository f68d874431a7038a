/*
 * Evaluates a part's attributes at one frame. ApplyAttributes looks up the keys around the frame,
 * turns the frame into a position between them and hands both keys to the writer that suits the
 * tag. A number or boolean that cannot be read leaves its field alone, so the pose must arrive
 * holding its defaults. Cell keys go into the state instead, which remembers the last one between
 * calls.
 */
#include "model/articulated/pose_attributes.h"

#include <cmath>
#include <limits>
#include <optional>

#include "model/articulated/cell_search.h"
#include "model/articulated/interpolation.h"
#include "model/articulated/key_values.h"

namespace articulated {

namespace {

float* NumericField(SsTag tag, SPartPose& pose) {
  switch (tag) {
    case SsTag::POSX: return &pose.position[0];
    case SsTag::POSY: return &pose.position[1];
    case SsTag::POSZ: return &pose.position[2];
    case SsTag::ROTX: return &pose.rotation[0];
    case SsTag::ROTY: return &pose.rotation[1];
    case SsTag::ROTZ: return &pose.rotation[2];
    case SsTag::SCLX: return &pose.scale[0];
    case SsTag::SCLY: return &pose.scale[1];
    case SsTag::ALPH: return &pose.alpha;
    case SsTag::PRIO: return &pose.priority;
    case SsTag::PVTX: return &pose.pivot[0];
    case SsTag::PVTY: return &pose.pivot[1];
    case SsTag::SIZX:
    case SsTag::SIZY: {
      // The first size key creates the pair with both axes NaN, so an axis that never gets a value
      // is still recognised by SizeOf and falls back to the cell.
      if (!pose.size) {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        pose.size = std::make_unique<std::array<float, 2>>(std::array<float, 2>{nan, nan});
      }
      return &(*pose.size)[tag == SsTag::SIZX ? 0 : 1];
    }
    default: return nullptr;
  }
}

bool* BooleanField(SsTag tag, SPartPose& pose) {
  switch (tag) {
    case SsTag::FLPH: return &pose.flipH;
    case SsTag::FLPV: return &pose.flipV;
    case SsTag::HIDE: return &pose.hidden;
    case SsTag::IFLH: return &pose.imageFlipH;
    case SsTag::IFLV: return &pose.imageFlipV;
    default: return nullptr;
  }
}

// The pose holds y and the angles with their sign turned: a POSY of 10 is stored as -10, a ROTZ of
// 90 as about -1.5708.
float ScaleFor(SsTag tag) {
  switch (tag) {
    case SsTag::POSY: return -1.0f;
    case SsTag::ROTX:
    case SsTag::ROTY:
    case SsTag::ROTZ: return kDegreesToPoseRadians;
    default: return 1.0f;
  }
}

void ApplyNumeric(SsTag tag, const SsKeyframe& key1, const SsKeyframe* key2, float t, SPartPose& pose) {
  const std::optional<float> value =
      (!key2 || t == 0.0f) ? ReadReal(key1.value) : InterpolateValue(key1, t, *key2);
  if (!value) return;
  // Not null here, because ApplyAttributes comes this way only for tags that have a numeric field.
  float* field = NumericField(tag, pose);
  const float scale = ScaleFor(tag);
  *field = scale == 1.0f ? *value : *value * scale;
}

void ApplyBoolean(SsTag tag, const SsKeyframe& key1, const SsKeyframe* key2, float t, int frame, SPartPose& pose) {
  std::optional<bool> value;
  if (!key2 || t == 0.0f) {
    value = ReadBool(key1.value);
  } else if (const std::optional<float> real = InterpolateValue(key1, t, *key2)) {
    // Between keys the flag is interpolated as a real and cut at one half; exactly 0.5 still
    // counts as false.
    value = *real > 0.5f;
  }
  if (!value) return;
  // Before its first HIDE key a part keeps the default: hidden.
  if (tag == SsTag::HIDE && key1.time > frame) return;
  *BooleanField(tag, pose) = *value;
}

void ApplyColorBlend(const SsKeyframe& key1, const SsKeyframe* key2, float t, SPartPose& pose) {
  pose.colorBlend = std::make_unique<SColorBlend>((!key2 || t == 0.0f) ? ParseColorBlend(key1.value)
                                                                         : InterpolateColorBlend(key1, t, *key2));
}

void ApplyDeform(const SsKeyframe& key1, const SsKeyframe* key2, float t, SPartPose& pose) {
  std::optional<SVertexDeform> deform;
  if (!key2 || t == 0.0f) {
    SVertexDeform read = ParseVertexDeform(key1.value);
    // A NaN first offset means that no usable deform was read.
    if (!std::isnan(read.offsets[0])) deform = read;
  } else {
    deform = InterpolateVertexDeform(key1, t, *key2);
  }
  // A deform that moves nothing is dropped, so PlacePositions takes its plain four-corner path.
  // Either way the assignment below replaces whatever deform the pose held.
  if (deform && deform->AllZero()) deform.reset();
  pose.deform = deform ? std::make_unique<SVertexDeform>(*deform) : nullptr;
}

}  // namespace

float KeyPosition(const SsKeyframe& key1, const SsKeyframe* key2, int frame) {
  if (!key2 || key1.ipType == SsInterpolation::none) return 0.0f;
  // This also keeps the divisor below above zero.
  if (key1.time >= key2->time) return 1.0f;
  // Both differences become floats before the division, so nothing is truncated: keys at 10 and 20
  // with frame 15 give 5 / 10 = 0.5.
  const float t = static_cast<float>(frame - key1.time) / static_cast<float>(key2->time - key1.time);
  return t > 1.0f ? 1.0f : t;
}

void ApplyAttributes(const SsAnimePack& pack, int frame, SPartState& state, SPartPose& pose) {
  for (const SsAttribute& attribute : state.partAnime->attributes) {
    const SsKeyframe* key1 = attribute.KeyAtOrBefore(frame);
    if (!key1) continue;
    const SsKeyframe* key2 = attribute.KeyAfter(frame);
    const float t = KeyPosition(*key1, key2, frame);
    const SsTag tag = attribute.tag;
    if (tag == SsTag::CELL) {
      // Keys are compared by address. The resolved cell stays in the state from frame to frame, so
      // the key is applied again only when the current key changes.
      if (key1 != state.lastCellKey) {
        state.lastCellKey = key1;
        ApplyCellKey(pack, *key1, state);
      }
    } else if (tag == SsTag::VCOL) {
      ApplyColorBlend(*key1, key2, t, pose);
    } else if (tag == SsTag::VERT) {
      ApplyDeform(*key1, key2, t, pose);
    } else if (BooleanField(tag, pose)) {
      // The non-null field pointer tested above is what lets ApplyBoolean write through it
      // unchecked.
      ApplyBoolean(tag, *key1, key2, t, frame, pose);
    } else if (NumericField(tag, pose)) {
      ApplyNumeric(tag, *key1, key2, t, pose);
    }
  }
}

}  // namespace articulated
