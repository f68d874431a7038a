#pragma once
// What a placed model keeps per material of a mesh container: which draw group, sub-layer and
// passes the subset takes part in, the vertices its faces use and their centre, how it is
// updated each frame and drawn, and the options its material set-up attached.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "model/extension/material_extend.h"
#include "platform/gfx/d3d9/hresult.h"
#include "platform/gfx/math/d3dx_math.h"
#include "platform/gfx/mesh/d3dx_frame.h"

class CModel;
struct D3DMesh;
struct SModelSubset;

inline constexpr int32_t kModelDrawGroups = 32;

// Called by CModel::Draw with (model, frame, container, record, context, frame time); an error
// ends the frame's walk.
using SubsetFrameCallback =
    std::function<HRESULT(CModel*, D3DXFRAME*, D3DMesh*, SModelSubset*, void* context, double frameTime)>;
// Called by the pass drawing; nonzero when it has drawn the subset itself.
using SubsetDrawCallback = std::function<int(CModel*, D3DXFRAME*, D3DMesh*, SModelSubset*, void* passContext)>;

struct SModelSubset {
  uint32_t index = 0;
  int32_t group = 1;
  int32_t sublayer = 0;
  uint32_t passMask = 0;
  std::vector<uint16_t> vertices;
  D3DXVECTOR3 centre{0.0f, 0.0f, 0.0f};
  SubsetFrameCallback perFrame;
  SubsetDrawCallback draw;
  D3DXVECTOR3 lightDirection{0.0f, 0.0f, 0.0f};
  // The material set-up's options for the subset.
  std::unique_ptr<_SMaterialExtend> owned;
};

// The records of a container's materials, one each, or none.
SModelSubset* SubsetsOf(D3DMesh* mesh);
uint32_t SubsetCountOf(const D3DMesh* mesh);
