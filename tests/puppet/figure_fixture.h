#pragma once
// A small model figure built in memory for the attach-point and event tests, owned the way a
// puppet owns its model: when the last owner goes, the object and its frames are freed.
//
//   Root         translated by (1, 2, 3)
//   +- Arm
//   |  +- L_Tip
//   +- R_HAND    scaled by 2, turned 90 degrees about y, then moved up by 1
//   +- R_Tip
//   +- Flat      scaled by 0 along x (cannot be decomposed)
#include <memory>

#include "model/object/d3d_frame.h"
#include "model/object/d3d_object.h"

namespace puppet_test {

std::shared_ptr<D3DObject> make_figure();

// The frame named exactly `name`, or null.
const D3DFrame* frame_named(const D3DObject& figure, const char* name);

}  // namespace puppet_test
