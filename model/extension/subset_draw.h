#pragma once
// Draws one subset of a field mesh with its extension's depth and culling options: the depth
// test and depth write it sets ("@zwrite only" writes depth alone), its cull mode (or both
// sides, in the order it names), and the passes its blend mode needs (the alpha modes draw the
// back faces first, "copya" fills depth first). Front faces are CW, swapped when the view is
// inverted (a reflection) or the model mirrored, but not both. The states it saved are put back.
#include <cstdint>

#include "model/extension/material_extend.h"
#include "platform/gfx/mesh/d3dx_mesh.h"

void DrawSubsetWithExtend(ID3DXMesh* mesh, uint32_t attribute, int32_t blend, const SCommonMaterialExtend& extend,
                          bool inverted, bool mirrored);
