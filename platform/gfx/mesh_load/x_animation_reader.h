#pragma once
// Keyframed animation sets from AnimationSet data objects: one animation per Animation that
// refers to a frame (others drive nothing and are skipped), its keys in the file's ticks,
// rotation keys taken as stored. Playback loops; AnimationOptions are not used.
#include "platform/gfx/animation/d3dx_animation_set.h"
#include "platform/gfx/xfile/xfile.h"

namespace gfx_mesh_load {

// D3DXFERR_BADFILE (logged) for keys that do not fit their data or type.
HRESULT ReadXAnimationSet(ID3DXFileData* setObject, double ticksPerSecond, ID3DXKeyframedAnimationSet** set);

}  // namespace gfx_mesh_load
