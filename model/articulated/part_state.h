#pragma once
// One animated part of a figure's current animation: its links, its cell, and the geometry of
// its last evaluation, ready to draw.
#include <array>
#include <cstdint>
#include <memory>

#include "model/articulated/color_blend.h"
#include "model/articulated/ss_project.h"
#include "platform/gfx/math/d3dx_math.h"

namespace articulated {

// The layout of the fixed-function format XYZRHW | DIFFUSE | TEX1.
struct SVertex {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float rhw = 1.0f;
  uint32_t diffuse = 0xFFFFFFFF;
  float u = 0.0f;
  float v = 0.0f;
};
static_assert(sizeof(SVertex) == 28);

// How a part draws.
enum PartBlendMode : int { kPartBlendNone, kPartBlendMix, kPartBlendAdd, kPartBlendSub, kPartBlendMul, kPartBlendOther };

// The only part type (SsPart::type) that is drawn and measured.
inline constexpr int kPartTypeNormal = 1;

inline constexpr int kCornerCount = 4;
inline constexpr int kCentreVertex = 4;

struct SPartState {
  const SsPart* part = nullptr;
  int parent = -1;  // index of the nearest animated ancestor's state
  const SsPartAnime* partAnime = nullptr;

  int cellMapIndex = -1;
  const SsCellMap* cellMap = nullptr;
  const SsCell* cell = nullptr;
  const SsKeyframe* lastCellKey = nullptr;

  const std::array<float, kSsTagCount>* inheritRates = nullptr;
  int index = 0;
  int blendMode = kPartBlendNone;
  float alpha = 1.0f;
  std::unique_ptr<SColorBlend> colorBlend;

  D3DXMATRIX vertexMatrix;
  std::array<D3DXVECTOR3, 5> positions{};
  std::array<SVertex, 5> vertices{};
  bool hasCentre = false;
};

}  // namespace articulated
