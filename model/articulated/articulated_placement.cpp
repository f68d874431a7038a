// Placing a figure: its screen position and scale from a world anchor, the figure matrix, and
// its parts' screen vertices with the depth that makes the flat figure meet the scene like an
// upright card.
#include <cmath>

#include "model/articulated/articulated.h"
#include "model/articulated/ground_depth.h"

namespace articulated {

namespace {

// Figure pixels spanned by the world size.
constexpr float kWorldSizePixels = 64.0f;

// D3DX multiplies row vectors, so `m` acts on a point first and `next` second.
D3DXMATRIX Times(const D3DXMATRIX& m, const D3DXMATRIX& next) {
  D3DXMATRIX product;
  D3DXMatrixMultiply(&product, &m, &next);
  return product;
}

D3DXMATRIX Scaling(float x, float y) {
  D3DXMATRIX m;
  D3DXMatrixScaling(&m, x, y, 1.0f);
  return m;
}

D3DXMATRIX Translation(float x, float y, float z) {
  D3DXMATRIX m;
  D3DXMatrixTranslation(&m, x, y, z);
  return m;
}

// Screen pixels per figure pixel: if 64 screen pixels cover 4 world units, a world size of 2 gives
// 0.5. A zero span, left when unprojecting fails, gives scale 0 instead of a division by zero.
float ScaleFor(float world_size, const D3DXVECTOR3& span) {
  const float distance = D3DXVec3Length(&span);
  return distance == 0.0f ? 0.0f : world_size / distance;
}

}  // namespace

void CArticulated::PlaceInView(const SCameraState& camera) {
  SFigurePlacement& p = placement_;
  const D3DXVECTOR3 anchor(p.anchor[0], p.anchor[1], p.anchor[2]);
  // The second point, one world unit above the anchor, gives the card its upright direction on the
  // screen.
  const D3DXVECTOR3 anchored[2] = {anchor, anchor + D3DXVECTOR3(0.0f, 1.0f, 0.0f)};
  D3DXVECTOR3 projected[2];
  D3DXVec3ProjectArray(projected, sizeof(D3DXVECTOR3), anchored, sizeof(D3DXVECTOR3), &camera.viewport, nullptr,
                       nullptr, &camera.combined, 2);
  const D3DXVECTOR3 s = projected[0];
  // The third point shares the anchor's depth, so the plane's depth changes with screen y but not
  // along a row of pixels.
  const D3DXVECTOR3 right = s + D3DXVECTOR3(kWorldSizePixels, 0.0f, 0.0f);
  D3DXPLANE plane;
  D3DXPlaneFromPoints(&plane, &s, &projected[1], &right);
  p.depthPlane[0] = plane.a;
  p.depthPlane[1] = plane.b;
  p.depthPlane[2] = plane.c;
  p.depthPlane[3] = plane.d;

  // Two points 64 pixels from the anchor at its own depth; taken back to the world, they tell how
  // much of it those pixels cover there.
  const D3DXVECTOR3 spans[2] = {{s.x + kWorldSizePixels, s.y, s.z}, {s.x, s.y + kWorldSizePixels, s.z}};
  D3DXVECTOR3 unprojected[2] = {anchor, anchor};  // kept when the camera cannot be inverted
  D3DXVec3UnprojectArray(unprojected, sizeof(D3DXVECTOR3), spans, sizeof(D3DXVECTOR3), &camera.viewport, nullptr,
                         nullptr, &camera.combined, 2);
  // Both scales are compared, so that a new world width alone is not lost; and NaN equals NaN,
  // so that a figure measuring its own height while it is placed settles.
  const float scale_x = ScaleFor(p.worldSize[0], unprojected[0] - anchor);
  const float scale_y = ScaleFor(p.worldSize[1], unprojected[1] - anchor);
  // An unchanged placement leaves the matrix clean, so a still figure under a still camera is not
  // projected again.
  if (SamePlacementValue(scale_x, p.screenScale[0]) && SamePlacementValue(scale_y, p.screenScale[1]) &&
      SamePlacementValue(s.x, p.screenX) && SamePlacementValue(s.y, p.screenY) && SamePlacementValue(s.z, p.screenZ))
    return;
  p.screenScale[0] = scale_x;
  p.screenScale[1] = scale_y;
  p.screenX = s.x;
  p.screenY = s.y;
  p.screenZ = s.z;
  p.transformDirty = true;
}

void CArticulated::UpdateTransform(const SCameraState* camera) {
  SFigurePlacement& p = placement_;
  if (!p.transformDirty) return;
  // Cleared before the measuring below, which comes back here through GetBounds and Prepare; with
  // the flag still set it would recurse without end.
  p.transformDirty = false;
  D3DXMATRIX m = Scaling(p.screenScale[0], p.screenScale[1]);
  if (p.rotation != 0.0f) {
    float pivot = p.screenScale[1] * p.pivotFactor;
    if (std::isnan(p.pivotFactor)) {
      // Half the figure's height as it stands unrotated.
      p.matrix = m;
      // Forces GetBounds to project with the unrotated matrix; otherwise it would measure the old
      // vertices.
      pose_.verticesDirty = true;
      const SFigureBounds bounds = GetBounds(camera, {});
      // Edges at 10.5 and 90.5 give a pivot of 40. A hidden figure, or one outside the depth
      // range, measures zero and turns about its anchor.
      pivot = (bounds.bottom - bounds.top) * 0.5f;
    }
    D3DXMATRIX rotation;
    D3DXMatrixRotationZ(&rotation, p.rotation);
    // The point at (0, -pivot) stays fixed: a factor of 20 at scale 0.5 gives pivot 10, and (0,
    // -10) moves to the origin, turns there and moves back.
    m = Times(Times(Times(m, Translation(0.0f, pivot, 0.0f)), rotation), Translation(0.0f, -pivot, 0.0f));
  }
  // Mirrors after the rotation, so the turn is mirrored too, and before the translation, so the
  // anchor stays in place.
  if (p.flipH) m = Times(m, Scaling(-1.0f, 1.0f));
  p.matrix = Times(m, Translation(p.screenX, p.screenY, p.screenZ));
  pose_.verticesDirty = true;
}

// The order matters: UpdateTransform may measure the evaluated parts, and it marks the vertices
// dirty for the last step.
void CArticulated::Prepare(const SCameraState* camera) {
  if (pose_.poseDirty) EvaluatePose();
  UpdateTransform(camera);
  if (pose_.verticesDirty) ProjectVertices();
}

void CArticulated::ProjectVertices() {
  pose_.verticesDirty = false;
  const SFigurePlacement& p = placement_;
  const D3DXPLANE depth_plane(p.depthPlane);
  std::optional<CGroundDepth> ground;
  // Built once per call for the whole figure; a figure placed on the screen ignores the ground.
  if (p.worldPlacement && !std::isnan(groundHeight_)) ground = CGroundDepth::ForHeight(groundHeight_);
  std::vector<SPartState>& states = pose_.States();
  for (int index : pose_.DrawList()) {
    SPartState& state = states[static_cast<size_t>(index)];
    const uint32_t count = state.hasCentre ? kCornerCount + 1 : kCornerCount;
    std::array<D3DXVECTOR3, 5> placed;
    D3DXVec3TransformCoordArray(placed.data(), sizeof(D3DXVECTOR3), state.positions.data(), sizeof(D3DXVECTOR3),
                                &p.matrix, count);
    for (uint32_t i = 0; i < count; ++i) {
      SVertex& vertex = state.vertices[i];
      vertex.x = placed[i].x;
      vertex.y = placed[i].y;
      if (!p.worldPlacement) {
        // On the screen the whole figure lies at one depth.
        vertex.z = p.screenZ;
        continue;
      }
      // This depth remains when the line below runs parallel to the plane and there is no
      // intersection.
      vertex.z = placed[i].z;
      // The line runs straight into the screen through the vertex, so where it meets the plane is
      // the upright card's depth at that pixel; x and y stay as placed.
      const D3DXVECTOR3 near_point(vertex.x, vertex.y, 0.0f);
      const D3DXVECTOR3 far_point(vertex.x, vertex.y, 1.0f);
      D3DXVECTOR3 on_plane;
      if (D3DXPlaneIntersectLine(&on_plane, &depth_plane, &near_point, &far_point)) vertex.z = on_plane.z;
      // Comes last, because the ground works on the card's depth rather than the flat one.
      if (ground) vertex.z = ground->Limit(vertex.x, vertex.y, vertex.z);
    }
  }
}

}  // namespace articulated
