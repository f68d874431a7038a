/*
 * Builds the drawable geometry of one part in steps that lean on each other. ComposePoseMatrix
 * needs the parent's finished matrix, so parents come before children; ComposeVertexMatrix then
 * needs the pose's matrix, and PlacePositions reads the vertex matrix from the state. Texture
 * coordinates depend only on the cell and its map, and colours only on the state's alpha and
 * blend. Corners run top left, top right, bottom left, bottom right throughout, with the centre in
 * the fifth slot.
 */
#include "model/articulated/part_geometry.h"

#include <array>
#include <cmath>

namespace articulated {

namespace {

constexpr float kFigureAlpha = 1.0f;

D3DXMATRIX FlatScaling(float x, float y) {
  D3DXMATRIX m;
  D3DXMatrixScaling(&m, x, y, 1.0f);
  return m;
}

D3DXMATRIX Translation(float x, float y) {
  D3DXMATRIX m;
  D3DXMatrixTranslation(&m, x, y, 0.0f);
  return m;
}

// Points are row vectors multiplied from the left, so the transform appended last acts last.
void Then(D3DXMATRIX& m, const D3DXMATRIX& next) {
  D3DXMATRIX product;
  D3DXMatrixMultiply(&product, &m, &next);
  m = product;
}

// Scales only the top byte, rounding to nearest and clamping to 0-255: alpha 128 at 0.5 gives
// 64.5, stored as 64.
uint32_t ScaledAlpha(uint32_t color, float alpha) {
  if (alpha == 1.0f) return color;
  const float scaled = static_cast<float>(color >> 24) * alpha + 0.5f;
  uint32_t byte = 0;
  if (scaled >= 255.0f) byte = 255;
  else if (scaled > 0.0f) byte = static_cast<uint32_t>(static_cast<int>(scaled));  // NaN stays 0
  return (color & 0x00FFFFFF) | (byte << 24);
}

}  // namespace

PartSize SizeOf(const SPartPose& pose, const SsCell* cell) {
  PartSize size;
  // Each axis falls back by itself, since NaN marks one that was not keyed: a size of {40, NaN} on
  // a 32 x 16 cell gives 40 x 16.
  const bool keyed_x = pose.size && !std::isnan((*pose.size)[0]);
  const bool keyed_y = pose.size && !std::isnan((*pose.size)[1]);
  size.width = keyed_x ? (*pose.size)[0] : cell ? cell->size[0] : 0.0f;
  size.height = keyed_y ? (*pose.size)[1] : cell ? cell->size[1] : 0.0f;
  return size;
}

void ComposePoseMatrix(SPartPose& pose, const SPartPose* parent_pose) {
  D3DXMATRIX m = FlatScaling(pose.scale[0], pose.scale[1]);
  D3DXMATRIX rotation;
  D3DXMatrixRotationYawPitchRoll(&rotation, pose.rotation[1], pose.rotation[0], pose.rotation[2]);
  Then(m, rotation);
  D3DXMATRIX translation;
  D3DXMatrixTranslation(&translation, pose.position[0], pose.position[1], pose.position[2]);
  Then(m, translation);
  if (parent_pose) Then(m, parent_pose->matrix);
  pose.matrix = m;
}

void ComposeVertexMatrix(const SPartPose& pose, PartSize size, const SsCell* cell, D3DXMATRIX& out) {
  const float w = size.width;
  const float h = size.height;
  D3DXMatrixIdentity(&out);
  // Shifting by -w/2, negating x and shifting back maps x to w - x, so the image is mirrored
  // inside its own rectangle.
  if (pose.imageFlipH) {
    Then(out, Translation(-w / 2.0f, 0.0f));
    Then(out, FlatScaling(-1.0f, 1.0f));
    Then(out, Translation(w / 2.0f, 0.0f));
  }
  if (pose.imageFlipV) {
    Then(out, Translation(0.0f, -h / 2.0f));
    Then(out, FlatScaling(1.0f, -1.0f));
    Then(out, Translation(0.0f, h / 2.0f));
  }
  const float pivot_x = cell ? cell->pivot[0] : 0.0f;
  const float pivot_y = cell ? cell->pivot[1] : 0.0f;
  // Pivots are fractions of the size measured from the centre, with y upwards while the quad's y
  // grows downwards. With both pivots 0 and w = 100 the quad moves by -50, which puts its middle
  // at the origin; a pivot y of 0.5 gives py = 0, the top edge.
  const float px = 0.5f + pivot_x + pose.pivot[0];
  const float py = 0.5f - pivot_y - pose.pivot[1];
  Then(out, Translation(-w * px, -h * py));
  // The pivot now lies at the origin, so these flips mirror about the pivot, unlike the image
  // flips above.
  if (pose.flipH) Then(out, FlatScaling(-1.0f, 1.0f));
  if (pose.flipV) Then(out, FlatScaling(1.0f, -1.0f));
  Then(out, pose.matrix);
}

int BlendModeOf(const SsPart& part) {
  // The stored numbers do not match PartBlendMode and cannot be cast: stored 1 is multiply, while
  // enumerator 1 is mix.
  switch (part.alphaBlendType) {
    case 0: return kPartBlendMix;
    case 1: return kPartBlendMul;
    case 2: return kPartBlendAdd;
    case 3: return kPartBlendSub;
    case 4: return kPartBlendOther;
    default: return kPartBlendNone;
  }
}

void PlaceTextureCoordinates(SPartState& state) {
  std::array<SVertex, 5>& v = state.vertices;
  if (!state.cell) {
    for (SVertex& vertex : v) vertex.u = vertex.v = 0.0f;
    return;
  }
  const SsCell& cell = *state.cell;
  // Without a cell map the scales are 0 and every coordinate collapses to 0.
  const float su = state.cellMap ? state.cellMap->uvScale[0] : 0.0f;
  const float sv = state.cellMap ? state.cellMap->uvScale[1] : 0.0f;
  const float left = cell.pos[0] * su;
  const float top = cell.pos[1] * sv;
  const float right = (cell.pos[0] + cell.size[0]) * su;
  const float bottom = (cell.pos[1] + cell.size[1]) * sv;
  const float corners[4][2] = {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
  // For a rotated cell each quad corner reads the neighbouring corner of the texture rectangle:
  // the quad's top left takes left/bottom, its top right takes left/top.
  const float rotated[4][2] = {{left, bottom}, {left, top}, {right, bottom}, {right, top}};
  for (int i = 0; i < kCornerCount; ++i) {
    v[i].u = cell.rotated ? rotated[i][0] : corners[i][0];
    v[i].v = cell.rotated ? rotated[i][1] : corners[i][1];
  }
  v[kCentreVertex].u = (left + right) / 2.0f;
  v[kCentreVertex].v = (top + bottom) / 2.0f;
}

void PlacePositions(SPartState& state, const SPartPose& pose, PartSize size) {
  std::array<D3DXVECTOR3, 5>& p = state.positions;
  p[0] = {0.0f, 0.0f, 0.0f};
  p[1] = {size.width, 0.0f, 0.0f};
  p[2] = {0.0f, size.height, 0.0f};
  p[3] = {size.width, size.height, 0.0f};
  p[4] = {0.0f, 0.0f, 0.0f};
  // Without a deform only the corners are transformed, and the fifth position stays at zero.
  int count = kCornerCount;
  if (pose.deform) {
    for (int i = 0; i < kCornerCount; ++i) {
      p[i].x += pose.deform->offsets[2 * i];
      p[i].y += pose.deform->offsets[2 * i + 1];
    }
    // The centre of a deformed quad is taken from the sphere around its displaced corners, before
    // the matrix is applied, so that it is transformed together with them.
    D3DXVECTOR3 centre;
    float radius = 0.0f;
    if (FAILED(D3DXComputeBoundingSphere(p.data(), kCornerCount, sizeof(D3DXVECTOR3), &centre, &radius)))
      centre = {size.width / 2.0f, size.height / 2.0f, 0.0f};
    p[kCentreVertex] = centre;
    count = kCornerCount + 1;
  }
  D3DXVec3TransformCoordArray(p.data(), sizeof(D3DXVECTOR3), p.data(), sizeof(D3DXVECTOR3), &state.vertexMatrix,
                              static_cast<uint32_t>(count));
}

void UpdatePartColors(SPartState& state, uint32_t base_color) {
  const float alpha = state.alpha * kFigureAlpha;
  std::array<SVertex, 5>& v = state.vertices;
  const SColorBlend* blend = state.colorBlend.get();
  // A blend with any other target counts as no blend: the base colour is used with only its alpha
  // scaled.
  if (!blend || (blend->target != kColorTargetWhole && blend->target != kColorTargetVertex)) {
    for (SVertex& vertex : v) vertex.diffuse = ScaledAlpha(base_color, alpha);
    return;
  }
  if (blend->target == kColorTargetWhole) {
    const uint32_t color = BlendColor(blend->entries[0], base_color, blend->blendType, alpha);
    for (SVertex& vertex : v) vertex.diffuse = color;
    return;
  }
  // The centre averages the corners' channels before they are packed, so it does not inherit the
  // rounding of the packed bytes.
  std::array<float, 4> sum{};
  for (int i = 0; i < kCornerCount; ++i) {
    const std::array<float, 4> channels = BlendColorChannels(blend->entries[i], base_color, blend->blendType, alpha);
    v[i].diffuse = PackColor(channels);
    for (int c = 0; c < 4; ++c) sum[c] += channels[c];
  }
  for (float& channel : sum) channel *= 0.25f;
  v[kCentreVertex].diffuse = PackColor(sum);
}

}  // namespace articulated
