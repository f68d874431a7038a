/*
 * Folds the tracks into one running pose, then writes it to those targets of the output that are
 * not null. Scale and translation gather as weighted sums divided at the end, while rotation is
 * adjusted track by track.
 */
#include "platform/gfx/animation/animation_output.h"

namespace gfx_animation {

void BlendOutput(const AnimationOutput& output, const std::vector<Track>& tracks) {
  float total = 0.0f;
  int contributors = 0;
  D3DXVECTOR3 onlyScale, onlyTranslation;
  D3DXVECTOR3 scale(0.0f, 0.0f, 0.0f), translation(0.0f, 0.0f, 0.0f);
  D3DXQUATERNION rotation(0.0f, 0.0f, 0.0f, 1.0f);
  for (const Track& track : tracks) {
    // The negated test also skips a NaN weight.
    if (!track.desc.Enable || !track.set || !(track.desc.Weight > 0.0f)) continue;
    uint32_t animation = 0;
    if (track.set->GetAnimationIndexByName(output.name.c_str(), &animation) != D3D_OK) continue;
    D3DXVECTOR3 s, t;
    D3DXQUATERNION r;
    const double position = track.set->GetPeriodicPosition(track.desc.Position);
    if (FAILED(track.set->GetSRT(position, animation, &s, &r, &t))) continue;
    const float weight = track.desc.Weight;
    // Counted only after GetSRT succeeds, so a failed track takes no share of the total.
    total += weight;
    if (++contributors == 1) {
      onlyScale = s;
      onlyTranslation = t;
    }
    scale += s * weight;
    translation += t * weight;
    // The first rotation is taken whole. Later ones get weight / total: weights 1, 1, 2 slerp by
    // 1/2, then 2/4, which leaves the last track half the say.
    if (total == weight)
      rotation = r;
    else
      D3DXQuaternionSlerp(&rotation, &rotation, &r, weight / total);
  }
  if (!(total > 0.0f)) return;
  // A single track gives its own pose unchanged by the division.
  if (contributors == 1) {
    scale = onlyScale;
    translation = onlyTranslation;
  } else {
    scale /= total;
    translation /= total;
  }
  D3DXQuaternionNormalize(&rotation, &rotation);
  if (output.scale) *output.scale = scale;
  if (output.rotation) *output.rotation = rotation;
  if (output.translation) *output.translation = translation;
  if (output.matrix)
    D3DXMatrixTransformation(output.matrix, nullptr, nullptr, &scale, nullptr, &rotation,
                             &translation);
}

}  // namespace gfx_animation
