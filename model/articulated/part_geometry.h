#pragma once
// A drawn part's geometry from its pose: the matrices, the texture coordinates of its cell,
// its four or five positions in figure space, and its vertex colours.
#include <cstdint>

#include "model/articulated/part_pose.h"
#include "model/articulated/part_state.h"

namespace articulated {

struct PartSize {
  float width = 0.0f;
  float height = 0.0f;
};

// SIZX and SIZY where keyed, else the cell's size, else 0.
PartSize SizeOf(const SPartPose& pose, const SsCell* cell);

// Scaling x rotation (yaw ROTY, pitch ROTX, roll ROTZ) x translation x the parent's matrix.
void ComposePoseMatrix(SPartPose& pose, const SPartPose* parent_pose);
// Maps the part's quad (0, 0)-(w, h) into figure space: image flips about the centre, the pivot,
// the part flips, then the pose's matrix.
void ComposeVertexMatrix(const SPartPose& pose, PartSize size, const SsCell* cell, D3DXMATRIX& out);

int BlendModeOf(const SsPart& part);

void PlaceTextureCoordinates(SPartState& state);
void PlacePositions(SPartState& state, const SPartPose& pose, PartSize size);
void UpdatePartColors(SPartState& state, uint32_t base_color);

}  // namespace articulated
