/*
 * Starts each pose with an identity matrix, so an uncomposed pose moves nothing.
 */
#include "model/articulated/part_pose.h"

namespace articulated {

SPartPose::SPartPose() { D3DXMatrixIdentity(&matrix); }

}  // namespace articulated
