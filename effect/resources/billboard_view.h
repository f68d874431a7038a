#pragma once
// The camera and fog that billboards are built against, taken once per drawn frame by each 3D
// view (and again whenever the effect camera moves).
#include "effect/resources/fog_state.h"
#include "platform/gfx/math/d3dx_math.h"

struct SBillboardView {
  bool valid = false;
  SFogState fog;
  float yaw = 0.0f;
  float pitch = 0.0f;
  float roll = 0.0f;
  D3DXVECTOR3 direction{0.0f, 0.0f, 0.0f};  // unit vector from the eye to the target
  D3DXVECTOR3 right{0.0f, 0.0f, 0.0f};      // up x direction, not normalised
  float distance = 0.0f;
  D3DXMATRIX viewProj;
  float projectionScale = 0.0f;  // pixels per world unit at distance 1
  float halfWidth = 0.0f;
  float halfHeight = 0.0f;
  float offsetX = 0.0f;  // viewport origin / half size + 1
  float offsetY = 0.0f;

  // Fog, viewport and camera of the Direct3D application.
  void Update();
  // The camera and matrices alone.
  void CaptureCamera();
};

// The process-wide view.
SBillboardView& GetBillboardView();
