#pragma once
// The set-up callback of field loads: a subset's extension block found and copied, its draw
// group, sub-layer, passes and callbacks chosen, options the device cannot draw dropped, extra
// textures loaded, the mesh given the vertex layout its drawing needs, and what the field needs
// (feature bits, water plane sums) gathered into the load context.
#include <cstdint>
#include <string>

#include "model/instance/model_subset.h"

class CModel;
struct D3DMesh;

// Returns 0. `context` is the field load's SFieldLoadContext (null: default options).
HRESULT SetupFieldSubset(CModel* model, D3DXFRAME* frame, D3DMesh* container, SModelSubset* subset, void* context);

// The pass mask with what the device cannot draw removed.
uint32_t FieldCapabilityMask(uint32_t mask, bool pixelShader2, bool vertexShader2, bool stencil);

// The "@anime" file pattern of a texture file name: base + "%0<digits>d" + extension with the
// trailing number as start, else base + "%d" + extension from 0. A '%' of the name is doubled.
struct SAnimeFramePattern {
  std::string pattern;
  int start = 0;
};
SAnimeFramePattern AnimeFramePattern(const char* fileName);
