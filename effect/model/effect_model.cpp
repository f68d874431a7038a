/*
 * Moves a generated mesh's placement, texture window and colours along their tracks and ends it
 * when its lifetime is up. Each update computes from the unchanged `start` values, so errors do
 * not build up from frame to frame. Colours go into the mesh's vertices, with `colourA` and
 * `colourB` remembering what was last asked for so that unchanged values cost no rewrite.
 */
#include "effect/model/effect_model.h"

#include <algorithm>

#include "device/graphics/resources/d3d_texture.h"
#include "effect/effect_globals.h"
#include "effect/model/float_color.h"
#include "vlib/math/rounding.h"
#include "effect/resources/effect_texture.h"

namespace efEffect {
namespace {

uint8_t AlphaOf(uint32_t argb) { return static_cast<uint8_t>(argb >> 24); }

}  // namespace

CEffectModel::CEffectModel(const SEffectModelDesc& desc, int layer, double lifetime)
    : CEffect(layer, kEffectBaseGroup, kEffectBaseGroup, 0.0, kRegisterAppendOnOverlay),
      start(desc),
      lifetime(lifetime),
      position(desc.position),
      scale(desc.scale),
      angle(desc.angle),
      colourA(desc.colourA),
      colourB(desc.colourB) {
  model.colour = desc.colourA;
  std::copy(std::begin(desc.window), std::end(desc.window), window);
}

CEffectModel::~CEffectModel() { ReleaseEffectTexture(&texture); }

bool CEffectModel::Update(double) {
  // Tested before the tracks, so a zero lifetime finishes at its first update. A callback that
  // returns true is asked again on each update while elapsed stays at or past the lifetime.
  if (lifetime <= elapsed) return onFinish ? onFinish(*this) : false;
  positionTrack.Run(&position.x, &start.position.x, elapsed, lifetime);
  scaleTrack.Run(&scale.x, &start.scale.x, elapsed, lifetime);
  angleTrack.Run(&angle, &start.angle, elapsed, lifetime);
  windowTrack.Run(window, start.window, elapsed, lifetime);
  UpdateColours();
  // Has to follow the colours: they rewrite whole vertices, alpha included, and this then puts the
  // faded alpha back.
  UpdateAlpha();
  return true;
}

void CEffectModel::UpdateColours() {
  if (!colourATrack.IsMoving() && !colourBTrack.IsMoving()) return;
  const float_color_t startA = UnpackColor(start.colourA);
  const float_color_t startB = UnpackColor(start.colourB);
  float_color_t a = startA;
  float_color_t b = startB;
  colourATrack.Run(a.data(), startA.data(), elapsed, lifetime);
  colourBTrack.Run(b.data(), startB.data(), elapsed, lifetime);
  const uint32_t packedA = PackColor(a);
  const uint32_t packedB = PackColor(b);
  // Compared as packed bytes, so a change too small to alter a channel's byte writes nothing.
  if (packedA == colourA && packedB == colourB) return;
  if (packedA == packedB) {
    model.FillColor(packedA);
  } else {
    model.SetColorGradient(a, b, colourEase);
  }
  colourA = packedA;
  colourB = packedB;
}

void CEffectModel::UpdateAlpha() {
  if (!alphaTrack.IsMoving()) return;
  const float one = 1.0f;
  float factor = one;
  alphaTrack.Run(&factor, &one, elapsed, lifetime);
  // Scales the start alpha, not the current one, or the fade would compound: 200 with a factor of
  // 0.5 stays 100 however many updates repeat it.
  const int32_t alphaA = velkor::truncate_to_int32(static_cast<float>(AlphaOf(start.colourA)) * factor);
  const int32_t alphaB = velkor::truncate_to_int32(static_cast<float>(AlphaOf(start.colourB)) * factor);
  if (alphaA == AlphaOf(colourA) && alphaB == AlphaOf(colourB)) return;
  if (alphaA == alphaB) {
    model.FillAlpha(alphaA);
  } else {
    model.SetAlphaGradient(alphaA, alphaB, alphaEase);
  }
  colourA = WithAlpha(colourA, static_cast<uint8_t>(alphaA));
  colourB = WithAlpha(colourB, static_cast<uint8_t>(alphaB));
}

}  // namespace efEffect
