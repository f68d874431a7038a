#pragma once
// A frame of a model's hierarchy: the D3DX frame fields, then the hierarchy's reference count
// (meaningful on the root) and the combined matrix that animation and drawing read.
#include <cstdint>
#include <string>

#include "platform/gfx/mesh/d3dx_frame.h"

struct alignas(16) D3DFrame : D3DXFRAME {
  // Both matrices identity, the name copied (null stays null).
  explicit D3DFrame(const char* name);
  D3DFrame(const D3DFrame&) = delete;
  D3DFrame& operator=(const D3DFrame&) = delete;

  int32_t refCount = 1;
  D3DXMATRIX combined;

 private:
  std::string nameText_;
};
