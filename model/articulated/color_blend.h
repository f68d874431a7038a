#pragma once
// Part colour blends (VCOL keys): a whole colour or one per corner, blended with the figure's
// base colour in one of four ways.
#include <array>
#include <cstdint>

#include "model/articulated/ss_project.h"
#include "vlib/any.h"

namespace articulated {

inline constexpr int kColorTargetWhole = 0;
inline constexpr int kColorTargetVertex = 1;

enum ColorBlendType : int { kBlendNone = 0, kBlendMix = 1, kBlendAdd = 2, kBlendSub = 3, kBlendMul = 4 };

struct SColorEntry {
  float red = 1.0f;
  float green = 1.0f;
  float blue = 1.0f;
  float alpha = 1.0f;
  float rate = 1.0f;
};

struct SColorBlend {
  int target = kColorTargetWhole;
  int blendType = kBlendNone;
  std::array<SColorEntry, 4> entries;  // entry 0 the whole colour; LT, RT, LB, RB by vertex
};

// An integer, or a text in hexadecimal, holding 0xAARRGGBB; other kinds leave `entry` as it was.
void ParseColor(const any::CAny& value, SColorEntry& entry);
SColorBlend ParseColorBlend(const any::CAny& value);
SColorBlend InterpolateColorBlend(const SsKeyframe& key1, float t, const SsKeyframe& key2);

// Red, green, blue and alpha of the blend of one entry with the base colour (ARGB), the
// alpha scaled by `alpha`; not yet clamped.
std::array<float, 4> BlendColorChannels(const SColorEntry& entry, uint32_t base, int blend_type, float alpha);
uint32_t PackColor(const std::array<float, 4>& channels);
uint32_t BlendColor(const SColorEntry& entry, uint32_t base, int blend_type, float alpha);

}  // namespace articulated
